#pragma once

#include "customsaleform.h"
#include "gridbrowseform.h"
#include "rowsource/rowsource.h"

#include <QString>

class DBEdit;
class QAbstractButton;
class DBDateEdit;
class DBLookupComboBox;
class DBLookupEdit;
class DBMemo;
class Guid;
class QPushButton;
class QTabWidget;
class TZavoraData;

// "实际销售": the product sales, the quantity of a product a hospital bought
// on a date through a business corp, and its amount.
class TProductSalesBrowseForm : public TZavoraGridBrowseForm
{
    Q_OBJECT

public:
    explicit TProductSalesBrowseForm(TZavoraData &book, QWidget *parent = nullptr);

    // "共有实际销售记录 %d 条" and "合计：%f" of the amounts.
    void UpdateStatusBar() override;

protected:
    void addRecord() override;
    void editRecord() override;

private:
    TZavoraData &m_data;
};

// "商业销售": the business sales, the quantity of a product a business corp
// bought on a date, and its amount.
class TBusinessSalesBrowseForm : public TZavoraGridBrowseForm
{
    Q_OBJECT

public:
    explicit TBusinessSalesBrowseForm(TZavoraData &book, QWidget *parent = nullptr);

    // "共有商业销售记录 %d 条" and "合计：%f" of the amounts.
    void UpdateStatusBar() override;

protected:
    void addRecord() override;
    void editRecord() override;

private:
    TZavoraData &m_data;
};

// The property window of one product sale (the current row of adstProductSales).
class TProductSalePropertiesForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    explicit TProductSalePropertiesForm(TZavoraData &book, QWidget *parent = nullptr);

    QTabWidget *PageControl;
    DBDateEdit *dbeDate;
    DBLookupEdit *dblcbProduct;
    QAbstractButton *btnPickProduct;
    DBLookupEdit *dblcbHospital;
    QAbstractButton *btnPickHospital;
    DBEdit *dbeQuantity;
    DBLookupComboBox *dblcbBusinessCorp;
    DBEdit *dbeSum;
    DBMemo *dbmRemark;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
};

// The property window of one business sale (the current row of adsBusinessSales).
class TBusinessSalePropertiesForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    explicit TBusinessSalePropertiesForm(TZavoraData &book, QWidget *parent = nullptr);

    QTabWidget *PageControl;
    DBDateEdit *dbeDate;
    DBLookupEdit *dblcbProduct;
    QAbstractButton *btnPickProduct;
    DBEdit *dbeQuantity;
    DBLookupComboBox *dblcbBusinessCorp;
    DBEdit *dbeSum;
    DBMemo *dbmRemark;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
};

// The open operations: each runs the property window modally and returns true
// when it closed with 确定 (the sale is then stored). A new sale gets its key
// and the login's department from the data module, and today's date.
bool NewProductSale(TZavoraData &data, QWidget *parent = nullptr);
// `key`: the sale's ProductSaleID as text; a key no sale has does nothing.
bool EditProductSale(TZavoraData &data, const QString &key, QWidget *parent = nullptr);
// NewRecordGuid makes a new sale; a key no sale has does nothing.
bool EditBusinessSale(TZavoraData &data, const Guid &key, QWidget *parent = nullptr);
bool NewBusinessSale(TZavoraData &data, QWidget *parent = nullptr);
