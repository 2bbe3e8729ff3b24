#include "listviews.h"

using namespace Qt::StringLiterals;

// One line per list; an empty view means the row source's visible fields.
const QList<ListView> &listViews()
{
    static const QList<ListView> views {
        { u"visits"_s, u"adsVisits"_s,
          u"Employee; Date; Product; Hospital; HspDepartment; Linkman; Expense; EffectEvaluate; Voucher; Remark"_s },
        // "开支" is the participants' total.
        { u"ploies"_s, u"adsPloies"_s,
          u"Description; Product; Area; BeginDate; EndDate; ExpenseSum; PloyType; Department; Effect; Address"_s },
        { u"daily-expenses"_s, u"adsDailyExpenses"_s, u"ExpenseType; Employee; Date; Expense; Remark"_s },
        { u"product-sales"_s, u"adstProductSales"_s, {} },
        { u"business-sales"_s, u"adsBusinessSales"_s, {} },
        { u"business-corps"_s, u"adsBusinessCorps"_s, {} },
        { u"hospitals"_s, u"adsHospitals"_s, {} },
        { u"linkmans"_s, u"adsLinkmans"_s, {} },
        { u"products"_s, u"adsProducts"_s, {} },
        { u"employees"_s, u"adsEmployees"_s, {} },
        { u"trains"_s, u"adsTrains"_s, {} },
    };
    return views;
}

const ListView *findListView(const QString &name)
{
    for (const ListView &view : listViews())
        if (view.name == name)
            return &view;
    return nullptr;
}
