#include "reportactions.h"

#include "expensereportkinds.h"

#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "periodpickers.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

// The period through the picker of the report's kind, starting from the
// current year, quarter or month (today for both ends of a range); nothing
// when the user cancels.
std::optional<ReportPeriodChoice> pickPeriod(ReportPeriodKind kind)
{
    ReportPeriodChoice choice;
    quint16 year = 0;
    quint16 number = 0;
    switch (kind) {
    case ReportPeriodKind::Year:
        if (!PickYear(year))
            return std::nullopt;
        break;
    case ReportPeriodKind::Quarter:
        if (!PickQuarter(year, number))
            return std::nullopt;
        break;
    case ReportPeriodKind::Month:
        if (!PickMonth(year, number))
            return std::nullopt;
        break;
    case ReportPeriodKind::DateRange:
        choice.begin = choice.end = QDate::currentDate();
        // The picker itself refuses a start after the end.
        if (!PickDateRange(choice.begin, choice.end))
            return std::nullopt;
        return choice;
    }
    choice.year = year;
    choice.number = number;
    return choice;
}

void runReport(const ExpenseReportKind &kind, QWidget *parent, TZavoraData &data)
{
    const std::optional<ReportPeriodChoice> period = pickPeriod(kind.period);
    if (!period)
        return;
    makeExpenseReport(kind, data.connection(), data.guarder().UserName, *period)->Preview(parent);
}

} // namespace

EntityActions reportActions()
{
    EntityActions actions;
    for (const ExpenseReportKind &kind : expenseReportKinds())
        actions.append({ kind.actionName, [kind](QWidget *parent, TZavoraData &data) { runReport(kind, parent, data); } });
    return actions;
}
