/*
 * Builds the "参加学会" dialog: two edits bound to the Academy and Business fields of the given row
 * source, laid out as labelled rows in the client area, with the focus on the academy name.
 */
#include "joinacademyform.h"

#include "dbcontrols.h"

#include <QFormLayout>

TJoinAcademyForm::TJoinAcademyForm(RowSource *academies, QWidget *parent)
    : TZavoraPropertyForm(parent)
{
    setWindowTitle(QStringLiteral("参加学会"));
    // The form's data source is the same list that both edits write to.
    setDataSource(academies);
    auto *form = new QFormLayout(clientArea());
    dbeAcademy = new DBEdit(academies, QStringLiteral("Academy"), clientArea());
    dbeAcademy->setObjectName(QStringLiteral("dbeAcademy"));
    dbeBusiness = new DBEdit(academies, QStringLiteral("Business"), clientArea());
    dbeBusiness->setObjectName(QStringLiteral("dbeBusiness"));
    form->addRow(QStringLiteral("学会名称:"), dbeAcademy);
    form->addRow(QStringLiteral("职务:"), dbeBusiness);
    dbeAcademy->setFocus();
    // A fixed size keeps the two-row form from being resized.
    setFixedSize(360, 150);
}
