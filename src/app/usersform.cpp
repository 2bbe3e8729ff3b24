/*
 * Holds two dialogs. TUserEditForm edits one user and TUsersManageForm lists users under their
 * departments. The free functions NewUser and ChangePassword show the edit form modally and write
 * through UserStore only after it is accepted, so a cancelled form stores nothing.
 * TUserEditForm::accept runs the checks and throws ZavoraError on the first failure. The manage
 * form rebuilds its tree after each stored change and works out which commands are on from the
 * current node and the guarder's login.
 */
#include "usersform.h"

#include "departmenttree.h"
#include "book/errors.h"
#include "formhelpers.h"
#include "book/passwordhash.h"
#include "treeimages.h"
#include "datamodule/userstore.h"
#include "datamodule/zavoraguarder.h"
#include "guarded.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVariant>

namespace {

// Tree image index for user nodes. isUserNode treats any index above 2 as a user, so the two
// values must stay in step.
constexpr int userImage = 3;

// Builds a push button that mirrors a QAction. A click triggers the action, and each later change
// to the action copies its enabled and visible state onto the button.
QPushButton *actionButton(QAction *action, QWidget *parent)
{
    auto *button = new QPushButton(action->text(), parent);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button, [button, action] {
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
    });
    // Only the enabled state is copied at creation. Visibility follows the action only from its
    // first changed signal.
    button->setEnabled(action->isEnabled());
    return button;
}

} // namespace

TUserEditForm::TUserEditForm(const QSqlDatabase &book, Purpose purpose, const Guid &user, QWidget *parent)
    : TCustomSaleForm(parent)
    , edtUserName(new QLineEdit(this))
    , lbCurrentPassword(new QLabel(QStringLiteral("当前密码(&O):"), this))
    , edtCurrentPassword(new QLineEdit(this))
    , lbPassword(new QLabel(this))
    , edtPassword(new QLineEdit(this))
    , edtConfirmPassword(new QLineEdit(this))
    , lbDepartment(new QLabel(QStringLiteral("权力范围(&S):"), this))
    , dblcbDepartment(new QComboBox(this))
    , m_book(book)
    , m_purpose(purpose)
    , m_user(user)
{
    setWindowTitle(QStringLiteral("编缉用户"));
    edtUserName->setMaxLength(UserStore::MaxUserNameLength);
    // The three password edits share password echo and the same length limit as PasswordHash, so a
    // longer password cannot even be typed.
    for (QLineEdit *edit : {edtCurrentPassword, edtPassword, edtConfirmPassword}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(PasswordHash::MaxPasswordLength);
    }
    auto *nameLabel = new QLabel(QStringLiteral("用户名(&U):"), this);
    nameLabel->setBuddy(edtUserName);
    lbCurrentPassword->setBuddy(edtCurrentPassword);
    lbPassword->setBuddy(edtPassword);
    auto *confirmLabel = new QLabel(QStringLiteral("确认密码(C):"), this);
    confirmLabel->setBuddy(edtConfirmPassword);
    lbDepartment->setBuddy(dblcbDepartment);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    // accept throws on bad input. Per the header, the form then stays open with a message instead
    // of closing.
    connect(buttons, &QDialogButtonBox::accepted, this, guarded([this] { accept(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(edtUserName, 0, 1);
    grid->addWidget(lbCurrentPassword, 1, 0);
    grid->addWidget(edtCurrentPassword, 1, 1);
    grid->addWidget(lbPassword, 2, 0);
    grid->addWidget(edtPassword, 2, 1);
    grid->addWidget(confirmLabel, 3, 0);
    grid->addWidget(edtConfirmPassword, 3, 1);
    grid->addWidget(lbDepartment, 4, 0);
    grid->addWidget(dblcbDepartment, 4, 1);
    grid->addWidget(buttons, 5, 0, 1, 2);

    // The current-password row appears only when users change their own password.
    const bool own = purpose == Purpose::ChangeOwnPassword;
    lbCurrentPassword->setVisible(own);
    edtCurrentPassword->setVisible(own);
    if (purpose == Purpose::NewUser) {
        lbPassword->setText(QStringLiteral("密码(&P):"));
        edtUserName->setText(QStringLiteral("新用户"));
        // Each item keeps the department id as text; departmentID parses it back.
        for (const UserStore::Department &unit : UserStore::departments(book))
            dblcbDepartment->addItem(unit.path, unit.id.toString());
        setFixedSize(360, 230);
    } else {
        setWindowTitle(QStringLiteral("更改密码"));
        lbPassword->setText(QStringLiteral("新密码(&P):"));
        edtUserName->setReadOnly(true);
        // The read-only name is painted with the button colour as its base, so it looks unlike an
        // editable field.
        edtUserName->setBackgroundRole(QPalette::Button);
        QPalette face = edtUserName->palette();
        face.setColor(QPalette::Base, face.color(QPalette::Button));
        edtUserName->setPalette(face);
        lbDepartment->hide();
        dblcbDepartment->hide();
        // Example: changing one's own password shows the extra row, so the form is 320×230; an
        // administrator changing another user's password gets 320×200.
        setFixedSize(320, own ? 230 : 200);
        (own ? edtCurrentPassword : edtPassword)->setFocus();
    }
}

Guid TUserEditForm::departmentID() const
{
    // Falls back to a default Guid when the selected item's data does not parse as a GUID.
    return Guid::fromString(dblcbDepartment->currentData().toString()).value_or(Guid());
}

// The checks run in this order and the first failure throws, leaving the dialog open.
// TCustomSaleForm::accept is reached only when all of them pass.
void TUserEditForm::accept()
{
    if (m_purpose == Purpose::NewUser) {
        if (dblcbDepartment->currentIndex() < 0)
            throw ZavoraError(QStringLiteral("请选择用户的权力范围。"));
        // This runs only for a new user. Per the header it rejects a blank or too long name, or
        // one already taken in the chosen department.
        UserStore::checkNewUser(m_book, edtUserName->text(), departmentID());
    }
    // Only the own-password purpose asks for the current password. An administrator changing
    // another user's password skips this check.
    if (m_purpose == Purpose::ChangeOwnPassword
        && !TZavoraGuarder::CheckPassword(m_book, m_user, edtCurrentPassword->text()))
        throw ZavoraError(QStringLiteral("当前密码不正确，请重新输入。"));
    if (edtPassword->text() != edtConfirmPassword->text())
        throw ZavoraError(QStringLiteral("输入的密码与确认密码不一样，请重新输入"));
    TCustomSaleForm::accept();
}

bool NewUser(const QSqlDatabase &book, const Guid &department)
{
    TUserEditForm form(book, TUserEditForm::Purpose::NewUser);
    // findData gives -1 when the department is not in the list, which leaves nothing selected;
    // accept then throws "请选择用户的权力范围。".
    form.dblcbDepartment->setCurrentIndex(form.dblcbDepartment->findData(department.toString()));
    if (!ShowModalForm(&form))
        return false;
    // The user is stored only after the dialog was accepted, using the texts still held by the
    // closed form.
    UserStore::addUser(book, form.edtUserName->text(), form.edtPassword->text(), form.departmentID());
    return true;
}

bool ChangePassword(const QSqlDatabase &book, const Guid &userID, bool own)
{
    // The name is looked up before any window opens, so an unknown user throws without showing the
    // form.
    const std::optional<QString> name = UserStore::userName(book, userID);
    if (!name)
        throw ZavoraError(QStringLiteral("User not found"));
    TUserEditForm form(book, own ? TUserEditForm::Purpose::ChangeOwnPassword : TUserEditForm::Purpose::ChangePassword,
                       userID);
    form.edtUserName->setText(*name);
    if (!ShowModalForm(&form))
        return false;
    // For one's own password, the current password goes to UserStore too. Otherwise std::nullopt
    // is passed.
    UserStore::setPassword(book, userID, form.edtPassword->text(),
                           own ? std::optional(form.edtCurrentPassword->text()) : std::nullopt);
    return true;
}

TUsersManageForm::TUsersManageForm(const QSqlDatabase &book, const TZavoraGuarder &guarder,
                                   QWidget *parent)
    : TCustomSaleForm(parent)
    , tvUsers(new QTreeWidget(this))
    , actnAddUser(new QAction(QStringLiteral("新用户(&A)..."), this))
    , actnDeleteUser(new QAction(QStringLiteral("删除(&D)..."), this))
    , actnChangePassword(new QAction(QStringLiteral("更改密码(&P)..."), this))
    , actnRights(new QAction(QStringLiteral("权限(&R)..."), this))
    , m_book(book)
    , m_guarder(guarder)
{
    setWindowTitle(QStringLiteral("用户管理"));
    tvUsers->setHeaderHidden(true);
    tvUsers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvUsers->setItemsExpandable(false);
    tvUsers->setRootIsDecorated(false);
    // The tree never collapses.
    connect(tvUsers, &QTreeWidget::itemCollapsed, tvUsers, [](QTreeWidgetItem *node) { node->setExpanded(true); });

    auto *buttons = new QVBoxLayout;
    // Each button tracks its action's enabled state, so updateActions only has to set the actions.
    for (QAction *action : {actnAddUser, actnDeleteUser, actnChangePassword, actnRights})
        buttons->addWidget(actionButton(action, this));
    buttons->addStretch();
    auto *close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(tvUsers, 1);
    layout->addLayout(buttons);
    setFixedSize(440, 340);

    connect(actnAddUser, &QAction::triggered, this, guarded([this] { addUser(); }));
    connect(actnDeleteUser, &QAction::triggered, this, guarded([this] { deleteUser(); }));
    connect(actnChangePassword, &QAction::triggered, this, guarded([this] { changePassword(); }));
    connect(tvUsers, &QTreeWidget::currentItemChanged, this, &TUsersManageForm::updateActions);
    // The first build selects the top node, which also sets the actions' initial state.
    buildTree(true);
}

bool TUsersManageForm::isUserNode(const QTreeWidgetItem *node)
{
    // A null node gives false, so callers can pass currentItem() directly.
    return node && imageIndex(node) > 2;
}

// The login's department tree, each department's users above its sub-units.
void TUsersManageForm::buildTree(bool first)
{
    // Painting stays off while the whole tree is rebuilt, then comes back on before the actions
    // are updated.
    tvUsers->setUpdatesEnabled(false);
    RebuildDepartmentTree(tvUsers, m_book, m_guarder.DepartmentID);
    for (const UserStore::User &user : UserStore::allUsers(m_book)) {
        // A user whose department is not in the rebuilt tree is left out.
        QTreeWidgetItem *parent = findDepartmentNode(tvUsers, user.departmentID);
        if (!parent)
            continue;
        auto *node = new QTreeWidgetItem;
        node->setText(0, user.name);
        node->setIcon(0, treeImage(userImage));
        // The user's id goes in the same role as department ids, so departmentKey on a user node
        // gives the user id.
        node->setData(0, DepartmentKeyRole, user.id.toString());
        node->setData(0, ImageIndexRole, userImage);
        // Inserting at position 0 puts users above the department's sub-units, but in reverse of
        // the order allUsers returns them.
        parent->insertChild(0, node);
    }
    tvUsers->expandAll();
    // Only the first build picks a current item; later rebuilds just scroll back to the top.
    if (first && tvUsers->topLevelItemCount() > 0)
        tvUsers->setCurrentItem(tvUsers->topLevelItem(0));
    else if (tvUsers->topLevelItemCount() > 0)
        tvUsers->scrollToItem(tvUsers->topLevelItem(0));
    tvUsers->setUpdatesEnabled(true);
    updateActions();
}

void TUsersManageForm::updateActions()
{
    const QTreeWidgetItem *node = tvUsers->currentItem();
    const bool administrator = m_guarder.isAdministrator();
    const bool userNode = isUserNode(node);
    // Any node at all allows adding, because a user node stands for its department (see addUser).
    actnAddUser->setEnabled(administrator && node);
    actnDeleteUser->setEnabled(administrator && userNode);
    // A non-administrator may change only the password of the user node matching their own login.
    actnChangePassword->setEnabled(userNode && (administrator || departmentKey(node) == m_guarder.UserID));
    // The rights command stays disabled.
    actnRights->setEnabled(false);
}

void TUsersManageForm::addUser()
{
    const QTreeWidgetItem *node = tvUsers->currentItem();
    // Checks the same conditions as updateActions, because the action could still fire while
    // disabled.
    if (!node || !m_guarder.isAdministrator())
        return;
    // With a user selected, the new user goes into that user's department.
    const QTreeWidgetItem *unit = isUserNode(node) ? node->parent() : node;
    if (NewUser(m_book, departmentKey(unit)))
        buildTree(false);
}

void TUsersManageForm::deleteUser()
{
    const QTreeWidgetItem *node = tvUsers->currentItem();
    if (!isUserNode(node) || !m_guarder.isAdministrator())
        return;
    const Guid user = departmentKey(node);
    // The built-in administrator id is refused before any confirmation is asked.
    if (user == TZavoraGuarder::AdministratorID)
        throw ZavoraError(QStringLiteral("管理员是系统内置用户，不能删除"));
    if (!Confirm(QStringLiteral("确实要删除用户 ") + node->text(0) + QStringLiteral(" 吗？")))
        return;
    // False means no row was removed, which is reported as the user not being found.
    if (!UserStore::deleteUser(m_book, user))
        throw ZavoraError(QStringLiteral("User not found"));
    buildTree(false);
}

void TUsersManageForm::changePassword()
{
    const QTreeWidgetItem *node = tvUsers->currentItem();
    if (!isUserNode(node))
        return;
    const Guid user = departmentKey(node);
    if (!m_guarder.isAdministrator() && user != m_guarder.UserID)
        return;
    // The own-password form is chosen whenever the target is the logged-in user, so even the
    // administrator must give the current password for their own account.
    if (ChangePassword(m_book, user, user == m_guarder.UserID))
        ShowInfo(QStringLiteral("成功更改密码。"));
}
