#include "activityactions.h"

#include "businesscorpforms.h"
#include "salesforms.h"

using namespace Qt::StringLiterals;

EntityActions activityActions()
{
    return {
        // Sales and business corps.
        {u"atnDataBusinessSales"_s, [](QWidget *, TZavoraData &data) { ShowBusinessSales(data); }},
        {u"actnDataProductSalesBrowse"_s, [](QWidget *, TZavoraData &data) { ShowProductSales(data); }},
        {u"atnDataBusinessCorps"_s, [](QWidget *, TZavoraData &data) { ShowBusinessCorps(data); }},
    };
}
