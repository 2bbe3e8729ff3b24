#pragma once

#include "customsaleform.h"
#include "book/guid.h"

#include <QSqlDatabase>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TZavoraGuarder;

// "编缉用户": a user's name, password twice and, for a new user, the
// department. Changing one's own password also asks for the current one.
class TUserEditForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    enum class Purpose { NewUser, ChangePassword, ChangeOwnPassword };

    // `user` is the user whose password changes (unused for a new user).
    TUserEditForm(const QSqlDatabase &book, Purpose purpose, const Guid &user = Guid(),
                  QWidget *parent = nullptr);

    QLineEdit *edtUserName;
    QLabel *lbCurrentPassword;
    QLineEdit *edtCurrentPassword;
    QLabel *lbPassword;
    QLineEdit *edtPassword;
    QLineEdit *edtConfirmPassword;
    QLabel *lbDepartment;
    QComboBox *dblcbDepartment;

    Guid departmentID() const;

    // Stays open with a message for: a wrong current password, a new user's
    // name that is blank, too long or taken in the department, no department,
    // and "输入的密码与确认密码不一样，请重新输入" when the two passwords differ.
    void accept() override;

private:
    QSqlDatabase m_book;
    Purpose m_purpose;
    Guid m_user;
};

// Creates a user in the user window, preset to department `department`; true when one was stored.
bool NewUser(const QSqlDatabase &book, const Guid &department);
// Sets a new password for the user `userID`; true when it was stored. `own`:
// the logged-in user's own password, which asks for the current one first.
// Throws "User not found" when the user is not in the book.
bool ChangePassword(const QSqlDatabase &book, const Guid &userID, bool own);

// "用户管理": the tree of the login's departments with their users. Only the
// built-in administrator may add and delete users and change another user's
// password; every user may change their own.
class TUsersManageForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    TUsersManageForm(const QSqlDatabase &book, const TZavoraGuarder &guarder, QWidget *parent = nullptr);

    QTreeWidget *tvUsers;
    QAction *actnAddUser;
    QAction *actnDeleteUser;
    QAction *actnChangePassword;
    QAction *actnRights;

    static bool isUserNode(const QTreeWidgetItem *node);

private:
    void buildTree(bool first);
    void updateActions();
    void addUser();
    void deleteUser();
    void changePassword();

    QSqlDatabase m_book;
    const TZavoraGuarder &m_guarder;
};
