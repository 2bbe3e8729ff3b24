#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

struct SampleBookContext;

// Writes the activity of a sample book over its working days, in date order:
// visits, promotions with their participants, other daily expenses, product
// sales at hospitals, sales to distributors, and the staff's trainings.
// The other kinds of rows are sized from the number of visits.
class SampleActivityWriter
{
public:
    explicit SampleActivityWriter(SampleBookContext &book);

    void write(qint64 visits, const std::function<void(const QString &)> &log);

private:
    void visits(qint64 count);
    void promotions(qint64 count);
    void dailyExpenses(qint64 count);
    void productSales(qint64 count);
    void businessSales(qint64 count);
    void trainings();

    // The working day of row `i` of `count` spread evenly over the years.
    int dayOf(qint64 i, qint64 count) const;
    // Employees (indexes) sorted by joining, and for each working day how
    // many of them had joined by then.
    void sortByJoining(const std::vector<int> &employees, std::vector<int> &sorted,
                       std::vector<int> &joinedBy) const;
    static qint64 yuanWithFen(class SampleRandom &random, qint64 low, qint64 high);

    SampleBookContext &b;
};
