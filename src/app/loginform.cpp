/*
 * Runs the login dialog. The department list is filled once from the book, and choosing a
 * department refills the user list through fillUsers, which picks the remembered last user when
 * that department lists them. accept() refuses by throwing ZavoraError until a user is chosen and
 * the password checks against the book. runLoginWindow reads the choice back only after the dialog
 * is accepted.
 */
#include "loginform.h"

#include "formhelpers.h"
#include "book/passwordhash.h"
#include "datamodule/userstore.h"
#include "guarded.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVariant>

TZvrLoginForm::TZvrLoginForm(const QSqlDatabase &book, QWidget *parent)
    : TCustomSaleForm(parent)
    , dblcbDepartment(new QComboBox(this))
    , dblcbUserName(new QComboBox(this))
    , edtPassword(new QLineEdit(this))
    , m_book(book)
{
    setWindowTitle(QStringLiteral("登录"));
    setObjectName(QStringLiteral("ZvrLoginForm"));
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setMaxLength(PasswordHash::MaxPasswordLength);

    auto *form = new QFormLayout;
    const auto addRow = [this, form](const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    addRow(QStringLiteral("权力范围(&S):"), dblcbDepartment);
    addRow(QStringLiteral("用户名(&U):"), dblcbUserName);
    addRow(QStringLiteral("密码(&P):"), edtPassword);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    // accept() refuses by throwing, so the button reaches it through guarded instead of a direct
    // connection to QDialog::accept.
    connect(buttons, &QDialogButtonBox::accepted, this, guarded([this] { accept(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Width fixed at 380 pixels; the height is the layout's preferred height.
    setFixedSize(380, sizeHint().height());

    for (const UserStore::Department &unit : UserStore::departments(m_book))
        dblcbDepartment->addItem(unit.path, unit.id.toString());
    // Adding the first item made it current; this leaves no department chosen, so the user list
    // stays empty until one is picked.
    dblcbDepartment->setCurrentIndex(-1);
    // The list opens wide enough for the longest path.
    int widest = 0;
    for (int i = 0; i < dblcbDepartment->count(); ++i)
        widest = qMax(widest, dblcbDepartment->fontMetrics().horizontalAdvance(dblcbDepartment->itemText(i)));
    dblcbDepartment->view()->setMinimumWidth(widest + 40);
    // Connected only after the list was filled and cleared, so those index changes do not run
    // fillUsers.
    connect(dblcbDepartment, &QComboBox::currentIndexChanged, this, guarded([this] { fillUsers(); }));
    edtPassword->setFocus();
}

void TZvrLoginForm::selectDepartment(const Guid &department)
{
    // A department not in the list gives index -1, meaning none chosen; fillUsers runs only if the
    // index actually changes.
    dblcbDepartment->setCurrentIndex(dblcbDepartment->findData(department.toString()));
}

Guid TZvrLoginForm::departmentID() const
{
    // Gives a default Guid when nothing is chosen or the item data does not parse.
    return Guid::fromString(dblcbDepartment->currentData().toString()).value_or(Guid());
}

Guid TZvrLoginForm::userID() const
{
    return Guid::fromString(dblcbUserName->currentData().toString()).value_or(Guid());
}

void TZvrLoginForm::setLastUser(const Guid &user)
{
    m_lastUser = user;
    // Takes effect now only when no user is chosen yet; otherwise the stored value waits for the
    // next fillUsers.
    if (dblcbUserName->currentIndex() < 0)
        dblcbUserName->setCurrentIndex(dblcbUserName->findData(user.toString()));
}

// The users of exactly the chosen department; none chosen but the last user.
void TZvrLoginForm::fillUsers()
{
    dblcbUserName->clear();
    if (const std::optional<Guid> department = Guid::fromString(dblcbDepartment->currentData().toString()))
        for (const UserStore::User &user : UserStore::usersOf(m_book, *department))
            dblcbUserName->addItem(user.name, user.id.toString());
    // findData gives -1 when the last user is not among these users, which leaves none chosen, and
    // accept() refuses that.
    dblcbUserName->setCurrentIndex(dblcbUserName->findData(m_lastUser.toString()));
}

void TZvrLoginForm::accept()
{
    if (dblcbUserName->currentIndex() < 0)
        throw ZavoraError(QStringLiteral("请选择用户"));
    if (!TZavoraGuarder::CheckPassword(m_book, userID(), edtPassword->text()))
        throw ZavoraError(QStringLiteral("密码错误，请重新输入"));
    TCustomSaleForm::accept();
}

std::optional<TZavoraGuarder::LoginChoice> runLoginWindow(const QSqlDatabase &book, const Guid &bookDepartment,
                                                          const Guid &lastUser, const QString &bookName)
{
    TZvrLoginForm form(book);
    if (!bookName.isEmpty())
        form.setWindowTitle(QStringLiteral("登录 - ") + bookName);
    // Must come before selectDepartment, because the department change runs fillUsers, which reads
    // m_lastUser.
    form.setLastUser(lastUser);
    form.selectDepartment(bookDepartment);
    if (!ShowModalForm(&form))
        return std::nullopt;
    // The user name is the combo box's shown text and the password is the typed text.
    return TZavoraGuarder::LoginChoice{form.departmentID(), form.userID(),
                                       form.dblcbUserName->currentText(), form.edtPassword->text()};
}
