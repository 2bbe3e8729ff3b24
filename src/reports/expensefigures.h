#pragma once

#include "book/money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <optional>

// The figures of the expense summaries, read from the book in one statement:
// visit expenses and promotion participants' expenses per product, other daily
// expenses per expense item, summed by period over a range of days within the
// login's department scope (as the book's views apply it). Dates go into the
// statement as bound ISO texts; a range takes in its whole last day.

// The days of a summary and how they split into its columns of amounts.
struct ExpensePeriod
{
    // Both included.
    QDate begin;
    QDate end;
    int columns = 1;
    // Months per column, counted from the month of `begin`; 0: one column
    // holds the whole range.
    int monthsPerColumn = 0;

    // 1 January to 31 December, by quarter.
    static ExpensePeriod year(int year);
    // The quarter's three months, by month.
    static ExpensePeriod quarter(int year, int quarter);
    // The first to the last day of the month, one column.
    static ExpensePeriod month(int year, int month);
    static ExpensePeriod range(const QDate &begin, const QDate &end);

    // The column of a record's month (1 to 12) in the range (-1 when it falls
    // in no column).
    int columnOf(int year, int month) const;
};

// One printed line: a product, an expense item or the unnamed line, with its
// amount per column; no amount where no record counts.
struct ExpenseLine
{
    QString description;
    QList<std::optional<Money>> amounts;

    // The sum of the amounts there are; none when there is none.
    std::optional<Money> total() const;
};

// An expense type (visit expenses, promotion expenses, or a group of other
// daily expenses) with its lines.
struct ExpenseGroup
{
    int expenseTypeId = 0;
    QString description;
    QList<ExpenseLine> lines;
};

namespace ExpenseFigures {

// The name of the line that takes what no product or expense item of the
// book claims (a visit or promotion without a product, a daily expense
// without an item), so that the totals are the book's sums. It is printed
// only when its amount is not zero, as the last line of its type; daily
// expenses without an item have a type of that name of their own.
inline const QString UnnamedLine = QStringLiteral("（未指定）");

// Visit and promotion expenses by product, daily expenses by item, grouped by
// the expense types in their order; every product and item is listed.
QList<ExpenseGroup> summary(const QSqlDatabase &book, const ExpensePeriod &period);

} // namespace ExpenseFigures

// The summary's figures for each employee of the login's scope, in the
// employee list's own order; the period's days make one column. The records
// are read at once; an employee's lines are made when asked for, so a report
// shows its first employees without making the lines of all.
class PersonalExpenses
{
public:
    PersonalExpenses(const QSqlDatabase &book, const ExpensePeriod &period);
    ~PersonalExpenses();
    PersonalExpenses(const PersonalExpenses &) = delete;
    PersonalExpenses &operator=(const PersonalExpenses &) = delete;

    int employeeCount() const;
    // Of the employee at `index` (0 to employeeCount() - 1).
    QString employeeId(int index) const;
    QString employeeName(int index) const;
    QList<ExpenseGroup> groups(int index) const;

private:
    struct Figures;
    std::unique_ptr<Figures> m_figures;
};
