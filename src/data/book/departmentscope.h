#pragma once

#include <QStringList>

struct sqlite3;

// The department scope of a login, `CurrentDepartments`, belongs to one
// connection. The book declares the table as
//     CREATE VIRTUAL TABLE CurrentDepartments USING zavora_scope
// and this module keeps its rows (one column, DepartmentID) in the memory of
// the connection it is registered on: two programs, or two connections, on one
// book each see their own scope, while views in the book read the table like
// any other ("... IN (SELECT DepartmentID FROM CurrentDepartments)").
//
// The rows accept INSERT, UPDATE and DELETE; an empty DepartmentID is refused.
// Such a statement is a write to the book and needs its write lock; replace()
// sets the rows without SQL, so a login needs no lock and works on a book that
// can only be read. The rows are not part of transactions: a rollback does not
// undo a change of scope. They vanish when the connection closes.
namespace DepartmentScope {

inline constexpr char ModuleName[] = "zavora_scope";

// Registers the module on `db`; call it once per connection, before the book's
// CurrentDepartments is first used. The rows live as long as the connection.
void registerModule(sqlite3 *db);

// Replaces the rows of the scope on `db` (registered above) by `departmentIds`,
// in that order. Returns false when the module is not registered on `db`.
bool replace(sqlite3 *db, const QStringList &departmentIds);

} // namespace DepartmentScope
