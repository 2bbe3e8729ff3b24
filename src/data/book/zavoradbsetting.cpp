/*
 * Reads the book's own department from the "System" settings and looks up its name in Departments.
 */
#include "book/zavoradbsetting.h"

#include "book/dbinifile.h"
#include "book/errors.h"

#include "book/sqlexec.h"

#include <QVariant>

Guid TZavoraDBSetting::ReadBookDepartmentID(const QSqlDatabase &book)
{
    const TZavoraIniFile settings(book, QStringLiteral("System"));
    const QString text = settings.ReadString(QStringLiteral("Common"), QStringLiteral("DepartmentID"), QString());
    const std::optional<Guid> department = Guid::fromString(text);
    // Text that Guid::fromString rejects is reported in the message as it was read.
    if (!department)
        throw ZavoraError(QStringLiteral("'%1' 不是有效的 GUID 值").arg(text));
    return *department;
}

QString TZavoraDBSetting::ReadBookDepartmentName(const QSqlDatabase &book)
{
    // Throws as ReadBookDepartmentID does. The name comes from Departments, keyed by the GUID's
    // text.
    const Guid department = ReadBookDepartmentID(book);
    return selectValue(book, QStringLiteral("SELECT Name FROM Departments WHERE DepartmentID = ?"),
                       {department.toString()})
        .toString();
}
