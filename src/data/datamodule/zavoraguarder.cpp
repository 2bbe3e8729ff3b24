/*
 * Login takes the user, department and typed password from the login window, then CheckLogin
 * verifies that password against the ScrUsers row of the user's key; a refusal resets LoggedIn and
 * throws.
 */
#include "datamodule/zavoraguarder.h"

#include "book/passwordhash.h"

#include "book/sqlexec.h"

#include <QVariant>

void TZavoraGuarder::Login(const QSqlDatabase &book, const Guid &bookDepartment)
{
    // When already logged in, only the check runs; with no window set, LoggedIn stays false and
    // the check throws.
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
    const QVariant stored = selectValue(book, QStringLiteral("SELECT Password FROM ScrUsers WHERE UserID = ?"),
                                        {userID.toString()});
    // A key with no row gives an invalid value and refuses the login.
    return stored.isValid() && PasswordHash::verify(stored.toString(), password);
}
