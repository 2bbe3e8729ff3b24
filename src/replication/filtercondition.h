#pragma once

#include "replication.h"

#include <QString>

namespace Replication {

class Catalogue;

// A stored replica filter read as a small language and written out again by the
// program, so that the SQL a sync runs is always SQL this program built:
//
//   condition  := term (OR term)*          term := factor (AND factor)*
//   factor     := NOT factor | ( condition ) | predicate
//   predicate  := operand compare operand | operand IS [NOT] NULL
//               | operand [NOT] IN list | operand [NOT] LIKE operand
//               | operand [NOT] BETWEEN operand AND operand
//   list       := <CurrentDepartments> | ( value, … ) | ( SELECT column FROM table )
//   operand    := column of the table | value | function ( operand, … )
//   value      := 'text' | number | NULL | TRUE | FALSE | {guid {…}}
//
// compare is one of = == <> != < <= > >=; the functions are lower, upper, length,
// trim, substr, abs, ifnull, coalesce. ( SELECT column FROM table ) names the rows of
// another replicated table (a type 2 filter's master), nothing more: no WHERE, no
// other sub-query. The marker <CurrentDepartments> (any case) becomes the bound list
// (SELECT value FROM json_each(:departments)).
//
// Throws ReplicationError "表 … 的复制筛选条件无效：…" for anything else.
QString filterSql(const Catalogue &catalogue, const Filter &filter);

} // namespace Replication
