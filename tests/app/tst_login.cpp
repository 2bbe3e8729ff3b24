/*
 * Tests the login form, password checks, password changes and the users window against a fresh
 * book for every test slot. init builds a small department tree (head office, the office
 * eastOffice with the department sales under it, and the office west beside it) and adds one user,
 * 张三, to eastOffice. cleanup undoes init in reverse order: it drops the database handle, then
 * closes the named connection, then deletes the folder. Dialogs and message boxes raised by the
 * code under test are answered through ScriptedPrompter. Its expectDialog and expectError calls
 * are always registered before the action that raises them. addUser stores passwords through
 * PasswordHash::make, so stored values go through the same hashing that CheckPassword has to
 * verify.
 */
#include "book/bookconnection.h"
#include "departmenttree.h"
#include "loginform.h"
#include "book/passwordhash.h"
#include "scriptedprompter.h"
#include "book/sqlexec.h"
#include "tempprogramfolder.h"
#include "testmain.h"
#include "usersform.h"
#include "widgets.h"
#include "book/zavoradbsetting.h"
#include "datamodule/zavoraguarder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

const Guid headOffice = TZavoraDBSetting::HeadOfficeID;
// Fixed ids let the SQL in init and the assertions name the same rows: eastOffice and west hang
// below headOffice, and sales below eastOffice.
const Guid eastOffice = *Guid::fromString(u"{E0000000-0000-0000-0000-000000000001}");
const Guid sales = *Guid::fromString(u"{D0000000-0000-0000-0000-000000000002}");
const Guid west = *Guid::fromString(u"{E0000000-0000-0000-0000-000000000003}");

// Inserts a user with a fresh id and a hashed password and returns the id, so tests can compare it
// with what the form or guarder reports. It is also used to add a second 张三, so it must accept
// names already in use elsewhere.
Guid addUser(const QSqlDatabase &book, const QString &name, const QString &password, const Guid &department)
{
    const Guid id = Guid::create();
    execSql(book, u"INSERT INTO ScrUsers (UserID, UserName, Password, DepartmentID) VALUES (?, ?, ?, ?)"_s,
            {id.toString(), name, PasswordHash::make(password), department.toString()});
    return id;
}

// Flattens the tree depth first into one line per node, indented two spaces per level, so a whole
// tree compares as one QStringList; for example, an office holding two users gives "华东办事处", "
// 李四", "  张三".
QStringList treeLines(QTreeWidget *tree)
{
    QStringList lines;
    // Declared as std::function rather than auto because the lambda calls itself through walk.
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *node, int depth) {
        lines << QString(depth * 2, u' ') + node->text(0);
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return lines;
}

} // namespace

// Qt Test calls init before and cleanup after every slot, so each test starts with only the tree
// and user that init creates.
class TestLogin : public QObject
{
    Q_OBJECT

    TempProgramFolder *m_folder = nullptr;
    // Handle on the connection named "book"; cleanup resets it before that connection is closed.
    QSqlDatabase m_book;
    // Id of 张三 in eastOffice, with the case-sensitive password "Secret".
    Guid m_zhang;

private slots:
    void init()
    {
        m_folder = new TempProgramFolder;
        // The connection is opened under the name "book", and cleanup closes it by that same name.
        m_book = BookConnection::open(m_folder->makeBook(u"book"_s), u"book"_s);
        // Head office > 华东办事处 (office) > 销售部 (department); 西北办事处 beside it.
        execSql(m_book, u"INSERT INTO Departments (DepartmentID, Name, OfficeID, Type) VALUES (?, '华东办事处', ?, 'O'), (?, '销售部', ?, 'D'), (?, '西北办事处', ?, 'O')"_s,
                {eastOffice.toString(), headOffice.toString(), sales.toString(), eastOffice.toString(),
                 west.toString(), headOffice.toString()});
        // Several tests rely on "secret" in lower case being refused for this user.
        m_zhang = addUser(m_book, u"张三"_s, u"Secret"_s, eastOffice);
    }

    void cleanup()
    {
        // Reset first so that no copy of the connection is still held when BookConnection::close
        // closes it by name.
        m_book = QSqlDatabase();
        BookConnection::close(u"book"_s);
        // Deleted last, after the connection that used its book has been closed.
        delete m_folder;
    }

    // Rows: the exact password, the same letters in lower case, and nothing typed; only the first
    // row is accepted.
    void checksThePasswordOfTheChosenUser_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right") << u"Secret"_s << true;
        QTest::newRow("case differs") << u"secret"_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    // Chooses the first user of eastOffice, types the password and presses 确定. An accepted login
    // hides the form; a refused one shows the error and leaves the form open with the typed text
    // kept.
    void checksThePasswordOfTheChosenUser()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        ScriptedPrompter prompts;
        TZvrLoginForm form(m_book);
        form.show();
        form.selectDepartment(eastOffice);
        // Index 0 is 张三, the only user of eastOffice at this point.
        form.dblcbUserName->setCurrentIndex(0);
        typeText(form.edtPassword, typed);
        // The error is expected only for the refused rows.
        if (!accepted)
            prompts.expectError(u"密码错误，请重新输入"_s);
        clickButton(&form, u"确定"_s);
        QCOMPARE(form.isVisible(), !accepted);
        QCOMPARE(form.edtPassword->text(), typed); // stays for another try
    }

    // The built-in administrator is the only user listed at head office. It matches an empty
    // password but not a single space, so the typed text is compared untrimmed.
    void theAdministratorStartsWithAnEmptyPassword()
    {
        TZvrLoginForm form(m_book);
        form.selectDepartment(headOffice);
        QCOMPARE(form.dblcbUserName->count(), 1);
        QVERIFY(TZavoraGuarder::CheckPassword(m_book, TZavoraGuarder::AdministratorID, QString()));
        QVERIFY(!TZavoraGuarder::CheckPassword(m_book, TZavoraGuarder::AdministratorID, u" "_s));
    }

    // Pressing 确定 with a department chosen but no user shows an error and keeps the form open;
    // selectDepartment alone leaves the user box unselected.
    void aUserMustBeChosen()
    {
        ScriptedPrompter prompts;
        TZvrLoginForm form(m_book);
        form.show();
        form.selectDepartment(eastOffice);
        prompts.expectError(u"请选择用户"_s);
        clickButton(&form, u"确定"_s);
        QVERIFY(form.isVisible());
    }

    // Choosing a department refills the user box with that department's own users and clears the
    // choice, so a user from the previous department never stays selected.
    void anotherDepartmentClearsTheUser()
    {
        addUser(m_book, u"李四"_s, u"x"_s, sales);
        TZvrLoginForm form(m_book);
        form.selectDepartment(eastOffice);
        form.dblcbUserName->setCurrentIndex(0);
        // userID reports the id behind the chosen entry in the user box.
        QCOMPARE(form.userID(), m_zhang);
        form.selectDepartment(sales);
        QCOMPARE(form.dblcbUserName->currentIndex(), -1);
        QCOMPARE(form.dblcbUserName->count(), 1); // only the department's own users
        QCOMPARE(form.dblcbUserName->itemText(0), u"李四"_s);
        form.selectDepartment(headOffice);
        QCOMPARE(form.dblcbUserName->count(), 1); // the administrator; users below are not listed
    }

    // Login runs the window given to setLoginWindow. Cancelling that window makes Login throw
    // ELoginError and leaves LoggedIn false.
    void cancelledLoginFails()
    {
        ScriptedPrompter prompts;
        // Registered before Login, because the form is shown within that call.
        prompts.expectDialog<TZvrLoginForm>([](TZvrLoginForm *form) { clickButton(form, u"取消"_s); });
        TZavoraGuarder guarder;
        guarder.setLoginWindow([this](const Guid &department) { return runLoginWindow(m_book, department); });
        try {
            guarder.Login(m_book, headOffice);
            // Reached only if Login returns without throwing.
            QFAIL("the login went through");
        } catch (const ELoginError &error) {
            QCOMPARE(error.message(), u"用户注册失败"_s);
        }
        QVERIFY(!guarder.LoggedIn);
    }

    // Two users are both named 张三, in eastOffice and in sales; each logs in only with their own
    // password, and the resulting id is that of the chosen department's user.
    void namesakesLogInWithTheirOwnPasswordOnly()
    {
        const Guid other = addUser(m_book, u"张三"_s, u"Other"_s, sales);
        // Logs in as the department's first user; a refused password ends in 取消.
        const auto logIn = [this](const Guid &department, const QString &password, bool refused) {
            ScriptedPrompter prompts;
            prompts.expectDialog<TZvrLoginForm>([&](TZvrLoginForm *form) {
                form->selectDepartment(department);
                form->dblcbUserName->setCurrentIndex(0);
                form->edtPassword->setText(password);
                if (refused)
                    prompts.expectError(u"密码错误，请重新输入"_s);
                clickButton(form, u"确定"_s);
                if (refused)
                    clickButton(form, u"取消"_s);
            });
            TZavoraGuarder guarder;
            guarder.setLoginWindow([this](const Guid &d) { return runLoginWindow(m_book, d); });
            // A refused login ends in 取消 and a throw; the error is swallowed and the outcome is
            // read from LoggedIn instead.
            try {
                guarder.Login(m_book, department);
            } catch (const ELoginError &) {
            }
            // An empty Guid means that no one logged in.
            return guarder.LoggedIn ? guarder.UserID : Guid();
        };
        QCOMPARE(logIn(sales, u"Other"_s, false), other);
        QCOMPARE(logIn(eastOffice, u"Secret"_s, false), m_zhang);
        // The sales 张三 with the eastOffice 张三's password is refused, giving Guid().
        QCOMPARE(logIn(sales, u"Secret"_s, true), Guid());
    }

    // A name containing a quote is stored and checked like any other, and a password shaped like
    // an SQL condition is just a wrong password.
    void aQuoteInANameIsJustText()
    {
        const Guid quoted = addUser(m_book, u"O'Brien"_s, u"pw"_s, sales);
        QVERIFY(TZavoraGuarder::CheckPassword(m_book, quoted, u"pw"_s));
        QVERIFY(!TZavoraGuarder::CheckPassword(m_book, quoted, u"' OR '1'='1"_s));
    }

    // Both rows, the administrator's and 张三's, must hold Argon2 encoded strings, which begin with
    // "$argon2"; the failure message prints the stored value.
    void passwordsAreStoredHashed()
    {
        const QStringList stored = [this] {
            QStringList values;
            QSqlQuery q = execSql(m_book, u"SELECT Password FROM ScrUsers"_s);
            while (q.next())
                values << q.value(0).toString();
            return values;
        }();
        QCOMPARE(stored.size(), 2);
        for (const QString &hash : stored)
            QVERIFY2(hash.startsWith(u"$argon2"_s), qPrintable(hash));
    }

    // With false, ChangePassword opens the edit form in change-password mode: the name is read
    // only and the department box is hidden. A mismatched confirmation is refused and the form
    // stays open; once the confirmation matches, only the new password checks out.
    void changedPasswordCountsAtTheNextLogin()
    {
        ScriptedPrompter prompts;
        prompts.expectDialog<TUserEditForm>([&](TUserEditForm *form) {
            QCOMPARE(form->windowTitle(), u"更改密码"_s);
            QCOMPARE(form->edtUserName->text(), u"张三"_s);
            QVERIFY(form->edtUserName->isReadOnly());
            QVERIFY(form->dblcbDepartment->isHidden());
            form->edtPassword->setText(u"新密码1"_s);
            form->edtConfirmPassword->setText(u"新密码2"_s);
            prompts.expectError(u"输入的密码与确认密码不一样，请重新输入"_s);
            clickButton(form, u"确定"_s);
            QVERIFY(form->isVisible());
            form->edtConfirmPassword->setText(u"新密码1"_s);
            clickButton(form, u"确定"_s);
        });
        QVERIFY(ChangePassword(m_book, m_zhang, false));
        QVERIFY(TZavoraGuarder::CheckPassword(m_book, m_zhang, u"新密码1"_s));
        QVERIFY(!TZavoraGuarder::CheckPassword(m_book, m_zhang, u"Secret"_s));
        // An id that no user has makes ChangePassword throw ZavoraError.
        QVERIFY_THROWS_EXCEPTION(ZavoraError, ChangePassword(m_book, Guid::create(), false));
    }

    // With true, the form also asks for the current password and focuses that field first. A
    // current password that differs only in letter case is refused, and the form stays open until
    // it matches.
    void theOwnPasswordNeedsTheCurrentOne()
    {
        ScriptedPrompter prompts;
        prompts.expectDialog<TUserEditForm>([&](TUserEditForm *form) {
            QVERIFY(form->edtCurrentPassword->isVisible());
            QCOMPARE(form->focusWidget(), form->edtCurrentPassword);
            form->edtCurrentPassword->setText(u"secret"_s); // letter case differs
            form->edtPassword->setText(u"新的"_s);
            form->edtConfirmPassword->setText(u"新的"_s);
            prompts.expectError(u"当前密码不正确，请重新输入。"_s);
            clickButton(form, u"确定"_s);
            QVERIFY(form->isVisible());
            form->edtCurrentPassword->setText(u"Secret"_s);
            clickButton(form, u"确定"_s);
        });
        QVERIFY(ChangePassword(m_book, m_zhang, true));
        QVERIFY(TZavoraGuarder::CheckPassword(m_book, m_zhang, u"新的"_s));

        // Another user's password, set by the administrator, asks for no current one.
        prompts.expectDialog<TUserEditForm>([&](TUserEditForm *form) {
            QVERIFY(!form->edtCurrentPassword->isVisible());
            clickButton(form, u"取消"_s);
        });
        // The guarder is filled by hand to match a logged-in administrator at head office; the
        // users window takes its scope and rights from it.
        TZavoraGuarder guarder;
        guarder.DepartmentID = headOffice;
        guarder.UserID = TZavoraGuarder::AdministratorID;
        TUsersManageForm users(m_book, guarder);
        // findDepartmentNode finds the tree item for a user id as well as for a department id.
        users.tvUsers->setCurrentItem(findDepartmentNode(users.tvUsers, m_zhang));
        users.actnChangePassword->trigger();
        // The administrator's own asks.
        prompts.expectDialog<TUserEditForm>([&](TUserEditForm *form) {
            QVERIFY(form->edtCurrentPassword->isVisible());
            clickButton(form, u"取消"_s);
        });
        users.tvUsers->setCurrentItem(findDepartmentNode(users.tvUsers, TZavoraGuarder::AdministratorID));
        users.actnChangePassword->trigger();
    }

    // A users window scoped to eastOffice lists only that office's subtree, with its users above
    // its sub-units. The office node starts as the current item, and there adding is allowed while
    // deleting and rights are not.
    void theTreeShowsTheScopeWithUsersAboveSubUnits()
    {
        addUser(m_book, u"李四"_s, u"x"_s, eastOffice);
        addUser(m_book, u"王五"_s, u"x"_s, west);
        TZavoraGuarder guarder;
        guarder.DepartmentID = eastOffice;
        guarder.UserID = TZavoraGuarder::AdministratorID;
        TUsersManageForm form(m_book, guarder);
        // 王五 (西北办事处) and the administrator (head office) lie outside the scope.
        QCOMPARE(treeLines(form.tvUsers), QStringList({u"华东办事处"_s, u"  李四"_s, u"  张三"_s, u"  销售部"_s}));
        QCOMPARE(form.tvUsers->currentItem(), form.tvUsers->topLevelItem(0));
        QVERIFY(form.actnAddUser->isEnabled());
        QVERIFY(!form.actnDeleteUser->isEnabled());
        QVERIFY(!form.actnRights->isEnabled());
    }

    // Deleting the administrator is refused with an error before any question. Deleting another
    // user asks first, and only a yes removes both the tree node and the ScrUsers row.
    void theAdministratorCannotBeDeleted()
    {
        TZavoraGuarder guarder;
        guarder.DepartmentID = headOffice;
        guarder.UserID = TZavoraGuarder::AdministratorID;
        TUsersManageForm form(m_book, guarder);
        form.tvUsers->setCurrentItem(findDepartmentNode(form.tvUsers, TZavoraGuarder::AdministratorID));
        QVERIFY(form.actnDeleteUser->isEnabled());
        QVERIFY(form.actnChangePassword->isEnabled());
        ScriptedPrompter prompts;
        prompts.expectError(u"管理员是系统内置用户，不能删除"_s); // before any question
        form.actnDeleteUser->trigger();
        QVERIFY(findDepartmentNode(form.tvUsers, TZavoraGuarder::AdministratorID));

        form.tvUsers->setCurrentItem(findDepartmentNode(form.tvUsers, m_zhang));
        // The second argument is the scripted answer; false declines, so 张三 stays.
        prompts.expectQuestion(u"确实要删除用户 张三 吗？"_s, false);
        form.actnDeleteUser->trigger();
        QVERIFY(findDepartmentNode(form.tvUsers, m_zhang));
        prompts.expectQuestion(u"确实要删除用户 张三 吗？"_s, true);
        form.actnDeleteUser->trigger();
        QVERIFY(!findDepartmentNode(form.tvUsers, m_zhang));
        // An invalid value means nothing was selected for that id.
        QVERIFY(!selectValue(m_book, u"SELECT 1 FROM ScrUsers WHERE UserID = ?"_s, {m_zhang.toString()}).isValid());
    }

    // With a user node current, adding a user preselects that user's department (eastOffice for
    // 张三) and proposes 新用户 as the name. The saved user has an empty password, which CheckPassword
    // accepts.
    void addingOnAUserNodeUsesItsDepartment()
    {
        TZavoraGuarder guarder;
        guarder.DepartmentID = headOffice;
        guarder.UserID = TZavoraGuarder::AdministratorID;
        TUsersManageForm form(m_book, guarder);
        form.tvUsers->setCurrentItem(findDepartmentNode(form.tvUsers, m_zhang));
        ScriptedPrompter prompts;
        prompts.expectDialog<TUserEditForm>([](TUserEditForm *edit) {
            QCOMPARE(edit->edtUserName->text(), u"新用户"_s);
            QVERIFY(!edit->dblcbDepartment->isHidden());
            QCOMPARE(edit->departmentID(), eastOffice);
            edit->edtUserName->setText(u"赵六"_s);
            clickButton(edit, u"确定"_s);
        });
        form.actnAddUser->trigger();
        QCOMPARE(selectValue(m_book, u"SELECT DepartmentID FROM ScrUsers WHERE UserName = '赵六'"_s).toString(),
                 eastOffice.toString());
        QVERIFY(TZavoraGuarder::CheckPassword(
            m_book,
            *Guid::fromString(selectValue(m_book, u"SELECT UserID FROM ScrUsers WHERE UserName = '赵六'"_s).toString()),
            QString()));
    }

    // Empty and blank names are refused alike. A name already used in the chosen department is
    // refused even with spaces around it, so names are trimmed before the check.
    void aNewUserNeedsANameOfItsOwnInTheDepartment_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << u"请输入用户名。"_s;
        QTest::newRow("blank") << u"   "_s << u"请输入用户名。"_s;
        QTest::newRow("taken") << u"张三"_s << u"“华东办事处”已有名为“张三”的用户，请换一个用户名。"_s;
        QTest::newRow("taken once trimmed") << u" 张三 "_s << u"“华东办事处”已有名为“张三”的用户"_s;
    }

    // The same form is used twice: the first 确定 is refused with the row's message, then switching
    // to sales, where no 张三 exists, lets 张三 be saved. The book ends with two 张三 rows and no blank
    // name.
    void aNewUserNeedsANameOfItsOwnInTheDepartment()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        ScriptedPrompter prompts;
        prompts.expectDialog<TUserEditForm>([&](TUserEditForm *form) {
            form->edtUserName->setText(name);
            prompts.expectError(message);
            clickButton(form, u"确定"_s);
            QVERIFY(form->isVisible());
            // The same name in another department is allowed.
            form->dblcbDepartment->setCurrentIndex(form->dblcbDepartment->findData(sales.toString()));
            form->edtUserName->setText(u"张三"_s);
            clickButton(form, u"确定"_s);
        });
        // NewUser opens the form with eastOffice preselected as the department.
        QVERIFY(NewUser(m_book, eastOffice));
        QCOMPARE(selectValue(m_book, u"SELECT COUNT(*) FROM ScrUsers WHERE UserName = '张三'"_s).toInt(), 2);
        QCOMPARE(selectValue(m_book, u"SELECT COUNT(*) FROM ScrUsers WHERE TRIM(UserName) = ''"_s).toInt(), 0);
    }

    // Each department entry shows its office path, so the two 销售部 can be told apart, and entry 0
    // is the book's own department name. setLastUser preselects that user only in the department
    // the user belongs to. runLoginWindow puts its last argument into the title and preselects the
    // given department and user.
    void theLoginChoosesTheLastUserAndShowsOfficePaths()
    {
        // A second 销售部, under 西北办事处.
        const Guid westSales = *Guid::fromString(u"{D0000000-0000-0000-0000-000000000004}");
        execSql(m_book, u"INSERT INTO Departments (DepartmentID, Name, OfficeID, Type) VALUES (?, '销售部', ?, 'D')"_s,
                {westSales.toString(), west.toString()});
        const Guid li = addUser(m_book, u"李四"_s, u"x"_s, eastOffice);
        TZvrLoginForm form(m_book);
        // Entries carry the department id string as item data.
        const int east = form.dblcbDepartment->findData(sales.toString());
        const int westOne = form.dblcbDepartment->findData(westSales.toString());
        QVERIFY(form.dblcbDepartment->itemText(east).endsWith(u"华东办事处 / 销售部"_s));
        QVERIFY(form.dblcbDepartment->itemText(westOne).endsWith(u"西北办事处 / 销售部"_s));
        QCOMPARE(form.dblcbDepartment->itemText(0), TZavoraDBSetting::ReadBookDepartmentName(m_book));

        form.setLastUser(li);
        form.selectDepartment(eastOffice);
        QCOMPARE(form.userID(), li);
        form.selectDepartment(headOffice); // not listed there: none chosen
        QCOMPARE(form.dblcbUserName->currentIndex(), -1);

        ScriptedPrompter prompts;
        prompts.expectDialog<TZvrLoginForm>([&](TZvrLoginForm *login) {
            QCOMPARE(login->windowTitle(), u"登录 - 示例"_s);
            QCOMPARE(login->departmentID(), eastOffice);
            QCOMPARE(login->userID(), li);
            clickButton(login, u"取消"_s);
        });
        runLoginWindow(m_book, eastOffice, li, u"示例"_s);
    }

    // A user who is not the administrator cannot change, delete or add other users. Only on their
    // own node does the change-password action turn on.
    void otherUsersMayOnlyChangeTheirOwnPassword()
    {
        const Guid li = addUser(m_book, u"李四"_s, u"x"_s, eastOffice);
        TZavoraGuarder guarder;
        guarder.DepartmentID = eastOffice;
        guarder.UserID = li;
        TUsersManageForm form(m_book, guarder);
        form.tvUsers->setCurrentItem(findDepartmentNode(form.tvUsers, m_zhang));
        QVERIFY(!form.actnChangePassword->isEnabled());
        QVERIFY(!form.actnDeleteUser->isEnabled());
        QVERIFY(!form.actnAddUser->isEnabled());
        form.actnChangePassword->trigger(); // refused even when forced: no window comes
        form.tvUsers->setCurrentItem(findDepartmentNode(form.tvUsers, li));
        QVERIFY(form.actnChangePassword->isEnabled());
    }
};

ZAVORA_TEST_MAIN(TestLogin)
#include "tst_login.moc"
