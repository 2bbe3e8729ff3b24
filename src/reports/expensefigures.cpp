#include "expensefigures.h"

#include "book/datetext.h"
#include "book/sqlexec.h"
#include "book/sqlitestatement.h"

#include <QHash>
#include <QSet>

#include <limits>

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

int ExpensePeriod::columnOf(int year, int month) const
{
    if (monthsPerColumn <= 0)
        return 0;
    const int months = (year - begin.year()) * 12 + (month - begin.month());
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

// The records of the range, one row each: visits and promotion participants
// with their product, daily expenses with their item. The six "?" take the
// range three times; a range takes in its whole last day.
//
// The records are summed here rather than by the engine: its GROUP BY sorts
// every record of the range (two thirds of the time over a year of a large
// book), where a hash of the few thousand sums costs next to nothing.
//
// Visits and daily expenses belong to the login's scope by their employee, as
// VisitsView and DailyExpensesView have it (a record without an employee stays
// visible): they are read from their tables, and each employee is looked up
// in the scope once, when first met, instead of by the engine for every
// record. Promotions go through PloiesView, scoped by the promotion's own
// unit; a year holds a few thousand of them.
const QString RecordsStatement = uR"(
SELECT 1, V.EmployeeID, V.ProductID, V.Date, V.Expense FROM Visits AS V
WHERE V.Date >= ? AND V.Date < ?
UNION ALL
SELECT 2, PE.EmployeeID, PV.ProductID, PV.BeginDate, PE.Expense
FROM PloiesView AS PV INNER JOIN PloyEmployees AS PE ON PE.PloyID = PV.PloyID
WHERE PV.BeginDate >= ? AND PV.BeginDate < ?
UNION ALL
SELECT 3, X.EmployeeID, X.ExpenseTypeID, X.Date, X.Expense FROM DailyExpenses AS X
WHERE X.Date >= ? AND X.Date < ?)"_s;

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

// The sums as they are read: the employee by its number in order of first
// appearance (-1: none, or the summary's sums of all), the item's key (NoItem: none).
struct RecordKey
{
    int employee;
    int kind;
    qint64 item;

    bool operator==(const RecordKey &) const = default;
};

size_t qHash(const RecordKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.employee, key.kind, key.item);
}

constexpr qint64 NoItem = std::numeric_limits<qint64>::min();

// The column of a record by its date's text ("YYYY-MM..."); -1 when it falls in none.
int columnOf(const ExpensePeriod &period, QByteArrayView date)
{
    auto number = [&](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char c = date[i];
            if (c < '0' || c > '9')
                return -1;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    if (date.size() < 7 || date[4] != '-')
        return -1;
    const int year = number(0, 4);
    const int month = number(5, 2);
    return year < 0 || month < 0 ? -1 : period.columnOf(year, month);
}

void addInto(Amounts &into, const Amounts &amounts)
{
    into.resize(std::max(into.size(), amounts.size()));
    for (qsizetype i = 0; i < amounts.size(); ++i)
        if (amounts[i])
            into[i] = into[i].value_or(Money()) + *amounts[i];
}

// The employees of the login's scope: their keys and names, in the employee list's order.
using Employees = QList<std::pair<QString, QString>>;

Employees scopeEmployees(const QSqlDatabase &book)
{
    Employees employees;
    QSqlQuery query = execSql(book, u"SELECT EmployeeID, Name FROM EmployeesView"_s);
    while (query.next())
        employees.append({ query.value(0).toString(), query.value(1).toString() });
    return employees;
}

// The sums of the range within the scope, whose employees are `scope`.
Sums readSums(const QSqlDatabase &book, const ExpensePeriod &period, bool byEmployee, const Employees &scope)
{
    QSet<QString> visible;
    for (const auto &[id, name] : scope)
        visible.insert(id);
    const QString from = DateText::fromDate(period.begin);
    // Dates may carry a time of day: the range ends before the day after its last day.
    const QString before = DateText::fromDate(period.end.addDays(1));
    // The employees met so far, numbered in order, and whether the scope has them.
    QHash<QByteArray, int> employeeNumbers;
    QStringList employees;
    std::vector<bool> inScope;
    QHash<RecordKey, Amounts> read;
    {
        SqliteStatement records(book, RecordsStatement);
        for (int i = 1; i <= 6; i += 2) {
            records.bind(i, from);
            records.bind(i + 1, before);
        }
        using Cell = EngineStatement::CellType;
        while (records.step()) {
            if (records.cellType(4) == Cell::Null)
                continue;
            const int column = columnOf(period, records.utf8(3));
            if (column < 0)
                continue;
            const int kind = int(records.int64(0));
            int employee = -1;
            if (records.cellType(1) != Cell::Null) {
                const QByteArrayView id = records.utf8(1);
                // Looked up without a copy; kept with one the first time.
                const auto found = employeeNumbers.constFind(QByteArray::fromRawData(id.data(), id.size()));
                if (found != employeeNumbers.cend()) {
                    employee = *found;
                } else {
                    employee = int(employees.size());
                    employeeNumbers.insert(id.toByteArray(), employee);
                    employees.append(QString::fromUtf8(id));
                    inScope.push_back(visible.contains(employees.last()));
                }
                // Promotions were read through their view, scoped already.
                if (kind != Promotions && !inScope[employee])
                    continue;
            }
            const RecordKey key { byEmployee ? employee : -1, kind,
                                  records.cellType(2) == Cell::Null ? NoItem : records.int64(2) };
            Amounts &amounts = read[key];
            if (amounts.isEmpty())
                amounts.resize(period.columns);
            amounts[column] = amounts[column].value_or(Money()) + Money::fromScaled(records.int64(4));
        }
    }

    Sums sums;
    sums.reserve(read.size());
    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        const RecordKey &key = it.key();
        sums.insert({ key.employee < 0 ? QString() : employees[key.employee], key.kind,
                      key.item == NoItem ? QVariant() : QVariant(key.item) },
                    it.value());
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
    const Sums sums = readSums(book, period, false, scopeEmployees(book));
    const Dictionaries dictionaries(book);
    return buildGroups(dictionaries, sums, sums.keys(), QString(), period.columns);
}

// ---- PersonalExpenses

struct PersonalExpenses::Figures
{
    Figures(const QSqlDatabase &book, const ExpensePeriod &period)
        : employees(scopeEmployees(book))
        , dictionaries(book)
    {
        ExpensePeriod whole = period;
        whole.columns = 1;
        whole.monthsPerColumn = 0;
        sums = readSums(book, whole, true, employees);
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            keysOf[it.key().employeeId].append(it.key());
    }

    Employees employees;
    Dictionaries dictionaries;
    Sums sums;
    QHash<QString, QList<SumKey>> keysOf;
};

PersonalExpenses::PersonalExpenses(const QSqlDatabase &book, const ExpensePeriod &period)
    : m_figures(std::make_unique<Figures>(book, period))
{
}

PersonalExpenses::~PersonalExpenses() = default;

int PersonalExpenses::employeeCount() const
{
    return int(m_figures->employees.size());
}

QString PersonalExpenses::employeeId(int index) const
{
    return m_figures->employees.value(index).first;
}

QString PersonalExpenses::employeeName(int index) const
{
    return m_figures->employees.value(index).second;
}

QList<ExpenseGroup> PersonalExpenses::groups(int index) const
{
    const QString id = employeeId(index);
    return buildGroups(m_figures->dictionaries, m_figures->sums, m_figures->keysOf.value(id), id, 1);
}
