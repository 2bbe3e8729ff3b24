#include "expensefigures.h"

#include "book/datetext.h"
#include "book/sqlexec.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

// ---- ExpensePeriod

ExpensePeriod ExpensePeriod::year(int year)
{
    return { QDate(year, 1, 1), QDate(year, 12, 31), 4, 3 };
}

ExpensePeriod ExpensePeriod::quarter(int year, int quarter)
{
    const QDate first(year, 3 * quarter - 2, 1);
    return { first, first.addMonths(3).addDays(-1), 3, 1 };
}

ExpensePeriod ExpensePeriod::month(int year, int month)
{
    const QDate first(year, month, 1);
    // The calendar knows the month's length (29 days in February 2024).
    return { first, QDate(year, month, first.daysInMonth()), 1, 0 };
}

ExpensePeriod ExpensePeriod::range(const QDate &begin, const QDate &end)
{
    return { begin, end, 1, 0 };
}

int ExpensePeriod::columnOf(QStringView yearMonth) const
{
    if (monthsPerColumn <= 0)
        return 0;
    bool yearOk = false;
    bool monthOk = false;
    const int y = yearMonth.left(4).toInt(&yearOk);
    const int m = yearMonth.mid(5, 2).toInt(&monthOk);
    if (!yearOk || !monthOk)
        return -1;
    const int months = (y - begin.year()) * 12 + (m - begin.month());
    const int column = months < 0 ? -1 : months / monthsPerColumn;
    return column < columns ? column : -1;
}

std::optional<Money> ExpenseLine::total() const
{
    std::optional<Money> sum;
    for (const std::optional<Money> &amount : amounts)
        if (amount)
            sum = sum.value_or(Money()) + *amount;
    return sum;
}

// ---- The statement and its results

namespace {

// Sources of expense, as the statement's first column tells them apart.
enum Kind { Visits = 1, Promotions = 2, DailyExpenses = 3 };

// One pass per source over the range, grouped by [employee,] product or item
// [, month]; the three parts in one statement. The six "?" take the range
// three times. The grouping keys are written with a unary plus so that the
// date index finds the range: an index on (employee or product, date) would
// save the engine a sort but read the table in scattered order, two to three
// times slower over a year of a large book.
QString sumsStatement(bool byEmployee, bool byMonth)
{
    struct Part
    {
        int kind;
        QString employee, item, date, amount, from;
    };
    const Part parts[] = {
        { Visits, u"V.EmployeeID"_s, u"V.ProductID"_s, u"V.Date"_s, u"V.Expense"_s, u"VisitsView AS V"_s },
        { Promotions, u"PE.EmployeeID"_s, u"PV.ProductID"_s, u"PV.BeginDate"_s, u"PE.Expense"_s,
          u"PloiesView AS PV INNER JOIN PloyEmployees AS PE ON PE.PloyID = PV.PloyID"_s },
        { DailyExpenses, u"X.EmployeeID"_s, u"X.ExpenseTypeID"_s, u"X.Date"_s, u"X.Expense"_s,
          u"DailyExpensesView AS X"_s },
    };
    QStringList selects;
    for (const Part &p : parts) {
        QStringList groupBy;
        if (byEmployee)
            groupBy << u'+' + p.employee;
        groupBy << u'+' + p.item;
        const QString month = u"substr(%1, 1, 7)"_s.arg(p.date);
        if (byMonth)
            groupBy << month;
        selects << u"SELECT %1 AS Kind, %2 AS EmployeeID, %3 AS Item, %4 AS Month, SUM(%5) AS Amount "
                   "FROM %6 WHERE %7 >= ? AND %7 < ? GROUP BY %8"_s
                       .arg(p.kind)
                       .arg(byEmployee ? p.employee : u"NULL"_s, p.item, byMonth ? month : u"''"_s, p.amount,
                            p.from, p.date, groupBy.join(u", "_s));
    }
    return selects.join(u" UNION ALL "_s);
}

// The amounts of one (employee,) kind and item, by column.
using Amounts = QList<std::optional<Money>>;

struct SumKey
{
    QString employeeId;
    int kind = 0;
    // The product or item key; null for a record without one.
    QVariant item;

    bool operator==(const SumKey &other) const
    {
        return employeeId == other.employeeId && kind == other.kind && item == other.item;
    }
};

size_t qHash(const SumKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.employeeId, key.kind, key.item.isNull() ? -1 : key.item.toLongLong());
}

using Sums = QHash<SumKey, Amounts>;

Sums readSums(const QSqlDatabase &book, const ExpensePeriod &period, bool byEmployee)
{
    const QString from = DateText::fromDate(period.begin);
    // Dates may carry a time of day: the range ends before the day after its last day.
    const QString before = DateText::fromDate(period.end.addDays(1));
    QSqlQuery query = execSql(book, sumsStatement(byEmployee, period.monthsPerColumn > 0),
                              { from, before, from, before, from, before });
    Sums sums;
    while (query.next()) {
        const QVariant amount = query.value(4);
        const int column = period.columnOf(query.value(3).toString());
        if (amount.isNull() || column < 0)
            continue;
        const QVariant item = query.value(2);
        Amounts &amounts = sums[{ query.value(1).toString(), query.value(0).toInt(),
                                  item.isNull() ? QVariant() : QVariant(item.toLongLong()) }];
        amounts.resize(period.columns);
        amounts[column] = amounts[column].value_or(Money()) + Money::fromScaled(amount.toLongLong());
    }
    return sums;
}

struct Named
{
    qint64 key = 0;
    QString name;
};

// What the lines are made of: the types in their order, the products, and each
// type's expense items in their order.
struct Dictionaries
{
    QList<Named> types;
    QList<Named> products;
    QHash<qint64, QList<Named>> itemsOfType;

    explicit Dictionaries(const QSqlDatabase &book)
    {
        QSqlQuery query = execSql(book, u"SELECT ExpenseTypeID, Description FROM SExpenseTypes "
                                         "ORDER BY \"Index\", ExpenseTypeID"_s);
        while (query.next())
            types.append({ query.value(0).toLongLong(), query.value(1).toString() });
        query = execSql(book, u"SELECT ProductID, Name FROM Products ORDER BY ProductID"_s);
        while (query.next())
            products.append({ query.value(0).toLongLong(), query.value(1).toString() });
        query = execSql(book, u"SELECT ExpenseID, ExpenseTypeID, Description FROM SExpenses "
                               "WHERE ExpenseTypeID IS NOT NULL ORDER BY \"Index\", ExpenseID"_s);
        while (query.next())
            itemsOfType[query.value(1).toLongLong()].append({ query.value(0).toLongLong(),
                                                              query.value(2).toString() });
    }

    // The kind of record a type lists by product, or DailyExpenses for a type of expense items.
    static int kindOf(qint64 type)
    {
        return type == Visits ? Visits : type == Promotions ? Promotions : DailyExpenses;
    }
};

void addInto(Amounts &into, const Amounts &amounts)
{
    into.resize(std::max(into.size(), amounts.size()));
    for (qsizetype i = 0; i < amounts.size(); ++i)
        if (amounts[i])
            into[i] = into[i].value_or(Money()) + *amounts[i];
}

bool anyNonZero(const Amounts &amounts)
{
    for (const std::optional<Money> &amount : amounts)
        if (amount && *amount != Money())
            return true;
    return false;
}

// The groups of one employee (or of the whole book, employee ""): every
// product and item of each type, then the unnamed lines of what no line took.
QList<ExpenseGroup> buildGroups(const Dictionaries &dictionaries, const Sums &sums,
                                const QList<SumKey> &keys, const QString &employeeId, int columns)
{
    const Amounts none(columns);
    QSet<SumKey> taken;
    auto lineOf = [&](const QString &description, int kind, qint64 item) {
        const SumKey key { employeeId, kind, QVariant(item) };
        const auto found = sums.constFind(key);
        if (found == sums.cend())
            return ExpenseLine { description, none };
        taken.insert(key);
        return ExpenseLine { description, *found };
    };

    QList<ExpenseGroup> groups;
    groups.reserve(dictionaries.types.size() + 1);
    // Where the unnamed line of each kind goes: its type's group, when the book has it.
    QHash<int, qsizetype> homeOf;
    for (const Named &type : dictionaries.types) {
        ExpenseGroup group { int(type.key), type.name, {} };
        const int kind = Dictionaries::kindOf(type.key);
        if (kind == DailyExpenses) {
            for (const Named &item : dictionaries.itemsOfType.value(type.key))
                group.lines.append(lineOf(item.name, kind, item.key));
        } else {
            group.lines.reserve(dictionaries.products.size() + 1);
            for (const Named &product : dictionaries.products)
                group.lines.append(lineOf(product.name, kind, product.key));
            homeOf.insert(kind, groups.size());
        }
        groups.append(std::move(group));
    }

    QHash<int, Amounts> left;
    for (const SumKey &key : keys)
        if (key.employeeId == employeeId && !taken.contains(key))
            addInto(left[homeOf.contains(key.kind) ? key.kind : 0], sums.value(key));
    for (int kind : { int(Visits), int(Promotions) })
        if (anyNonZero(left.value(kind)))
            groups[homeOf.value(kind)].lines.append({ ExpenseFigures::UnnamedLine, left.value(kind) });
    if (anyNonZero(left.value(0))) {
        Amounts amounts = left.value(0);
        amounts.resize(columns);
        groups.append({ 0, ExpenseFigures::UnnamedLine, { { ExpenseFigures::UnnamedLine, amounts } } });
    }
    return groups;
}

} // namespace

QList<ExpenseGroup> ExpenseFigures::summary(const QSqlDatabase &book, const ExpensePeriod &period)
{
    const Sums sums = readSums(book, period, false);
    const Dictionaries dictionaries(book);
    return buildGroups(dictionaries, sums, sums.keys(), QString(), period.columns);
}

QList<EmployeeExpenses> ExpenseFigures::personal(const QSqlDatabase &book, const ExpensePeriod &period)
{
    ExpensePeriod whole = period;
    whole.columns = 1;
    whole.monthsPerColumn = 0;
    const Sums sums = readSums(book, whole, true);
    const Dictionaries dictionaries(book);
    QHash<QString, QList<SumKey>> keysOf;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        keysOf[it.key().employeeId].append(it.key());

    QList<EmployeeExpenses> result;
    QSqlQuery query = execSql(book, u"SELECT EmployeeID, Name FROM EmployeesView"_s);
    while (query.next()) {
        const QString id = query.value(0).toString();
        result.append({ id, query.value(1).toString(), buildGroups(dictionaries, sums, keysOf.value(id), id, 1) });
    }
    return result;
}
