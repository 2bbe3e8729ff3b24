/*
 * Grid window over the data module's employee list whose new and edit commands open the employee
 * window. A new employee takes the department of the list's current row, or the login's department
 * when the list is closed or empty. After a saved new employee, the list moves to the key read
 * back from adsEmpProperties.
 */
#include "employeesbrowseform.h"

#include "datamodule/listviews.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "employeepropertiesform.h"
#include "organization.h"

using namespace Qt::StringLiterals;

TZvrEmployeesBrowseForm::TZvrEmployeesBrowseForm(TZavoraData &book, QWidget *parent)
    : TZavoraGridBrowseForm(parent)
    , m_data(book)
{
    setObjectName(u"ZvrEmployeesBrowseForm"_s);
    setWindowTitle(u"员工资料"_s);
    setGridSource(&book.adsEmployees);
    // A saved column layout named "employees" picks the grid's fields when one exists; when none
    // does, no fields are set here.
    if (const ListView *view = findListView(u"employees"_s))
        setSelectedFields(view->selectedFields);
}

void TZvrEmployeesBrowseForm::addRecord()
{
    RowSource &employees = m_data.adsEmployees;
    const Guid department = employees.isOpen() && !employees.isEmpty()
                                ? Organization::guidOf(employees.value(u"DepartmentID"_s))
                                : m_data.guarder().DepartmentID;
    if (!NewEmployee(m_data, department))
        return;
    // The list was read again after the save: the new employee becomes its
    // current, highlighted row.
    const QVariant saved = m_data.adsEmpProperties.isOpen() && !m_data.adsEmpProperties.isEmpty()
                               ? m_data.adsEmpProperties.value(u"EmployeeID"_s)
                               : QVariant();
    if (saved.isValid() && employees.isOpen())
        employees.locate(u"EmployeeID"_s, saved);
}

void TZvrEmployeesBrowseForm::editRecord()
{
    RowSource &employees = m_data.adsEmployees;
    // A closed or empty list opens nothing, so value() is only read when a row exists.
    if (employees.isOpen() && !employees.isEmpty())
        EditEmployee(m_data, Organization::guidOf(employees.value(u"EmployeeID"_s)));
}
