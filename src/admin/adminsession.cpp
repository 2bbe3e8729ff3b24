/*
 * Holds the options, output callbacks, guarder and data module for one zavora-admin command. login
 * resolves --book to an absolute path and gives the guarder a login callback that picks the user
 * from the command line instead of asking. Only then does it connect the data module. chooseUser
 * queries the book through m_data's connection, so it can only succeed once the book is open.
 */
#include "adminsession.h"

#include "book/errors.h"
#include "book/sqlexec.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

AdminSession::AdminSession(QMap<QString, QString> options, Print out, Print err)
    : m_options(std::move(options))
    , m_out(std::move(out))
    , m_err(std::move(err))
{
}

void AdminSession::login(const QString &password)
{
    m_bookPath = QFileInfo(option(u"book"_s)).absoluteFilePath();
    // The password is captured by value and the Guid argument is ignored. The callback always
    // returns a choice; failures surface as a thrown ZavoraError instead.
    m_guarder.setLoginWindow([this, password](const Guid &) { return std::optional(chooseUser(password)); });
    m_data.ConnectBook(m_bookPath);
}

// The user the command line names, as the login window would choose it: the
// department (the scope) is the one the user belongs to.
TZavoraGuarder::LoginChoice AdminSession::chooseUser(const QString &password)
{
    const QString user = option(u"user"_s);
    const QString department = option(u"department"_s);
    // The LEFT JOIN keeps users without a department. Ordering by department name sorts the list
    // shown when a name is ambiguous.
    QSqlQuery query = execSql(m_data.connection(),
                              u"SELECT u.UserID, u.DepartmentID, d.Name FROM ScrUsers u "
                              "LEFT JOIN Departments d ON d.DepartmentID = u.DepartmentID "
                              "WHERE u.UserName = ? ORDER BY d.Name"_s,
                              { user });
    struct Candidate
    {
        QString userId;
        QString departmentId;
        QString departmentName;
    };
    QList<Candidate> candidates;
    while (query.next()) {
        const Candidate candidate { query.value(0).toString(), query.value(1).toString(), query.value(2).toString() };
        // With --department, only the user rows whose department name matches exactly are kept.
        if (department.isEmpty() || candidate.departmentName == department)
            candidates.append(candidate);
    }
    // The query is released before any error is thrown or the choice is returned.
    query.finish();
    if (candidates.isEmpty())
        throw ZavoraError(department.isEmpty()
                              ? u"账簿中没有用户“%1”。请检查 --user。"_s.arg(user)
                              : u"部门“%1”中没有用户“%2”。请检查 --user 和 --department。"_s.arg(department, user));
    // For example, the same --user in two departments without --department fails here, naming both
    // departments.
    if (candidates.size() > 1) {
        QStringList names;
        for (const Candidate &c : std::as_const(candidates))
            names << c.departmentName;
        throw ZavoraError(u"有多个名为“%1”的用户（部门：%2），请用 --department 指定部门。"_s.arg(
            user, names.join(u"、"_s)));
    }
    const Candidate &chosen = candidates.first();
    const auto userId = Guid::fromString(chosen.userId);
    const auto departmentId = Guid::fromString(chosen.departmentId);
    // Either key failing to parse stops the login; the message treats this as a user without a
    // department, whose LEFT JOIN value is empty.
    if (!userId || !departmentId)
        throw ZavoraError(u"用户“%1”没有所属部门，无法登录。请在程序中为其指定部门。"_s.arg(user));
    // The order is department, user, name, password; the department is the one the user row
    // belongs to.
    return { *departmentId, *userId, user, password };
}
