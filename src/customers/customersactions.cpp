#include "customersactions.h"

#include "formhelpers.h"
#include "hospitalsbrowseform.h"
#include "linkmansbrowseform.h"
#include "productsbrowseform.h"

namespace {

// Opens the list window of class Form once; a second call brings it forward.
template <class Form>
EntityAction listWindow(const char *actionName)
{
    return {QString::fromLatin1(actionName), [](QWidget *, TZavoraData &data) {
                showChildForm(Form::staticMetaObject, QString(), [&data] { return new Form(data); });
            }};
}

} // namespace

EntityActions customersActions()
{
    return {
        listWindow<THospitalsBrowseForm>("actnHospitalsExplorer"),
        listWindow<TLinkmansBrowseForm>("actnLinkmansExplorer"),
        listWindow<TProductsBrowseForm>("actnProductsExplorer"),
    };
}
