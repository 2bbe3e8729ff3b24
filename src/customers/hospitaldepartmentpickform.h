#pragma once

#include "customsaleform.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RowSource;

// The small pick window of the hospital window: a department or a product
// chosen from a list (`dblcbHspDepartment`), or a competing product and its
// company typed in (`edtProduct` in place of the list, and `edtCorp`).
class THospitalDepartmentPickForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    explicit THospitalDepartmentPickForm(QWidget *parent = nullptr);

    // Fills the list with `shownField` of every row of `list` (opened when
    // closed), keyed by `keyField`, and hides the company row.
    void setList(RowSource *list, const QString &keyField, const QString &shownField);
    // Selects the entry of that key; none when no entry has it.
    void selectKey(const QVariant &key);
    // The key of the selected entry; invalid when none is selected.
    QVariant selectedKey() const;
    // The typed form: the product edit over the list, the company row shown.
    void setTypedProduct(const QString &product, const QString &corporation);

    QLabel *lbHspDepartment;
    QComboBox *dblcbHspDepartment;
    QLineEdit *edtProduct;
    QLabel *lbCorp;
    QLineEdit *edtCorp;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    void updateOk();
};
