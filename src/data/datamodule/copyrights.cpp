/*
 * Checks a login before anything is copied out of the book. The administrator always passes. Any
 * other login passes only when the unit in question has a row in CurrentDepartments; otherwise a
 * ZavoraError names the user, the login's unit and the unit that was needed.
 */
#include "copyrights.h"

#include "book/errors.h"
#include "book/sqlexec.h"
#include "book/zavoradbsetting.h"
#include "zavoraguarder.h"

using namespace Qt::StringLiterals;

namespace {

// True when `unit` is in the login's scope (CurrentDepartments of the connection).
bool inScope(const QSqlDatabase &book, const Guid &unit)
{
    // Any matching row in CurrentDepartments counts as in scope.
    return selectValue(book, u"SELECT count(*) FROM CurrentDepartments WHERE DepartmentID = ?"_s, { unit.toString() })
               .toInt()
        > 0;
}

QString unitName(const QSqlDatabase &book, const Guid &unit)
{
    const QString name
        = selectValue(book, u"SELECT Name FROM Departments WHERE DepartmentID = ?"_s, { unit.toString() }).toString();
    // A unit without a name is shown in messages by its GUID text.
    return name.isEmpty() ? unit.toString() : name;
}

} // namespace

namespace CopyRights {

void requireWholeBook(const QSqlDatabase &book, const TZavoraGuarder &login)
{
    if (login.isAdministrator())
        return;
    // The administrator test comes first, so only other logins need a readable DepartmentID
    // setting. A bad one throws here, before scope is checked.
    const Guid own = TZavoraDBSetting::ReadBookDepartmentID(book);
    if (inScope(book, own))
        return;
    throw ZavoraError(u"用户“%1”的权力范围是“%2”，不能复制整个账簿（备份、创建副本）：整个账簿含有所有部门的记录和所有用户的密码。"
                      "请由管理员或“%3”的用户来做。"_s.arg(login.UserName, unitName(book, login.DepartmentID),
                                                     unitName(book, own)));
}

void requireUnit(const QSqlDatabase &book, const TZavoraGuarder &login, const Guid &unit)
{
    // An office database needs the target unit in scope, not the book's own unit.
    if (login.isAdministrator() || inScope(book, unit))
        return;
    throw ZavoraError(u"用户“%1”的权力范围“%2”不包括“%3”，不能为它创建办事处数据库。"_s.arg(
        login.UserName, unitName(book, login.DepartmentID), unitName(book, unit)));
}

} // namespace CopyRights
