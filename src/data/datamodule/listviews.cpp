/*
 * Holds the fixed table of list names, their row sources and default field selections, and finds a
 * list by name. The table is a function-local static, built on the first call and shared by every
 * caller, so the pointer findListView() returns stays valid for the rest of the run.
 */
#include "listviews.h"

using namespace Qt::StringLiterals;

// One line per list; an empty view means the row source's visible fields.
const QList<ListView> &listViews()
{
    // The order here is the order listViews() returns and findListView() searches; no name appears
    // twice.
    static const QList<ListView> views {
        { u"visits"_s, u"adsVisits"_s,
          u"Employee; Date; Product; Hospital; HspDepartment; Linkman; Expense; EffectEvaluate; Voucher; Remark"_s },
        // "开支" is the participants' total.
        { u"ploies"_s, u"adsPloies"_s,
          u"Description; Product; Area; BeginDate; EndDate; ExpenseSum; PloyType; Department; Effect; Address"_s },
        { u"daily-expenses"_s, u"adsDailyExpenses"_s, u"ExpenseType; Employee; Date; Expense; Remark"_s },
        { u"product-sales"_s, u"adstProductSales"_s, u"Product; Date; Hospital; Quantity; Sum; BusinessCorp"_s },
        { u"business-sales"_s, u"adsBusinessSales"_s, u"Product; Date; BusinessCorp; Quantity; Sum"_s },
        { u"business-corps"_s, u"adsBusinessCorps"_s, u"Code; Name; Area; Address; Postalcode; Fax; Telphone; Remark"_s },
        { u"hospitals"_s, u"adsHospitals"_s,
          u"Code; Name; HspGrade; HspFeature; UseAppraise; PotentialAppraise; Area; Address; Postalcode; Telphone; "
          "Fax; ChargeDoctorNum; InDoctorNum; StockMoney; OutLimit; InLimit; BedNum; DailyQty; Department; "
          "Creation_User; Creation_DateTime; Modification_User; Modification_DateTime"_s },
        // Department stands twice, as the list has always named it; the field shows once.
        { u"linkmans"_s, u"adsLinkmans"_s,
          u"Name; Telephone; Handset; BirthDate; School; ResearchWay; Partnet; PatnetCorp; PsnAddress; PsnTelphone; "
          "SexDesc; Hospital; Department; HspPosition; TechnicalTitle; UseAppraise; GoodVisitTime; OperSpecialty; "
          "EducateDegree; PrelectPerform; CanBuyDrug; Remark; Department; Creation_User; Creation_DateTime; "
          "Modification_User; Modification_DateTime"_s },
        { u"products"_s, u"adsProducts"_s,
          u"Code; Name; Type; Dosage; Pack; Price; Active; Creation_User; Creation_DateTime; Modification_User; "
          "Modification_DateTime"_s },
        { u"employees"_s, u"adsEmployees"_s, u"Code; Name; SexDesc; BirthDate; Marriage; NativePlace; JoinDate; Position; Department; PsnArea"_s },
        { u"trains"_s, u"adsTrains"_s, u"Description; StartDate; EndDate; Department; Remark"_s },
    };
    return views;
}

const ListView *findListView(const QString &name)
{
    // The match is exact and case-sensitive, unlike RowSourceDefinitions::find: "Visits" finds
    // nothing.
    for (const ListView &view : listViews())
        if (view.name == name)
            return &view;
    return nullptr;
}
