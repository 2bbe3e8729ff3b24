#include "loginform.h"

#include "formhelpers.h"
#include "book/passwordhash.h"
#include "book/sqlexec.h"
#include "guarded.h"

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
    connect(buttons, &QDialogButtonBox::accepted, this, guarded([this] { accept(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setFixedSize(320, sizeHint().height());

    QSqlQuery departments = execSql(m_book, QStringLiteral("SELECT DepartmentID, Name FROM Departments ORDER BY rowid"));
    while (departments.next())
        dblcbDepartment->addItem(departments.value(1).toString(), departments.value(0));
    departments.finish();
    dblcbDepartment->setCurrentIndex(-1);
    connect(dblcbDepartment, &QComboBox::currentIndexChanged, this, guarded([this] { fillUsers(); }));
    edtPassword->setFocus();
}

void TZvrLoginForm::selectDepartment(const Guid &department)
{
    dblcbDepartment->setCurrentIndex(dblcbDepartment->findData(department.toString()));
}

Guid TZvrLoginForm::departmentID() const
{
    return Guid::fromString(dblcbDepartment->currentData().toString()).value_or(Guid());
}

Guid TZvrLoginForm::userID() const
{
    return Guid::fromString(dblcbUserName->currentData().toString()).value_or(Guid());
}

// The users of exactly the chosen department; none chosen.
void TZvrLoginForm::fillUsers()
{
    dblcbUserName->clear();
    const QVariant department = dblcbDepartment->currentData();
    if (department.isValid()) {
        QSqlQuery users = execSql(
            m_book, QStringLiteral("SELECT UserID, UserName FROM ScrUsers WHERE DepartmentID = ? ORDER BY rowid"),
            {department});
        while (users.next())
            dblcbUserName->addItem(users.value(1).toString(), users.value(0));
    }
    dblcbUserName->setCurrentIndex(-1);
}

void TZvrLoginForm::accept()
{
    if (dblcbUserName->currentIndex() < 0)
        throw ZavoraError(QStringLiteral("请选择用户"));
    if (!TZavoraGuarder::CheckPassword(m_book, userID(), edtPassword->text()))
        throw ZavoraError(QStringLiteral("密码错误，请重新输入"));
    TCustomSaleForm::accept();
}

std::optional<TZavoraGuarder::LoginChoice> runLoginWindow(const QSqlDatabase &book,
                                                          const Guid &bookDepartment)
{
    TZvrLoginForm form(book);
    form.selectDepartment(bookDepartment);
    if (!ShowModalForm(&form))
        return std::nullopt;
    return TZavoraGuarder::LoginChoice{form.departmentID(), form.userID(),
                                       form.dblcbUserName->currentText(), form.edtPassword->text()};
}
