/*
 * Holds the table of the eight expense reports and turns an entry of it into a report object with
 * its period and title set. expenseReportKinds builds the list once as a function-local static, so
 * the pointers findExpenseReportKind returns stay valid for the rest of the program.
 * makeExpenseReport switches on the entry's tag, not its name, so the tag column is what ties a
 * row of the table to a report class.
 */
#include "expensereportkinds.h"

#include "detailreports.h"
#include "expensereports.h"

using namespace Qt::StringLiterals;

const QList<ExpenseReportKind> &expenseReportKinds()
{
    using P = ReportPeriodKind;
    // The tags do not follow the list order: the month and quarter personal reports take 7 and 8
    // and sit after "personal", while the detail reports keep 5 and 6 at the end.
    static const QList<ExpenseReportKind> kinds {
        { u"year"_s, u"actnReportsYearCollect"_s, 1, P::Year },
        { u"quarter"_s, u"actnReportsQuarterCollect"_s, 2, P::Quarter },
        { u"month"_s, u"actnReportsMonthCollect"_s, 3, P::Month },
        { u"personal"_s, u"actnReportsPersonalCollect"_s, 4, P::DateRange },
        { u"month-personal"_s, u"actnReportsMonthPersonalCollect"_s, 7, P::Month },
        { u"quarter-personal"_s, u"actnReportsQuarterPersonalCollect"_s, 8, P::Quarter },
        { u"visit-detail"_s, u"actnReportsVisitDetail"_s, 5, P::DateRange },
        { u"ploy-detail"_s, u"actnReportsPloyDetail"_s, 6, P::DateRange },
    };
    return kinds;
}

const ExpenseReportKind *findExpenseReportKind(const QString &name)
{
    // An exact, case-sensitive match on the name; an unknown name gives nullptr.
    for (const ExpenseReportKind &kind : expenseReportKinds())
        if (kind.name == name)
            return &kind;
    return nullptr;
}

std::unique_ptr<TCustomSaleReport> makeExpenseReport(const ExpenseReportKind &kind, const QSqlDatabase &book,
                                                     const QString &userName, const ReportPeriodChoice &period)
{
    const QString year = QString::number(period.year);
    const QString number = QString::number(period.number);
    // Year and number go into titles as plain integers, so a month report with number 3 gets "3月"
    // in its title.
    switch (kind.tag) {
    case 1: {
        auto report = std::make_unique<TYearCollectReport>(book, userName);
        // Only the year of PeriodBegin counts, since TYearCollectReport::period rebuilds the whole
        // year from it.
        report->PeriodBegin = QDate(period.year, 1, 1);
        report->setTitle(year + u"年费用汇总表"_s);
        return report;
    }
    case 2: {
        auto report = std::make_unique<TQuarterCollectReport>(book, userName);
        report->PeriodYear = period.year;
        report->PeriodNumber = period.number;
        report->setTitle(year + u"年"_s + number + u"季度费用汇总表"_s);
        return report;
    }
    case 3: {
        auto report = std::make_unique<TMonthCollectReport>(book, userName);
        // The range comes from ExpensePeriod::month, so it runs from the first to the last day of
        // the chosen month.
        const ExpensePeriod month = ExpensePeriod::month(period.year, period.number);
        report->PeriodBegin = month.begin;
        report->PeriodEnd = month.end;
        report->setTitle(year + u"年"_s + number + u"月费用汇总表"_s);
        return report;
    }
    // The personal and detail reports take the chosen range as it is; the two detail reports get
    // no title here.
    case 4: {
        auto report = std::make_unique<TPersonalCollectReport>(book, userName);
        report->PeriodBegin = period.begin;
        report->PeriodEnd = period.end;
        report->setTitle(u"个人费用汇总"_s);
        return report;
    }
    case 5: {
        auto report = std::make_unique<TVisitDetailReport>(book, userName);
        report->PeriodBegin = period.begin;
        report->PeriodEnd = period.end;
        return report;
    }
    case 6: {
        auto report = std::make_unique<TPloyDetailReport>(book, userName);
        report->PeriodBegin = period.begin;
        report->PeriodEnd = period.end;
        return report;
    }
    case 7: {
        auto report = std::make_unique<TMonthPersonalCollectReport>(book, userName);
        // Each setter calls updatePeriod, which does nothing until year and month are both in
        // range, so the days are set once the second setter runs.
        report->SetYear(period.year);
        report->SetMonth(period.number);
        report->setTitle(year + u"年"_s + number + u"月个人费用表"_s);
        return report;
    }
    case 8: {
        auto report = std::make_unique<TQuarterPersonalCollectReport>(book, userName);
        report->SetYear(period.year);
        report->SetQuarter(period.number);
        report->setTitle(year + u"年"_s + number + u"季度个人费用表"_s);
        return report;
    }
    // A tag outside 1 to 8 gives no report.
    default:
        return nullptr;
    }
}
