/*
 * Offices and departments form one tree in Departments, linked through OfficeID. Each lookup reads
 * one column of one unit by key, and parentOf chains these to walk upward for cycle checks and for
 * placing new units. A delete first scans a fixed list of tables for rows keyed to the unit and
 * only then removes it, inside one transaction, before re-reading the open unit lists.
 */
#include "organization.h"

#include "book/errors.h"
#include "book/sqlexec.h"
#include "book/transaction.h"
#include "datamodule/zavoradata.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace Organization {

namespace {

QVariant unitColumn(const QSqlDatabase &book, const QString &column, const Guid &unit)
{
    // Only the key is bound; the column name is joined into the statement text, so it comes from
    // the fixed names in this file.
    return selectValue(book, u"SELECT "_s + column + u" FROM Departments WHERE DepartmentID = ?"_s,
                       {unit.toString()});
}

// Where rows that belong to a unit are kept: the table and its column holding the unit's key.
struct Holder
{
    const char *table;
    const char *column;
};

// referencingTitle scans these in order, so the first table with a match names the refusal; the
// Departments entry catches units placed under this one.
constexpr Holder holders[] = {
    {"Departments", "OfficeID"},     {"Employees", "DepartmentID"},     {"EmployeeChanges", "DepartmentID"},
    {"Hospitals", "DepartmentID"},   {"Linkmans", "DepartmentID"},      {"Trains", "DepartmentID"},
    {"Ploies", "DepartmentID"},      {"ProductSales", "DepartmentID"},  {"BusinessSales", "DepartmentID"},
    {"ScrUsers", "DepartmentID"},
};

} // namespace

Guid guidOf(const QVariant &value)
{
    // A Guid held directly is taken as is; anything else goes through its text, and text that does
    // not parse gives a null Guid.
    if (value.metaType() == QMetaType::fromType<Guid>())
        return value.value<Guid>();
    return Guid::fromString(value.toString()).value_or(Guid());
}

QString unitType(const QSqlDatabase &book, const Guid &unit)
{
    return unitColumn(book, u"Type"_s, unit).toString().left(1).toUpper();
}

QString unitName(const QSqlDatabase &book, const Guid &unit)
{
    return unitColumn(book, u"Name"_s, unit).toString();
}

Guid parentOf(const QSqlDatabase &book, const Guid &unit)
{
    return guidOf(unitColumn(book, u"OfficeID"_s, unit));
}

Guid parentForNewUnit(const QSqlDatabase &book, const Guid &selected)
{
    // Example: with department D under office O selected, the new unit goes under O; with O itself
    // selected, it also goes under O.
    if (unitType(book, selected) == u"D"_s)
        return parentOf(book, selected);
    return selected;
}

void checkParent(const QSqlDatabase &book, const Guid &unit, const Guid &parent)
{
    // Walk up from the parent; meeting the unit means the parent is inside its subtree.
    QSet<Guid> seen;
    // The seen set stops the walk if stored parents already loop, and a null key ends it at the
    // top.
    for (Guid current = parent; !current.toUuid().isNull() && !seen.contains(current);
         current = parentOf(book, current)) {
        if (current == unit)
            throw ZavoraError(u"不能把机构放到它自己或它下属的机构之下，请选择其他上级机构。"_s);
        seen.insert(current);
    }
}

QString referencingTitle(const QSqlDatabase &book, const Guid &unit)
{
    for (const Holder &holder : holders) {
        const QString table = QString::fromLatin1(holder.table);
        const QVariant found = selectValue(
            book, u"SELECT 1 FROM "_s + table + u" WHERE "_s + QString::fromLatin1(holder.column) + u" = ? LIMIT 1"_s,
            {unit.toString()});
        if (!found.isValid())
            continue;
        // The table's USysTables description names it in the message, or the raw table name when
        // none is stored.
        const QString title = selectValue(book, u"SELECT Description FROM USysTables WHERE Name = ?"_s, {table}).toString();
        return title.isEmpty() ? table : title;
    }
    return {};
}

void deleteUnit(TZavoraData &data, const Guid &unit)
{
    const QSqlDatabase book = data.connection();
    // The reference check and both deletes share one transaction; a throw skips the commit.
    Transaction transaction(book);
    const QString holder = referencingTitle(book, unit);
    if (!holder.isEmpty())
        throw ZavoraError(u"由于在 %1 中包含了相关记录，不能删除该记录。"_s.arg(holder));
    execSql(book, u"DELETE FROM Offices WHERE OfficeID = ?"_s, {unit.toString()});
    execSql(book, u"DELETE FROM Departments WHERE DepartmentID = ?"_s, {unit.toString()});
    transaction.commit();
    refreshUnitLists(data);
}

void refreshUnitLists(TZavoraData &data)
{
    // Lists not in Browse state are skipped, so no re-read happens in the middle of an edit.
    for (RowSource *list : {&data.adsDepartments, &data.adsSDepartments, &data.adsOffices})
        if (list->isOpen() && list->state() == RowSourceState::Browse)
            list->refresh();
}

void addToScope(const QSqlDatabase &book, const Guid &unit)
{
    execSql(book, u"INSERT INTO CurrentDepartments VALUES (?)"_s, {unit.toString()});
}

} // namespace Organization
