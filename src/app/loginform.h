#pragma once

#include "customsaleform.h"
#include "book/guid.h"
#include "datamodule/zavoraguarder.h"

#include <QSqlDatabase>

#include <optional>

class QComboBox;
class QLineEdit;

// "登录": the department ("权力范围"), one of its own users and the password.
// The departments are listed in tree order with their path from the top, so
// that two units of one name under different offices can be told apart.
class TZvrLoginForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    TZvrLoginForm(const QSqlDatabase &book, QWidget *parent = nullptr);

    QComboBox *dblcbDepartment;
    QComboBox *dblcbUserName;
    QLineEdit *edtPassword;

    // Chooses a department (lists its own users, clears the chosen user, or
    // chooses the last user when that user is one of them).
    void selectDepartment(const Guid &department);
    // The user who logged in last time, chosen whenever the listed department has them.
    void setLastUser(const Guid &user);
    Guid departmentID() const;
    Guid userID() const;

    // Refuses "请选择用户" without a user and "密码错误，请重新输入" for a wrong password.
    void accept() override;

private:
    void fillUsers();

    QSqlDatabase m_book;
    Guid m_lastUser;
};

// Runs the login window on `book` with `bookDepartment` preselected and, when
// it is listed there, `lastUser`; the title names the book. nullopt when cancelled.
std::optional<TZavoraGuarder::LoginChoice> runLoginWindow(const QSqlDatabase &book, const Guid &bookDepartment,
                                                          const Guid &lastUser = Guid(),
                                                          const QString &bookName = QString());
