/*
 * Logs a user in through a login-window callback and checks the chosen user's password against the
 * one stored in ScrUsers. Login fills the user fields only when not yet logged in and the window
 * returns a choice; it then always calls CheckLogin, which verifies the password, clears the held
 * copy and throws ELoginError on failure.
 */
#include "zavoraguarder.h"

#include "passwordhash.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

void TZavoraGuarder::Login(const QSqlDatabase &book, const Guid &bookDepartment)
{
    if (!LoggedIn && m_loginWindow) {
        if (const std::optional<LoginChoice> choice = m_loginWindow(bookDepartment)) {
            DepartmentID = choice->departmentID;
            UserID = choice->userID;
            UserName = choice->userName;
            m_password = choice->password;
            LoggedIn = true;
        }
    }
    CheckLogin(book);
}

void TZavoraGuarder::Logout()
{
    LoggedIn = false;
    UserName.clear();
    m_password.clear();
}

void TZavoraGuarder::CheckLogin(const QSqlDatabase &book)
{
    // The password is cleared whatever the outcome, so it is not held past the check.
    const bool valid = LoggedIn && !UserName.isEmpty() && CheckPassword(book, UserID, m_password);
    m_password.clear();
    if (!valid) {
        LoggedIn = false;
        throw ELoginError(QStringLiteral("用户注册失败"));
    }
}

bool TZavoraGuarder::CheckPassword(const QSqlDatabase &book, const Guid &userID,
                                   const QString &password)
{
    QSqlQuery query(book);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT Password FROM ScrUsers WHERE UserID = ?"));
    query.addBindValue(userID.toString());
    if (!query.exec())
        throw DatabaseError(query.lastError().text());
    // When no row has that user ID, the password counts as wrong rather than raising an error.
    if (!query.next())
        return false;
    const QString stored = query.value(0).toString();
    query.finish();
    return PasswordHash::verify(stored, password);
}
