/*
 * Builds two windows over adsEmployeeChanges: an edit form whose controls are bound to the current
 * posting row, and a read-only history grid. For as long as it exists the history window sorts the
 * row source by Date. Its destructor puts back the sort it found, so the window that opened it
 * sees the same order afterwards.
 */
#include "employeechangeforms.h"

#include "datamodule/zavoradata.h"
#include "dbcontrols.h"
#include "zvrdbgrid.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TEmployeeChangeEditForm::TEmployeeChangeEditForm(TZavoraData &book, QWidget *parent)
    : TZavoraPropertyForm(parent)
{
    setObjectName(u"EmployeeChangeEditForm"_s);
    setWindowTitle(u"员工变动"_s);
    // Every control is bound to the current row, so the form edits whichever posting the caller
    // has made current, for example one just appended.
    RowSource *changes = &book.adsEmployeeChanges;
    setDataSource(changes);
    auto *form = new QFormLayout(clientArea());
    form->addRow(u"生效日期:"_s, new DBDateEdit(changes, u"Date"_s, this));
    form->addRow(u"部门:"_s, new DBLookupComboBox(changes, u"DepartmentID"_s, &book.adsDepartments,
                                                u"DepartmentID"_s, u"Name"_s, this));
    form->addRow(u"职位:"_s, new DBLookupComboBox(changes, u"PositionID"_s, &book.adsSPositions, u"PositionID"_s,
                                                u"Description"_s, this));
    form->addRow(u"薪金:"_s, new DBEdit(changes, u"Pay"_s, this));
    form->addRow(u"薪金级别:"_s, new DBLookupComboBox(changes, u"PayGradeID"_s, &book.adsSPayGrades,
                                                    u"PayGradeID"_s, u"Description"_s, this));
}

TEmployeeChangesViewForm::TEmployeeChangesViewForm(TZavoraData &book, QWidget *parent)
    : TCustomSaleForm(parent)
    , m_data(book)
{
    setObjectName(u"EmployeeChangesViewForm"_s);
    setWindowTitle(u"员工变动历史"_s);
    RowSource &changes = book.adsEmployeeChanges;
    // The old sort is saved even when the source is closed, but it is changed only when the source
    // is open, and the destructor follows the same rule.
    m_formerSort = changes.sort();
    if (changes.isOpen())
        changes.setSort(u"Date"_s);
    dbgChanges = new TFooterDBGrid(this);
    dbgChanges->setObjectName(u"dbgChanges"_s);
    dbgChanges->setRowSource(&changes);
    auto *close = new QPushButton(u"关闭"_s, this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dbgChanges, 1);
    layout->addLayout(buttons);
    resize(560, 300);
}

TEmployeeChangesViewForm::~TEmployeeChangesViewForm()
{
    // The grid lets go of the row source before the sort is put back, so the re-sort happens with
    // no grid of this window attached.
    dbgChanges->setRowSource(nullptr);
    if (m_data.adsEmployeeChanges.isOpen())
        m_data.adsEmployeeChanges.setSort(m_formerSort);
}
