#include "activityactions.h"

#include "businesscorpforms.h"
#include "dailyexpenseforms.h"
#include "formhelpers.h"
#include "ployforms.h"
#include "salesforms.h"
#include "visitforms.h"

namespace {

// Opens the list window of class Form once, on the data module's rows.
template<class Form>
EntityAction listWindow(const char *actionName)
{
    return {QString::fromLatin1(actionName), [](QWidget *, TZavoraData &book) {
                showChildForm(Form::staticMetaObject, QString(), [&book] { return new Form(book); });
            }};
}

} // namespace

EntityActions activityActions()
{
    EntityActions actions;
    // Visits, promotions and other daily expenses.
    actions << listWindow<TVisitBrowseForm>("actnDataVisitBrowse")
            << listWindow<TPloiesBrowseForm>("actnDataPloiesExplorer")
            << listWindow<TDailyExpenseBrowsesForm>("actnDataOtherDailyExpense");
    // Sales and business corps.
    actions << listWindow<TBusinessSalesBrowseForm>("atnDataBusinessSales")
            << listWindow<TProductSalesBrowseForm>("actnDataProductSalesBrowse")
            << listWindow<TBusinessCorpsBrowseForm>("atnDataBusinessCorps");
    return actions;
}
