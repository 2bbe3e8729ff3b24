#pragma once

#include "book/guid.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The users of a book (ScrUsers) and the organisation as the login and the
// user windows list it. Values are bound; errors are thrown with the message
// the user reads.
namespace UserStore {

// The longest user name the book holds (ScrUsers.UserName).
inline constexpr int MaxUserNameLength = 10;

struct Department
{
    Guid id;
    QString name;
    // The names from the top of the organisation down to this unit, joined by
    // " / ", so that two units of one name under different offices differ.
    QString path;
};

// Every unit of the book, each after the unit above it: depth first from the
// top, below each unit first its departments, then its offices, each group in
// the order of the table. Units whose chain upwards never reaches a top (a
// loop) follow at the end, each once.
QList<Department> departments(const QSqlDatabase &book);

struct User
{
    Guid id;
    QString name;
    Guid departmentID;
};

// The users of exactly `department`, in the order of the table.
QList<User> usersOf(const QSqlDatabase &book, const Guid &department);
// Every user, grouped by department (ordered by DepartmentID), each group in the order of the table.
QList<User> allUsers(const QSqlDatabase &book);
// The user's name; nullopt when there is no such user.
std::optional<QString> userName(const QSqlDatabase &book, const Guid &user);

// Throws ZavoraError unless `name` (leading and trailing blanks aside) can be
// a new user of `department`: not empty, not longer than MaxUserNameLength,
// and no other user of that department has it (the login lists users by name).
void checkNewUser(const QSqlDatabase &book, const QString &name, const Guid &department);
// Checks as above and stores the user under the trimmed name with the
// password hashed. Returns the new user's key.
Guid addUser(const QSqlDatabase &book, const QString &name, const QString &password, const Guid &department);
// Deletes the user; false when there was none.
bool deleteUser(const QSqlDatabase &book, const Guid &user);

// Stores a new password for the user. When `currentPassword` is given it must
// be the user's password now, or ZavoraError "当前密码不正确，请重新输入。" is
// thrown. Throws ZavoraError "User not found" when there is no such user.
void setPassword(const QSqlDatabase &book, const Guid &user, const QString &newPassword,
                 const std::optional<QString> &currentPassword = std::nullopt);

} // namespace UserStore
