#pragma once

#include "customsalereport.h"
#include "expensefigures.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

class TableReportSource;

// The expense summaries. Each reads its figures when it is prepared (one
// statement, see ExpenseFigures) and prints amounts with two decimals; an
// amount no record makes up is blank, in the lines, the row totals and the
// totals alike, and counts as nothing in the sums.

// The common shape of the year, quarter and month summaries: each expense
// type in its order with its lines under it (every product for visit and
// promotion expenses, every expense item of the other types), the amount per
// period column, a row total where the report has one, and "合计" with the
// sums of every column at the end.
class TExpenseCollectReport : public TCustomSaleReport
{
public:
    ~TExpenseCollectReport() override;

protected:
    // `columnTitles` head the period columns ("第一季度", …); `withTotal`
    // adds the row total "合计" and the empty "备注" column after them.
    TExpenseCollectReport(const QSqlDatabase &book, const QString &userName, const QStringList &columnTitles,
                          bool withTotal);

    virtual ExpensePeriod period() const = 0;

    void BeforePrint() override;
    void AfterPrint() override;

private:
    QSqlDatabase m_book;
    int m_columns;
    bool m_withTotal;
    std::shared_ptr<TableReportSource> m_types;
    std::shared_ptr<TableReportSource> m_lines;
};

// The year by quarter; `PeriodBegin` is 1 January of the year.
class TYearCollectReport : public TExpenseCollectReport
{
public:
    TYearCollectReport(const QSqlDatabase &book, const QString &userName);

    QDate PeriodBegin;

protected:
    ExpensePeriod period() const override;
};

// A quarter by month: `PeriodYear`, `PeriodNumber` (1 to 4).
class TQuarterCollectReport : public TExpenseCollectReport
{
public:
    TQuarterCollectReport(const QSqlDatabase &book, const QString &userName);

    int PeriodYear = 0;
    int PeriodNumber = 0;

protected:
    ExpensePeriod period() const override;
};

// One amount per line from `PeriodBegin` to `PeriodEnd` (a month; both days included).
class TMonthCollectReport : public TExpenseCollectReport
{
public:
    TMonthCollectReport(const QSqlDatabase &book, const QString &userName);

    QDate PeriodBegin;
    QDate PeriodEnd;

protected:
    ExpensePeriod period() const override;
};

// Each employee of the scope in two newspaper columns: the employee's name,
// each expense type with its lines and amounts over `PeriodBegin` to
// `PeriodEnd` (both included), then "合计:" with the employee's own sum. The
// title band shows the range as "（begin ～ end）" in the short date format.
class TPersonalCollectReport : public TCustomSaleReport
{
public:
    TPersonalCollectReport(const QSqlDatabase &book, const QString &userName);
    ~TPersonalCollectReport() override;

    QDate PeriodBegin;
    QDate PeriodEnd;

protected:
    // The month and quarter reports have their period in the title instead.
    void hideDateRange();

    void BeforePrint() override;
    void AfterPrint() override;

private:
    QSqlDatabase m_book;
    bool m_showDateRange = true;
    // From BeforePrint to AfterPrint: the figures, whose lines the layout makes employee by employee.
    std::unique_ptr<PersonalExpenses> m_figures;
    std::shared_ptr<TableReportSource> m_employees;
    std::shared_ptr<TableReportSource> m_types;
    std::shared_ptr<TableReportSource> m_lines;
};

// The personal report of one month. Set the year first, then the month; the
// period follows once both are known.
class TMonthPersonalCollectReport : public TPersonalCollectReport
{
public:
    TMonthPersonalCollectReport(const QSqlDatabase &book, const QString &userName);

    void SetYear(int year);
    void SetMonth(int month);

    int PeriodYear = 0;
    int PeriodNumber = 0;

private:
    void updatePeriod();
};

// The personal report of one quarter: from its first day to the day before
// the same day three months later.
class TQuarterPersonalCollectReport : public TPersonalCollectReport
{
public:
    TQuarterPersonalCollectReport(const QSqlDatabase &book, const QString &userName);

    void SetYear(int year);
    void SetQuarter(int quarter);

    int PeriodYear = 0;
    int PeriodNumber = 0;

private:
    void updatePeriod();
};

// "（" + begin + " ～ " + end + "）", each in the system's short date format.
QString dateRangeText(const QDate &begin, const QDate &end);
// Adds the label `qrlDateRange` under the title of a report's title band.
void addDateRangeLabel(ReportDefinition &definition);
