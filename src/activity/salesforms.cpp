/*
 * Provides the product-sale and business-sale lists and their property windows. Each list is a
 * grid form whose add and edit actions call NewProductSale/EditProductSale or
 * NewBusinessSale/EditBusinessSale, refreshing the status bar only when the window closed with OK.
 * The two windows share buildSaleFrame for the page and the 确定/取消 row, and share productPicker and
 * moneyEdit for the product and Sum controls. Product sales open through openNew and openEdit with
 * a text key. Business sales open through openRecord with a Guid, and a new one is requested with
 * NewRecordGuid. New rows of both kinds get today at midnight as their Date.
 */
#include "salesforms.h"

#include "dbcontrols.h"
#include "propertyform.h"
#include "zvrdbgrid.h"
#include "formhelpers.h"
#include "book/guid.h"
#include "datamodule/listviews.h"
#include "datamodule/zavoradata.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString defaultView(const QString &list)
{
    const ListView *view = findListView(list);
    // If no list view has that name, the list starts with an empty field selection.
    return view ? view->selectedFields : QString();
}

// The frame shared by both sale windows: one page "常规" with a form, and
// 确定/取消 below it wired to post or cancel `sales`.
QFormLayout *buildSaleFrame(TCustomSaleForm *form, const QString &caption, RowSource *sales, QTabWidget *&pages,
                            QPushButton *&ok, QPushButton *&cancel)
{
    form->setWindowTitle(caption);
    // The window keeps a title, a system menu and a close box, and has no minimize or maximize
    // buttons.
    form->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    pages = new QTabWidget(form);
    pages->setObjectName(u"PageControl"_s);
    // The page is created without a parent, and addTab reparents it to the page control.
    auto *page = new QWidget;
    pages->addTab(page, u"常规"_s);
    auto *fields = new QFormLayout(page);
    // pages, ok and cancel are out-parameters, so each window's own members receive the new
    // widgets.
    const OkCancelRow buttons = okCancelRow(form);
    ok = buttons.ok;
    cancel = buttons.cancel;
    auto *layout = new QVBoxLayout(form);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons.layout);
    connectPropertyButtons(form, ok, cancel, sales);
    return fields;
}

DBLookupEdit *productPicker(TZavoraData &data, RowSource *sales, QWidget *parent, QAbstractButton *&pick)
{
    // The picker writes ProductID, lists adsProducts by Name, and searches by Name and Spell.
    auto *edit = new DBLookupEdit(sales, u"ProductID"_s, &data.adsProducts, u"ProductID"_s, u"Name"_s,
                                  u"Name;Spell"_s, parent);
    pick = edit->pickButton();
    pick->setObjectName(u"btnPickProduct"_s);
    return edit;
}

DBEdit *moneyEdit(RowSource *sales, QWidget *parent)
{
    auto *edit = new DBEdit(sales, u"Sum"_s, parent);
    edit->setObjectName(u"dbeSum"_s);
    // Sum uses the Yuan display format in both windows.
    edit->setDisplayFormat(DisplayFormat::Yuan);
    return edit;
}

void newSaleDefaults(RowSource &sales)
{
    // Date is set to a QDateTime at 00:00 today, not a bare QDate.
    sales.setValue(u"Date"_s, QDateTime(QDate::currentDate(), QTime(0, 0)));
}

} // namespace

// ---- Product sales

TProductSalesBrowseForm::TProductSalesBrowseForm(TZavoraData &book, QWidget *parent)
    : TZavoraGridBrowseForm(parent)
    , m_data(book)
{
    setObjectName(u"ProductSalesBrowseForm"_s);
    setWindowTitle(u"实际销售"_s);
    setGridSource(&book.adstProductSales);
    setSelectedFields(defaultView(u"product-sales"_s));
}

void TProductSalesBrowseForm::UpdateStatusBar()
{
    // TotalFormat::Fixed formats the Sum total, while the %d takes the record count.
    showCountAndTotal(u"共有实际销售记录 %d 条"_s, u"Sum"_s, TotalFormat::Fixed);
}

void TProductSalesBrowseForm::addRecord()
{
    if (NewProductSale(m_data, this))
        UpdateStatusBar();
}

void TProductSalesBrowseForm::editRecord()
{
    RowSource &sales = m_data.adstProductSales;
    // A closed or empty list does nothing. The key is passed as the row's ProductSaleID text.
    if (sales.isOpen() && !sales.isEmpty()
        && EditProductSale(m_data, sales.value(u"ProductSaleID"_s).toString(), this))
        UpdateStatusBar();
}

TProductSalePropertiesForm::TProductSalePropertiesForm(TZavoraData &book, QWidget *parent)
    : TCustomSaleForm(parent)
{
    setObjectName(u"ProductSalePropertiesForm"_s);
    RowSource *sales = &book.adstProductSales;
    // PageControl, OKBtn and CancelBtn are filled by buildSaleFrame through its reference
    // parameters.
    QFormLayout *fields = buildSaleFrame(this, u"实际销售"_s, sales, PageControl, OKBtn, CancelBtn);
    // Page 0 is the "常规" page that buildSaleFrame created.
    QWidget *page = PageControl->widget(0);
    dbeDate = new DBDateEdit(sales, u"Date"_s, page);
    dblcbProduct = productPicker(book, sales, page, btnPickProduct);
    // The hospital picker lists adsSHospitals and appears only on the product-sale window.
    dblcbHospital = new DBLookupEdit(sales, u"HospitalID"_s, &book.adsSHospitals, u"HospitalID"_s, u"Name"_s,
                                     u"Name;Spell"_s, page);
    btnPickHospital = dblcbHospital->pickButton();
    btnPickHospital->setObjectName(u"btnPickHospital"_s);
    dbeQuantity = new DBEdit(sales, u"Quantity"_s, page);
    dbeQuantity->setObjectName(u"dbeQuantity"_s);
    // The business corp is a plain combo over adsBusinessCorps, with no pick button.
    dblcbBusinessCorp = new DBLookupComboBox(sales, u"BusinessCorpID"_s, &book.adsBusinessCorps,
                                             u"BusinessCorpID"_s, u"Name"_s, page);
    dbeSum = moneyEdit(sales, page);
    dbmRemark = new DBMemo(sales, u"Remark"_s, page);
    fields->addRow(u"日期:"_s, dbeDate);
    fields->addRow(u"产品:"_s, dblcbProduct);
    fields->addRow(u"医院:"_s, dblcbHospital);
    fields->addRow(u"数量:"_s, dbeQuantity);
    fields->addRow(u"商业公司:"_s, dblcbBusinessCorp);
    fields->addRow(u"金额:"_s, dbeSum);
    fields->addRow(u"备注:"_s, dbmRemark);
    resize(440, 380);
}

bool NewProductSale(TZavoraData &data, QWidget *parent)
{
    return RecordForms::openNew(
        data.adstProductSales, [&data, parent] { return std::make_unique<TProductSalePropertiesForm>(data, parent); },
        newSaleDefaults);
}

bool EditProductSale(TZavoraData &data, const QString &key, QWidget *parent)
{
    return RecordForms::openEdit(
        data.adstProductSales, u"ProductSaleID"_s, {key},
        [&data, parent] { return std::make_unique<TProductSalePropertiesForm>(data, parent); }, true);
}

// ---- Business sales

TBusinessSalesBrowseForm::TBusinessSalesBrowseForm(TZavoraData &book, QWidget *parent)
    : TZavoraGridBrowseForm(parent)
    , m_data(book)
{
    setObjectName(u"BusinessSalesBrowseForm"_s);
    setWindowTitle(u"商业销售"_s);
    setGridSource(&book.adsBusinessSales);
    setSelectedFields(defaultView(u"business-sales"_s));
}

void TBusinessSalesBrowseForm::UpdateStatusBar()
{
    showCountAndTotal(u"共有商业销售记录 %d 条"_s, u"Sum"_s, TotalFormat::Fixed);
}

void TBusinessSalesBrowseForm::addRecord()
{
    if (NewBusinessSale(m_data, this))
        UpdateStatusBar();
}

void TBusinessSalesBrowseForm::editRecord()
{
    RowSource &sales = m_data.adsBusinessSales;
    if (!sales.isOpen() || sales.isEmpty())
        return;
    // The key text is parsed into a Guid. If the text does not parse, nothing opens and the status
    // bar is left as it is.
    const std::optional<Guid> key = Guid::fromString(sales.value(u"BusinessSaleID"_s).toString());
    if (key && EditBusinessSale(m_data, *key, this))
        UpdateStatusBar();
}

TBusinessSalePropertiesForm::TBusinessSalePropertiesForm(TZavoraData &book, QWidget *parent)
    : TCustomSaleForm(parent)
{
    setObjectName(u"BusinessSalePropertiesForm"_s);
    RowSource *sales = &book.adsBusinessSales;
    QFormLayout *fields = buildSaleFrame(this, u"商业销售"_s, sales, PageControl, OKBtn, CancelBtn);
    QWidget *page = PageControl->widget(0);
    dbeDate = new DBDateEdit(sales, u"Date"_s, page);
    dblcbProduct = productPicker(book, sales, page, btnPickProduct);
    dbeQuantity = new DBEdit(sales, u"Quantity"_s, page);
    dbeQuantity->setObjectName(u"dbeQuantity"_s);
    dblcbBusinessCorp = new DBLookupComboBox(sales, u"BusinessCorpID"_s, &book.adsBusinessCorps,
                                             u"BusinessCorpID"_s, u"Name"_s, page);
    dbeSum = moneyEdit(sales, page);
    dbmRemark = new DBMemo(sales, u"Remark"_s, page);
    fields->addRow(u"日期:"_s, dbeDate);
    fields->addRow(u"产品:"_s, dblcbProduct);
    fields->addRow(u"数量:"_s, dbeQuantity);
    fields->addRow(u"商业公司:"_s, dblcbBusinessCorp);
    fields->addRow(u"金额:"_s, dbeSum);
    fields->addRow(u"备注:"_s, dbmRemark);
    // This window is shorter than the product-sale window because it has no hospital row.
    resize(440, 340);
}

bool EditBusinessSale(TZavoraData &data, const Guid &key, QWidget *parent)
{
    // openRecord receives both the key and newSaleDefaults, so the same call serves editing an
    // existing sale and creating a new one.
    return RecordForms::openRecord(
        data.adsBusinessSales, u"BusinessSaleID"_s, key,
        [&data, parent] { return std::make_unique<TBusinessSalePropertiesForm>(data, parent); }, newSaleDefaults);
}

bool NewBusinessSale(TZavoraData &data, QWidget *parent)
{
    // A new business sale goes through the edit path with NewRecordGuid as its key.
    return EditBusinessSale(data, NewRecordGuid, parent);
}
