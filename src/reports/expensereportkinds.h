#pragma once

#include "customsalereport.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>

// The eight expense reports as the main window's report commands and
// `zavora-admin report` start them: one table, so both make the same report
// with the same period and title.

// How a report's period is chosen.
enum class ReportPeriodKind { Year, Quarter, Month, DateRange };

// A chosen period: the year and the quarter or month, or the range of days
// (both ends included).
struct ReportPeriodChoice
{
    int year = 0;
    int number = 0;
    QDate begin;
    QDate end;
};

struct ExpenseReportKind
{
    // As zavora-admin takes it: year, quarter, month, personal, month-personal,
    // quarter-personal, visit-detail, ploy-detail.
    QString name;
    // The main window's action (actnReportsYearCollect, …) and its tag.
    QString actionName;
    int tag = 0;
    ReportPeriodKind period = ReportPeriodKind::Year;
};

// In the order of the report menu.
const QList<ExpenseReportKind> &expenseReportKinds();
const ExpenseReportKind *findExpenseReportKind(const QString &name);

// Makes the report with its period fields and title set (year + "年费用汇总表", …).
// The period must be possible (a quarter 1–4, a month 1–12, begin not after end).
std::unique_ptr<TCustomSaleReport> makeExpenseReport(const ExpenseReportKind &kind, const QSqlDatabase &book,
                                                     const QString &userName, const ReportPeriodChoice &period);
