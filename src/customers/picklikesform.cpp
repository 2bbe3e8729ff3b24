/*
 * Builds the hobby-pick dialog. It shows a label, a grid over the given row source, and OK/Cancel
 * buttons wired to accept and reject. The dialog only positions the grid's cursor; the caller
 * reads the chosen row from the source after accept.
 */
#include "picklikesform.h"

#include "customerforms.h"
#include "formhelpers.h"
#include "rowsource/rowsource.h"
#include "zvrdbgrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TPickLikesForm::TPickLikesForm(RowSource *likes, QWidget *parent)
    : TCustomSaleForm(parent)
{
    setWindowTitle(QStringLiteral("选择爱好"));
    auto *label = new QLabel(QStringLiteral("爱好:"), this);
    dbgLikes = CustomerForms::detailGrid(likes, QStringLiteral("dbgLikes"), this);
    // The label above names the one column the dictionary shows.
    dbgLikes->horizontalHeader()->hide();
    label->setBuddy(dbgLikes);
    const OkCancelRow buttons = okCancelRow(this);
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(dbgLikes, 1);
    layout->addLayout(buttons.layout);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Enter on a row chooses it.
    connect(dbgLikes, &TZvrDBGrid::editRequested, this, [this] { OKBtn->click(); });
    // This is set only once, when the dialog is built. A null, closed or empty source leaves OK
    // disabled.
    OKBtn->setEnabled(likes && likes->isOpen() && !likes->isEmpty());
    resize(280, 360);
}
