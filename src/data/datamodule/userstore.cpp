/*
 * Serves the login and the user windows from the book's ScrUsers and Departments tables, binding
 * every value into its statement. departments() reads the units, links each to its parent, puts
 * departments before offices below each parent, and then walks depth first from the top units,
 * building each " / " path on the way down. Units that no top leads to are added afterwards.
 * addUser runs checkNewUser inside a transaction before its insert. setPassword makes sure the
 * user exists and, when asked to, checks the current password before it stores the new hash.
 */
#include "datamodule/userstore.h"

#include "book/errors.h"
#include "book/passwordhash.h"
#include "book/sqlexec.h"
#include "book/transaction.h"
#include "datamodule/zavoraguarder.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <QSet>
#include <QVariant>

namespace UserStore {

namespace {

// One Departments row as read: parent is the OfficeID when that parses as a Guid, and isOffice is
// set when Type starts with 'O'.
struct Unit
{
    Guid id;
    QString name;
    std::optional<Guid> parent;
    bool isOffice = false;
};

// Expects the columns in the order id, name, department. A key that does not parse becomes an
// empty Guid, so the row is kept rather than dropped.
QList<User> readUsers(QSqlQuery query)
{
    QList<User> users;
    while (query.next())
        users.append({Guid::fromString(query.value(0).toString()).value_or(Guid()), query.value(1).toString(),
                      Guid::fromString(query.value(2).toString()).value_or(Guid())});
    return users;
}

} // namespace

QList<Department> departments(const QSqlDatabase &book)
{
    QList<Unit> units;
    QSet<Guid> known;
    QSqlQuery query =
        execSql(book, QStringLiteral("SELECT DepartmentID, Name, OfficeID, Type FROM Departments ORDER BY rowid"));
    while (query.next()) {
        const std::optional<Guid> id = Guid::fromString(query.value(0).toString());
        // A key that does not parse is skipped, and a repeated key keeps only its first row in
        // rowid order.
        if (!id || known.contains(*id))
            continue;
        known.insert(*id);
        units.append({*id, query.value(1).toString(), Guid::fromString(query.value(2).toString()),
                      query.value(3).toString().startsWith(QLatin1Char('O'))});
    }
    query.finish();

    // Below each unit: its departments first, then its offices.
    QHash<Guid, QList<const Unit *>> children;
    QList<const Unit *> tops;
    // A unit counts as a top when its parent is missing, unknown or itself. The pointers stay
    // valid because units is not changed after this point.
    for (const Unit &unit : std::as_const(units))
        if (unit.parent && known.contains(*unit.parent) && *unit.parent != unit.id)
            children[*unit.parent].append(&unit);
        else
            tops.append(&unit);
    // stable_partition moves departments ahead of offices and keeps the table order inside each
    // group.
    for (QList<const Unit *> &list : children)
        std::stable_partition(list.begin(), list.end(), [](const Unit *unit) { return !unit->isOffice; });

    QList<Department> ordered;
    QSet<Guid> listed;
    const std::function<void(const Unit *, const QString &)> add = [&](const Unit *unit, const QString &above) {
        // listed lets each unit appear once, so a loop of parents cannot make the recursion run
        // forever.
        if (listed.contains(unit->id))
            return;
        listed.insert(unit->id);
        const QString path = above.isEmpty() ? unit->name : above + QStringLiteral(" / ") + unit->name;
        ordered.append({unit->id, unit->name, path});
        // children.value returns a copy of the list, so the recursive calls work on their own
        // copy.
        for (const Unit *child : children.value(unit->id))
            add(child, path);
    };
    for (const Unit *top : std::as_const(tops))
        add(top, QString());
    // A loop has no top: its units come last, with the path from where the loop was entered.
    for (const Unit &unit : std::as_const(units))
        add(&unit, QString());
    return ordered;
}

QList<User> usersOf(const QSqlDatabase &book, const Guid &department)
{
    return readUsers(execSql(
        book, QStringLiteral("SELECT UserID, UserName, DepartmentID FROM ScrUsers WHERE DepartmentID = ? ORDER BY rowid"),
        {department.toString()}));
}

QList<User> allUsers(const QSqlDatabase &book)
{
    return readUsers(execSql(
        book, QStringLiteral("SELECT UserID, UserName, DepartmentID FROM ScrUsers ORDER BY DepartmentID, rowid")));
}

std::optional<QString> userName(const QSqlDatabase &book, const Guid &user)
{
    const QVariant name =
        selectValue(book, QStringLiteral("SELECT UserName FROM ScrUsers WHERE UserID = ?"), {user.toString()});
    // An invalid result is taken to mean that no row matched, which is reported as no such user.
    if (!name.isValid())
        return std::nullopt;
    return name.toString();
}

void checkNewUser(const QSqlDatabase &book, const QString &name, const Guid &department)
{
    const QString trimmed = name.trimmed();
    // A name of blanks only counts as empty, and the length is measured after trimming: " abc "
    // counts as 3 characters.
    if (trimmed.isEmpty())
        throw ZavoraError(QStringLiteral("请输入用户名。"));
    if (trimmed.size() > MaxUserNameLength)
        throw ZavoraError(QStringLiteral("用户名最多 %1 个字。").arg(MaxUserNameLength));
    const QVariant taken = selectValue(
        book, QStringLiteral("SELECT 1 FROM ScrUsers WHERE DepartmentID = ? AND UserName = ?"),
        {department.toString(), trimmed});
    if (taken.isValid()) {
        // The department's name is read only to build the error message.
        const QString unit = selectValue(book, QStringLiteral("SELECT Name FROM Departments WHERE DepartmentID = ?"),
                                         {department.toString()})
                                 .toString();
        throw ZavoraError(QStringLiteral("“%1”已有名为“%2”的用户，请换一个用户名。").arg(unit, trimmed));
    }
}

Guid addUser(const QSqlDatabase &book, const QString &name, const QString &password, const Guid &department)
{
    // The check and the insert run inside one transaction, which is committed only after the
    // insert has succeeded.
    Transaction transaction(book);
    checkNewUser(book, name, department);
    const Guid id = Guid::create();
    execSql(book,
            QStringLiteral("INSERT INTO ScrUsers (UserID, UserName, Password, DepartmentID) VALUES (?, ?, ?, ?)"),
            {id.toString(), name.trimmed(), PasswordHash::make(password), department.toString()});
    transaction.commit();
    return id;
}

bool deleteUser(const QSqlDatabase &book, const Guid &user)
{
    // An unknown key deletes nothing and returns false; it does not throw.
    return execSql(book, QStringLiteral("DELETE FROM ScrUsers WHERE UserID = ?"), {user.toString()})
               .numRowsAffected()
           > 0;
}

void setPassword(const QSqlDatabase &book, const Guid &user, const QString &newPassword,
                 const std::optional<QString> &currentPassword)
{
    // Existence is checked first, so an unknown user gets "User not found" rather than a password
    // error.
    if (!userName(book, user))
        throw ZavoraError(QStringLiteral("User not found"));
    if (currentPassword && !TZavoraGuarder::CheckPassword(book, user, *currentPassword))
        throw ZavoraError(QStringLiteral("当前密码不正确，请重新输入。"));
    execSql(book, QStringLiteral("UPDATE ScrUsers SET Password = ? WHERE UserID = ?"),
            {PasswordHash::make(newPassword), user.toString()});
}

} // namespace UserStore
