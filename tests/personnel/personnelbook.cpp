/*
 * Builds a small personnel book for tests and gives SQL helpers over it. The constructor makes a
 * fresh book in a temporary program folder. It seeds offices, departments, employees and an empty
 * administrator password over a separate "prepare" connection, and closes that connection. It then
 * opens the book through TZavoraData, whose login window always answers with the administrator
 * under root. exec, scalar, column and count all run on db(), so they see the same connection the
 * forms use. The destructor tears things down in reverse order: data, then guarder, then folder.
 */
#include "personnelbook.h"

#include "book/bookconnection.h"
#include "book/passwordhash.h"
#include "book/sqlexec.h"
#include "book/zavoradbsetting.h"

using namespace Qt::StringLiterals;

namespace {
// Parses a braced GUID literal and takes the parsed value as is, so only fixed literals in that
// form are passed here.
Guid key(const char *text)
{
    return *Guid::fromString(QString::fromLatin1(text));
}
} // namespace

// The root is the head office from the database settings, so the seeded offices and departments
// hang under the book's own head office.
const Guid PersonnelBook::root = TZavoraDBSetting::HeadOfficeID;
const Guid PersonnelBook::officeA = key("{00000000-0000-0000-0000-00000000000A}");
const Guid PersonnelBook::officeAA = key("{00000000-0000-0000-0000-0000000000AA}");
const Guid PersonnelBook::departmentA1 = key("{00000000-0000-0000-0000-0000000000A1}");
const Guid PersonnelBook::departmentA2 = key("{00000000-0000-0000-0000-0000000000A2}");
const Guid PersonnelBook::departmentAA1 = key("{00000000-0000-0000-0000-000000000AA1}");
const Guid PersonnelBook::departmentB = key("{00000000-0000-0000-0000-00000000000B}");
const Guid PersonnelBook::zhangSan = key("{00000000-0000-0000-0000-000000000E01}");
const Guid PersonnelBook::liSi = key("{00000000-0000-0000-0000-000000000E02}");
const Guid PersonnelBook::wangWu = key("{00000000-0000-0000-0000-000000000E03}");
const Guid PersonnelBook::zhaoLiu = key("{00000000-0000-0000-0000-000000000E04}");

PersonnelBook::PersonnelBook()
    : m_folder(std::make_unique<TempProgramFolder>())
{
    const QString path = m_folder->makeBook(u"personnel"_s);
    {
        // The seed rows go in over their own named connection before the data module opens the
        // book. The inner braces drop this handle before BookConnection::close closes the named
        // connection.
        QSqlDatabase book = BookConnection::open(path, u"prepare"_s);
        const auto run = [&](const QString &sql, const QVariantList &values) { execSql(book, sql, values); };
        // Placeholders come in pairs of unit id then parent OfficeID, in row order. For example
        // 部门AA1 gets officeAA and 部门B gets root. Type 'O' marks an office and 'D' a department.
        run(u"INSERT INTO Departments (DepartmentID, Name, Type, OfficeID) VALUES "
            "(?, '办事处A', 'O', ?), (?, '办事处AA', 'O', ?), (?, '部门A1', 'D', ?), (?, '部门A2', 'D', ?), "
            "(?, '部门AA1', 'D', ?), (?, '部门B', 'D', ?)"_s,
            {officeA.toString(), root.toString(), officeAA.toString(), officeA.toString(), departmentA1.toString(),
             officeA.toString(), departmentA2.toString(), officeA.toString(), departmentAA1.toString(),
             officeAA.toString(), departmentB.toString(), root.toString()});
        // Only the two non-root offices get an Offices row; the root is not inserted here.
        run(u"INSERT INTO Offices (OfficeID, Name) VALUES (?, '办事处A'), (?, '办事处AA')"_s,
            {officeA.toString(), officeAA.toString()});
        // Each employee takes the smallest PositionID in SPositions, except 李四, who has a NULL
        // position and birth date. 王五 is stored with Active 0.
        run(u"INSERT INTO Employees (EmployeeID, Name, SexID, BirthDate, JoinDate, PositionID, DepartmentID, Active) VALUES "
            "(?, '张三', 1, '1980-05-01', '2020-01-02', (SELECT MIN(PositionID) FROM SPositions), ?, 1), "
            "(?, '李四', 1, NULL, '2021-03-04', NULL, ?, 1), "
            "(?, '王五', 1, '1975-02-03', '2019-06-07', (SELECT MIN(PositionID) FROM SPositions), ?, 0), "
            "(?, '赵六', 2, '1990-12-31', '2022-08-09', (SELECT MIN(PositionID) FROM SPositions), ?, 1)"_s,
            {zhangSan.toString(), departmentA1.toString(), liSi.toString(), departmentA1.toString(),
             wangWu.toString(), departmentA1.toString(), zhaoLiu.toString(), departmentB.toString()});
        // Stores the hash of an empty password for the administrator, matching the empty password
        // the login window below returns.
        run(u"UPDATE ScrUsers SET Password = ? WHERE UserID = ?"_s,
            {PasswordHash::make(QString()), TZavoraGuarder::AdministratorID.toString()});
    }
    BookConnection::close(u"prepare"_s);

    // The guarder is built before the data module because TZavoraData takes it by reference.
    m_guarder = std::make_unique<TZavoraGuarder>();
    // Ignores the department it is offered and always logs in to root as the administrator with an
    // empty password.
    m_guarder->setLoginWindow([](const Guid &) {
        return std::optional(
            TZavoraGuarder::LoginChoice{root, TZavoraGuarder::AdministratorID, u"管理员"_s, QString()});
    });
    m_data = std::make_unique<TZavoraData>(*m_guarder);
    m_data->ConnectBook(path);
}

// Reset order matters: data first, since it holds a reference to the guarder, and the folder last,
// since the book file lives in it.
PersonnelBook::~PersonnelBook()
{
    m_data.reset();
    m_guarder.reset();
    m_folder.reset();
}

void PersonnelBook::exec(const QString &sql, const QVariantList &values) const
{
    execSql(db(), sql, values);
}

QVariant PersonnelBook::scalar(const QString &sql, const QVariantList &values) const
{
    return selectValue(db(), sql, values);
}

// Collects column 0 of every row as a string; a query with no rows gives an empty list.
QStringList PersonnelBook::column(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query = execSql(db(), sql, values);
    QStringList result;
    while (query.next())
        result << query.value(0).toString();
    return result;
}

// The table and where texts are pasted into the SQL; only values are bound. For example,
// count("Departments", "Name = ?", {n}) runs "SELECT COUNT(*) FROM Departments WHERE Name = ?". An
// empty where drops the WHERE clause.
int PersonnelBook::count(const QString &table, const QString &where, const QVariantList &values) const
{
    return scalar(u"SELECT COUNT(*) FROM "_s + table + (where.isEmpty() ? QString() : u" WHERE "_s + where), values)
        .toInt();
}
