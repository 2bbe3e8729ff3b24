#pragma once

#include "customsaleform.h"
#include "book/guid.h"
#include "datamodule/zavoraguarder.h"

#include <QSqlDatabase>

#include <optional>

class QComboBox;
class QLineEdit;

// "登录": the department ("权力范围"), one of its own users and the password.
class TZvrLoginForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    TZvrLoginForm(const QSqlDatabase &book, QWidget *parent = nullptr);

    QComboBox *dblcbDepartment;
    QComboBox *dblcbUserName;
    QLineEdit *edtPassword;

    // Chooses a department (lists its own users, clears the chosen user).
    void selectDepartment(const Guid &department);
    Guid departmentID() const;
    Guid userID() const;

    // Refuses "请选择用户" without a user and "密码错误，请重新输入" for a wrong password.
    void accept() override;

private:
    void fillUsers();

    QSqlDatabase m_book;
};

// Runs the login window on `book` with `bookDepartment` preselected; nullopt when cancelled.
std::optional<TZavoraGuarder::LoginChoice> runLoginWindow(const QSqlDatabase &book,
                                                          const Guid &bookDepartment);
