#pragma once

#include "book/guid.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class TZavoraData;

// The organisation's units (offices "O" and departments "D" in Departments)
// as the personnel windows change them: where a new unit goes, which parents
// an office may take, and whether a unit may be deleted.
namespace Organization {

// A key as a row source or a query hands it over (a Guid or its text); a null Guid for anything else.
Guid guidOf(const QVariant &value);

// "O", "D", or an empty text when there is no such unit.
QString unitType(const QSqlDatabase &book, const Guid &unit);
QString unitName(const QSqlDatabase &book, const Guid &unit);
// The unit above `unit` (its OfficeID); a null Guid at the top.
Guid parentOf(const QSqlDatabase &book, const Guid &unit);

// Where a new unit goes when `selected` is the chosen node: under an office
// (or the root) itself, under a department's own office, since nothing hangs
// below a department in the tree.
Guid parentForNewUnit(const QSqlDatabase &book, const Guid &selected);

// Refuses (ZavoraError) `parent` as the unit above `unit` when it is `unit`
// itself or lies below it: the unit and its subtree would leave the tree and
// the login's scope walk would circle.
void checkParent(const QSqlDatabase &book, const Guid &unit, const Guid &parent);

// The title of the first table with rows that belong to `unit` (units below
// it, employees, postings, customers, trainings, activity, users); empty when none.
QString referencingTitle(const QSqlDatabase &book, const Guid &unit);

// Deletes the unit and its office data in one transaction. Refuses with
// "由于在 %s 中包含了相关记录，不能删除该记录。" while anything belongs to it.
// Re-reads the data module's unit lists that are open.
void deleteUnit(TZavoraData &data, const Guid &unit);

// Re-reads the data module's lists of units that are open (the lookups of
// every "部门/办事处" field), after a unit was added, renamed, moved or deleted.
void refreshUnitLists(TZavoraData &data);

// Adds a new unit to the login's scope, so that records may be kept under it at once.
void addToScope(const QSqlDatabase &book, const Guid &unit);

} // namespace Organization
