/*
 * A small pick dialog with two forms. In the list form, a combo box is filled from a RowSource
 * with one key per entry and the company row is hidden. In the typed form, a product line edit
 * replaces the combo in the same grid cell and the company edit is shown. setList or
 * setTypedProduct sets the form before the dialog is shown. updateOk keeps OK disabled while the
 * visible list has no selection.
 */
#include "hospitaldepartmentpickform.h"

#include "formhelpers.h"
#include "rowsource/rowsource.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

THospitalDepartmentPickForm::THospitalDepartmentPickForm(QWidget *parent)
    : TCustomSaleForm(parent)
{
    setWindowTitle(QStringLiteral("科室"));
    lbHspDepartment = new QLabel(QStringLiteral("科室(&D):"), this);
    dblcbHspDepartment = new QComboBox(this);
    dblcbHspDepartment->setObjectName(QStringLiteral("dblcbHspDepartment"));
    dblcbHspDepartment->setMinimumWidth(220);
    edtProduct = new QLineEdit(this);
    edtProduct->setObjectName(QStringLiteral("edtProduct"));
    edtProduct->setMaxLength(20);
    // The product edit stays hidden until setTypedProduct swaps it in for the list.
    edtProduct->hide();
    lbHspDepartment->setBuddy(dblcbHspDepartment);
    lbCorp = new QLabel(QStringLiteral("公司(&C):"), this);
    edtCorp = new QLineEdit(this);
    edtCorp->setObjectName(QStringLiteral("edtCorp"));
    edtCorp->setMaxLength(20);
    lbCorp->setBuddy(edtCorp);

    const OkCancelRow buttons = okCancelRow(this);
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;

    auto *fields = new QGridLayout;
    fields->addWidget(lbHspDepartment, 0, 0);
    // The product edit lies exactly over the list; one of them is shown.
    fields->addWidget(dblcbHspDepartment, 0, 1);
    // Both widgets take cell (0,1), so only one may be visible at a time.
    fields->addWidget(edtProduct, 0, 1);
    fields->addWidget(lbCorp, 1, 0);
    fields->addWidget(edtCorp, 1, 1);
    fields->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons.layout);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Every selection change re-evaluates OK, including the -1 that setList and selectKey can set.
    connect(dblcbHspDepartment, &QComboBox::currentIndexChanged, this, [this] { updateOk(); });
    // The hidden product edit is left out of this chain; setTypedProduct adds it before the
    // company edit.
    setTabOrder(dblcbHspDepartment, edtCorp);
    setTabOrder(edtCorp, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    setFixedSize(340, 190);
}

void THospitalDepartmentPickForm::setList(RowSource *list, const QString &keyField, const QString &shownField)
{
    if (!list->isOpen())
        list->open();
    dblcbHspDepartment->clear();
    // Looking up both fields once up front lets the loop read each row by index.
    const Field &key = list->field(keyField);
    const Field &shown = list->field(shownField);
    for (int row = 0; row < list->recordCount(); ++row)
        dblcbHspDepartment->addItem(list->displayTextAt(row, shown), list->valueAt(row, key));
    // The list starts with nothing selected, so OK is off until the user or selectKey picks an
    // entry.
    dblcbHspDepartment->setCurrentIndex(-1);
    lbCorp->hide();
    edtCorp->hide();
    // The company row is gone in this form, so only the height shrinks from the fixed 190.
    setFixedHeight(150);
    updateOk();
}

void THospitalDepartmentPickForm::selectKey(const QVariant &key)
{
    // findData also gives -1 for an unknown key, so a missing key and an invalid one both clear
    // the selection.
    dblcbHspDepartment->setCurrentIndex(key.isValid() ? dblcbHspDepartment->findData(key) : -1);
}

QVariant THospitalDepartmentPickForm::selectedKey() const
{
    return dblcbHspDepartment->currentIndex() < 0 ? QVariant() : dblcbHspDepartment->currentData();
}

void THospitalDepartmentPickForm::setTypedProduct(const QString &product, const QString &corporation)
{
    lbHspDepartment->setText(QStringLiteral("产品(&P)"));
    // The Alt shortcut must go to the edit now, since the combo is hidden.
    lbHspDepartment->setBuddy(edtProduct);
    dblcbHspDepartment->hide();
    edtProduct->show();
    edtProduct->setText(product);
    edtCorp->setText(corporation);
    setTabOrder(edtProduct, edtCorp);
    edtProduct->setFocus();
    edtProduct->selectAll();
    updateOk();
}

// A list with nothing chosen gives nothing to confirm.
void THospitalDepartmentPickForm::updateOk()
{
    // isVisibleTo checks visibility relative to the dialog, so it works before the dialog is
    // shown; once the list is hidden, OK is always on.
    OKBtn->setEnabled(!dblcbHspDepartment->isVisibleTo(this) || dblcbHspDepartment->currentIndex() >= 0);
}
