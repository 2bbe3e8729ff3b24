/*
 * Menu actions of the personnel folder, each opening one MDI list window built on the data module.
 */
#include "personnelactions.h"

#include "departmentsbrowseform.h"
#include "employeesbrowseform.h"
#include "formhelpers.h"
#include "personnelexplorerform.h"
#include "trainsbrowseform.h"

using namespace Qt::StringLiterals;

namespace {

template <class Form>
EntityAction listWindow(const QString &actionName)
{
    // Each action keeps only its name and a captureless lambda; the form is built from the data
    // module handed in when the action runs.
    return {actionName, [](QWidget *, TZavoraData &data) {
                showChildForm(Form::staticMetaObject, QString(), [&data] { return new Form(data); });
            }};
}

} // namespace

EntityActions personnelActions()
{
    return {
        listWindow<TPersonnelExplorerForm>(u"actnInsideExplorer"_s),
        listWindow<TTrainsBrowseForm>(u"atnInsideTrains"_s),
        listWindow<TZvrDepartmentsBrowseForm>(u"atnInsideDepartments"_s),
        listWindow<TZvrEmployeesBrowseForm>(u"atnInsideEmployees"_s),
    };
}
