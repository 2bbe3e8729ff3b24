#pragma once

#include "book/errors.h"
#include "book/guid.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// The login failed: the window was cancelled or the final check refused.
class ELoginError : public ZavoraError
{
public:
    using ZavoraError::ZavoraError;
};

// The login state: who is logged in, and under which department (the scope
// root, "权力范围"). One instance lives for the whole run of the program.
// The window that asks for the user is supplied by the window layer.
class TZavoraGuarder
{
public:
    // What the login window returns when confirmed.
    struct LoginChoice
    {
        Guid departmentID;
        Guid userID;
        QString userName;
        QString password;
    };
    // Shows the login window for the open book, preselecting the book's own
    // department; nullopt when the user cancels.
    using LoginWindow = std::function<std::optional<LoginChoice>(const Guid &bookDepartment)>;

    static inline const Guid AdministratorID =
        *Guid::fromString(u"{7A3F0B2E-6D4C-4E98-B5A1-0C2F3E4D5B6C}");

    Guid UserID;
    QString UserName;
    Guid DepartmentID;
    bool LoggedIn = false;

    void setLoginWindow(LoginWindow window) { m_loginWindow = std::move(window); }

    // Runs the login window unless already logged in, then the final check.
    // Throws ELoginError "用户注册失败" when cancelled or refused.
    void Login(const QSqlDatabase &book, const Guid &bookDepartment);
    // Clears LoggedIn and UserName; UserID and DepartmentID keep their values.
    void Logout();
    // Throws ELoginError "用户注册失败" unless the logged-in user's password is right.
    void CheckLogin(const QSqlDatabase &book);
    // True when `password` is the stored password of the user `userID` (by key,
    // so two users of one name each log in with their own password only).
    static bool CheckPassword(const QSqlDatabase &book, const Guid &userID, const QString &password);

    bool isAdministrator() const { return UserID == AdministratorID; }

private:
    LoginWindow m_loginWindow;
    // The typed password, kept only from the window to the final check.
    QString m_password;
};
