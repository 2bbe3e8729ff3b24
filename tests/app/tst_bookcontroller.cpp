/*
 * Drives the main window through opening, closing, switching and failing to open account books.
 * Every dialog is answered by a ScriptedPrompter expectation, which must be queued before the call
 * that raises that dialog. QTest runs init and cleanup around each test, so each test gets its own
 * TempProgramFolder, and books are made in it with makeBook. The tests then read back action
 * states, status panels, window titles, the MDI sub-windows, the recent-books list and rows in the
 * open book's database.
 */
#include "bookcontroller.h"
#include "bookpropertiesform.h"
#include "formsettings.h"
#include "datasynchronizeform.h"
#include "loginform.h"
#include "replication.h"
#include "zavorareplicaform.h"
#include "mainform.h"
#include "mainstatusbar.h"
#include "openbookform.h"
#include "book/passwordhash.h"
#include "scriptedprompter.h"
#include "sidebar.h"
#include "book/sqlexec.h"
#include "tempprogramfolder.h"
#include "testmain.h"
#include "widgets.h"
#include "datamodule/zavoradata.h"
#include "book/zavoradbsetting.h"
#include "datamodule/zavoraguarder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QImage>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Answers the login window as the user at `userIndex` of the preselected department.
void expectLogin(ScriptedPrompter &prompts, int userIndex = 0, const QString &password = QString())
{
    // The lambda runs later, when the login form appears, so it captures the index and password by
    // value rather than referring to this function's parameters.
    prompts.expectDialog<TZvrLoginForm>([userIndex, password](TZvrLoginForm *form) {
        // Index 0 is the user every default call picks; onlyTheAdministratorSeesTheDictionaries
        // passes 1 to reach the user it inserted.
        form->dblcbUserName->setCurrentIndex(userIndex);
        form->edtPassword->setText(password);
        clickButton(form, u"确定"_s);
    });
}

// An empty concrete subclass that ShowChildForm can open as an MDI child, so the tests can count
// windows through subWindowList.
class ChildForm : public TCustomSaleForm
{
    Q_OBJECT
};

} // namespace

class TestBookController : public QObject
{
    Q_OBJECT

    TempProgramFolder *m_folder = nullptr;

private slots:
    // A fresh folder per test keeps books and recent lists from leaking between tests.
    void init() { m_folder = new TempProgramFolder; }
    void cleanup() { delete m_folder; }

    void openingABookEnablesTheMainWindow()
    {
        const QString book = m_folder->makeBook(u"甲"_s);
        TZavoraGuarder guarder;
        // TMainForm is given the guarder, which is declared first so that it is destroyed after
        // the window.
        TMainForm main(guarder);
        main.show();
        // With no book open, closing is disabled and the sidebar is hidden.
        QVERIFY(!main.action(u"atnFileClose"_s)->isEnabled());
        QVERIFY(!main.sideBar()->isVisible());

        ScriptedPrompter prompts;
        // The login expectation is queued before OpenAccountBook, because the dialog appears
        // during that call.
        expectLogin(prompts);
        main.books()->OpenAccountBook(book);
        QVERIFY(main.data()->BookOpen());
        QVERIFY(main.action(u"atnFileClose"_s)->isEnabled());
        QVERIFY(main.action(u"actnReportsYearCollect"_s)->isEnabled());
        QVERIFY(main.sideBar()->isVisible());
        // Panel 1 shows the logged-in user; panel 2 shows the department name read from the book
        // itself.
        QCOMPARE(main.statusPanels()->panelText(1), u"管理员"_s);
        QCOMPARE(main.statusPanels()->panelText(2),
                 TZavoraDBSetting::ReadBookDepartmentName(main.data()->connection()));
        QVERIFY(main.action(u"actnFileDictionary"_s)->isVisible());
        QCOMPARE(FormSettings::RecentlyFile.value(), book);
        QCOMPARE(main.windowTitle(), u"Tarsimo Zavora - 甲"_s);

        // Panel 3 is filled by hand so the loop below proves that closing clears it as well.
        main.statusPanels()->setPanelText(3, u"共有活动 3 次"_s);
        main.action(u"atnFileClose"_s)->trigger();
        QVERIFY(!main.data()->BookOpen());
        QVERIFY(!main.action(u"atnFileClose"_s)->isEnabled());
        QVERIFY(!main.sideBar()->isVisible());
        QCOMPARE(main.windowTitle(), u"Tarsimo Zavora"_s);
        for (int panel = 1; panel <= 4; ++panel) // nothing left of the closed book
            QCOMPARE(main.statusPanels()->panelText(panel), QString());
        // After closing, the book just closed is the only recent entry.
        QCOMPARE(main.books()->recentBooks().paths(), QStringList{book});
    }

    // Each list window shows its own status texts, or none: never those of the
    // list active before it. Maximised, a list shows no toolkit logo in the
    // menu bar's corner.
    void eachListShowsItsOwnStatusTexts()
    {
        const QString book = m_folder->makeBook(u"甲"_s);
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        main.show();
        ScriptedPrompter prompts;
        expectLogin(prompts);
        main.books()->OpenAccountBook(book);
        // Each pair is an action name and the panel 3 text its list must show; an empty string
        // means the list sets no text. The hospitals explorer is triggered a second time after
        // other lists, so it must not keep a count left by them.
        const QList<std::pair<const char *, QString>> lists{
            {"actnDataVisitBrowse", u"共有活动 0 次"_s},
            {"actnHospitalsExplorer", QString()},
            {"actnDataOtherDailyExpense", u"共有日常开支 0 条"_s},
            {"actnProductsExplorer", QString()},
            {"atnDataBusinessSales", u"共有商业销售记录 0 条"_s},
            {"actnLinkmansExplorer", QString()},
            {"actnDataProductSalesBrowse", u"共有实际销售记录 0 条"_s},
            {"actnDataPloiesExplorer", QString()},
            {"atnInsideTrains", u"共有培训 0 条"_s},
            {"atnDataBusinessCorps", QString()},
            {"actnHospitalsExplorer", QString()},
        };
        for (const auto &[action, count] : lists) {
            main.action(QString::fromLatin1(action))->trigger();
            // Lets the activation and status updates caused by the trigger run before the panel is
            // read.
            QApplication::processEvents();
            QCOMPARE(main.statusPanels()->panelText(3), count);
            QMdiSubWindow *window = main.mdiArea()->activeSubWindow();
            QVERIFY(window);
            // The window icon, drawn at 16 pixels, must be fully transparent at its centre pixel
            // (8, 8).
            QCOMPARE(window->windowIcon().pixmap(16).toImage().pixelColor(8, 8).alpha(), 0);
        }
        // Sub-windows are closed before the book so nothing is left open when the test ends.
        main.mdiArea()->closeAllSubWindows();
        main.action(u"atnFileClose"_s)->trigger();
    }

    void onlyTheAdministratorSeesTheDictionaries()
    {
        const QString book = m_folder->makeBook(u"甲"_s);
        {
            // A separate named connection adds a second user straight into the file. The block
            // ends the QSqlDatabase handle before removeDatabase, which Qt expects.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"setup"_s);
            db.setDatabaseName(book);
            QVERIFY(db.open());
            // The password is stored as a PasswordHash of "pw" and the department is HeadOfficeID,
            // so the new user appears as the second entry of the login list.
            execSql(db, u"INSERT INTO ScrUsers (UserID, UserName, Password, DepartmentID) VALUES (?, '张三', ?, ?)"_s,
                    {Guid::create().toString(), PasswordHash::make(u"pw"_s),
                     TZavoraDBSetting::HeadOfficeID.toString()});
        }
        QSqlDatabase::removeDatabase(u"setup"_s);
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        main.show();
        ScriptedPrompter prompts;
        expectLogin(prompts, 1, u"pw"_s);
        main.books()->OpenAccountBook(book);
        QCOMPARE(guarder.UserName, u"张三"_s);
        // A user other than the first one gets no dictionary action.
        QVERIFY(!main.action(u"actnFileDictionary"_s)->isVisible());
        main.close(); // stores the user for the next start

        TZavoraGuarder next;
        // A new window with a fresh guarder; its dictionary action is already hidden before any
        // login, following the user stored when the first window closed.
        TMainForm again(next);
        again.show();
        QVERIFY(!again.action(u"actnFileDictionary"_s)->isVisible()); // follows the stored user
        // The login window chooses the stored user.
        prompts.expectDialog<TZvrLoginForm>([](TZvrLoginForm *form) {
            // The login form preselects the stored user and puts the book name in its title.
            QCOMPARE(form->dblcbUserName->currentText(), u"张三"_s);
            QCOMPARE(form->windowTitle(), u"登录 - 甲"_s);
            form->edtPassword->setText(u"pw"_s);
            clickButton(form, u"确定"_s);
        });
        again.books()->OpenAccountBook(book);
        QCOMPARE(next.UserName, u"张三"_s);
    }

    void openingAnotherBookClosesTheFirst()
    {
        const QString a = m_folder->makeBook(u"甲"_s);
        const QString b = m_folder->makeBook(u"乙"_s);
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        main.show();
        ScriptedPrompter prompts;
        expectLogin(prompts);
        main.books()->OpenAccountBook(b);
        // Closing b is what makes it a recent entry.
        main.action(u"atnFileClose"_s)->trigger(); // b goes into the recent list
        expectLogin(prompts);
        main.books()->OpenAccountBook(a);
        ShowChildForm<ChildForm>();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);

        expectLogin(prompts);
        // Opening b closes a together with its child window; a becomes the recent entry and b, now
        // open, leaves the list.
        main.books()->OpenAccountBook(b);
        QCOMPARE(main.mdiArea()->subWindowList().size(), 0);
        QCOMPARE(main.books()->recentBooks().paths(), QStringList{a});
        QCOMPARE(main.data()->BookFileName(), b);

        // The recent entries stand at the foot of the system menu and open their book.
        QMenu *system = main.findChild<QMenu *>(u"mniFile"_s);
        // The last action of the file menu is the recent entry. Its text is "&1 " followed by the
        // native path.
        QAction *entry = system->actions().last();
        QCOMPARE(entry->text(), u"&1 "_s + QDir::toNativeSeparators(a));
        expectLogin(prompts);
        // Triggering the entry opens a, which asks for a login again.
        entry->trigger();
        QCOMPARE(main.data()->BookFileName(), a);
    }

    void aBookThatCannotBeOpenedLeavesTheOpenOne_data()
    {
        // An empty content means b is deleted and not rewritten.
        QTest::addColumn<QByteArray>("content"); // empty: the file is gone
        QTest::addColumn<QString>("message");
        QTest::newRow("gone") << QByteArray() << u"不存在"_s;
        // The second row overwrites b with plain text, so the file exists but holds no book.
        QTest::newRow("not a book") << QByteArray("just some text, not a book") << u"不是账簿"_s;
    }

    void aBookThatCannotBeOpenedLeavesTheOpenOne()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString a = m_folder->makeBook(u"甲"_s);
        const QString b = m_folder->makeBook(u"乙"_s);
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        main.show();
        ScriptedPrompter prompts;
        expectLogin(prompts);
        main.books()->OpenAccountBook(b);
        main.action(u"atnFileClose"_s)->trigger(); // b goes into the recent list
        expectLogin(prompts);
        main.books()->OpenAccountBook(a);
        ShowChildForm<ChildForm>();
        // Removing b first matters in both rows: the first row only needs b to be gone.
        QFile::remove(b);
        if (!content.isEmpty()) {
            QFile file(b);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }

        QMenu *system = main.findChild<QMenu *>(u"mniFile"_s);
        // The error must appear when the recent entry for b is triggered.
        prompts.expectError(message);
        system->actions().last()->trigger();
        // A failed open changes nothing: a stays open with the same user, title and child window.
        QVERIFY(main.data()->BookOpen());
        QCOMPARE(main.data()->BookFileName(), a);
        QCOMPARE(guarder.UserName, u"管理员"_s);
        QCOMPARE(main.statusPanels()->panelText(1), u"管理员"_s);
        QCOMPARE(main.windowTitle(), u"Tarsimo Zavora - 甲"_s);
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        // The entry for b stays in the recent list after the failure.
        QCOMPARE(main.books()->recentBooks().paths(), QStringList{b}); // the entry stays
        // One user row shows the connection still points at a, the book makeBook created, and not
        // at b.
        QCOMPARE(selectValue(main.data()->connection(), u"SELECT COUNT(*) FROM ScrUsers"_s).toInt(), 1);
    }

    void aNewBookAsksForTheCompanyAfterTheLogin()
    {
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        main.show();
        ScriptedPrompter prompts;
        // The queued expectations follow the order the dialogs appear in: open form, login, then
        // book properties.
        prompts.expectDialog<TZvrOpenBookForm>([](TZvrOpenBookForm *form) {
            form->rbCreateNew->click();
            form->edtBookName->setText(u" 新公司 "_s);
            clickButton(form, u"确定"_s);
        });
        expectLogin(prompts);
        prompts.expectDialog<TZvrBookPropertiesForm>([](TZvrBookPropertiesForm *form) {
            auto *name = form->findChildren<QLineEdit *>().first();
            name->setFocus();
            typeText(name, u"新公司医药"_s);
            clickButton(form, u"确定"_s);
        });
        main.action(u"atnFileOpen"_s)->trigger();
        QCOMPARE(main.data()->BookFileName(), m_folder->bookPath(u"新公司"_s));
        // The company name typed into the first line edit is written to Corporations.
        QCOMPARE(selectValue(main.data()->connection(), u"SELECT Name FROM Corporations"_s).toString(),
                 u"新公司医药"_s);

        // Opening it again never asks.
        main.action(u"atnFileClose"_s)->trigger();
        // Reopening queues only the open form and the login, because an existing book must not
        // show the properties dialog again.
        prompts.expectDialog<TZvrOpenBookForm>([](TZvrOpenBookForm *form) {
            form->lbBooks->setCurrentRow(0);
            clickButton(form, u"确定"_s);
        });
        expectLogin(prompts);
        main.action(u"atnFileOpen"_s)->trigger();
        QVERIFY(main.data()->BookOpen());
    }

    void cancellingTheOptionsKeepsTheCompany()
    {
        const QString book = m_folder->makeBook(u"甲"_s);
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        main.show();
        ScriptedPrompter prompts;
        expectLogin(prompts);
        main.books()->OpenAccountBook(book);
        prompts.expectDialog<TZvrBookPropertiesForm>([](TZvrBookPropertiesForm *form) {
            auto *name = form->findChildren<QLineEdit *>().first();
            typeText(name, u"不要"_s);
            clickButton(form, u"取消"_s);
        });
        main.action(u"atnFileOptions"_s)->trigger();
        // After cancelling, Corporations stays empty, since a book made by makeBook has no company
        // row.
        QCOMPARE(selectValue(main.data()->connection(), u"SELECT COUNT(*) FROM Corporations"_s).toInt(), 0);
    }

    void aCancelledLoginAtStartLeavesNoBook()
    {
        const QString book = m_folder->makeBook(u"甲"_s);
        // The recent setting is what OpenRecentBook reads.
        FormSettings::RecentlyFile.setValue(book);
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        main.show();
        ScriptedPrompter prompts;
        prompts.expectDialog<TZvrLoginForm>([](TZvrLoginForm *form) { clickButton(form, u"取消"_s); });
        // A cancelled login shows this error, returns false and clears the book file name.
        prompts.expectError(u"用户注册失败"_s);
        QVERIFY(!main.books()->OpenRecentBook());
        QVERIFY(!main.data()->BookOpen());
        QCOMPARE(main.data()->BookFileName(), QString());
        QVERIFY(!main.action(u"atnFileClose"_s)->isEnabled());

        FormSettings::RecentlyFile.setValue(m_folder->bookPath(u"不存在"_s));
        // No expectation is queued here, so a missing file must show no dialog at all.
        QVERIFY(!main.books()->OpenRecentBook()); // a missing file: nothing shown
    }

    void logoutAsksAndLogsInAgain()
    {
        const QString book = m_folder->makeBook(u"甲"_s);
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        main.show();
        ScriptedPrompter prompts;
        expectLogin(prompts);
        main.books()->OpenAccountBook(book);
        ShowChildForm<ChildForm>();

        // Answering no to the question keeps the child window and the session.
        prompts.expectQuestion(u"将关闭所有打开的窗口，是否继续？"_s, false);
        main.action(u"atnFileLogout"_s)->trigger();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);

        // Answering yes closes every window and asks for a new login, while the same book stays
        // open.
        prompts.expectQuestion(u"将关闭所有打开的窗口，是否继续？"_s, true);
        expectLogin(prompts);
        main.action(u"atnFileLogout"_s)->trigger();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 0);
        QVERIFY(main.data()->BookOpen());
        QCOMPARE(main.data()->BookFileName(), book);
    }

    // A book of a few thousand names rebuilds in a moment: no warning first.
    void rebuildingSpellCodesOfASmallBook()
    {
        const QString book = m_folder->makeBook(u"甲"_s);
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        main.show();
        ScriptedPrompter prompts;
        expectLogin(prompts);
        main.books()->OpenAccountBook(book);
        const QSqlDatabase db = main.data()->connection();
        // Clearing every spell code gives the rebuild something to restore.
        execSql(db, u"UPDATE Departments SET Spell = NULL"_s);

        // Only the completion notice is expected; no warning is shown before it for a book this
        // small.
        prompts.expectInformation(u"重建完成"_s);
        main.action(u"atnToolsUpdateSpell"_s)->trigger();
        // Each rebuilt code must equal MakeSpell applied to the department name.
        QCOMPARE(selectValue(db, u"SELECT Spell FROM Departments"_s).toString(),
                 main.data()->MakeSpell(selectValue(db, u"SELECT Name FROM Departments"_s).toString()));
    }

    // 创建副本, 资料更新 and 创建办事处数据库 on the open book, through their windows.
    void theReplicationCommandsWorkOnTheOpenBook()
    {
        const QString book = m_folder->makeBook(u"甲"_s);
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        main.show();
        ScriptedPrompter prompts;
        expectLogin(prompts);
        main.books()->OpenAccountBook(book);
        const QString folder = QFileInfo(book).absolutePath();

        const QString copy = folder + u"/副本.zvr"_s;
        // The file name is queued for the save prompt that creating a replica raises.
        prompts.expectFileName(copy);
        prompts.expectInformation(u"成功创建副本。"_s);
        main.action(u"actnFileCreateReplica"_s)->trigger();
        QCOMPARE(Replication::replicaInfo(copy).type, Replication::ReplicaType::Full);

        // The root department's id becomes the OfficeID of the row added to the copy.
        const QString root = selectValue(main.data()->connection(), u"SELECT DepartmentID FROM Departments"_s).toString();
        {
            // A separate connection adds a new department straight into the copy. It is closed and
            // its handle goes out of scope before removeDatabase.
            QSqlDatabase replica = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"replica"_s);
            replica.setDatabaseName(copy);
            QVERIFY(replica.open());
            execSql(replica, u"INSERT INTO Departments (DepartmentID, Name, Type, OfficeID) "
                             u"VALUES ('{0E000000-0000-0000-0000-000000000001}', '东区', 'D', '%1')"_s.arg(root));
            replica.close();
        }
        QSqlDatabase::removeDatabase(u"replica"_s);
        prompts.expectDialog<TDataSynchronizeForm>([&](TDataSynchronizeForm *form) {
            form->feFileName->setText(copy);
            form->rbImport->setChecked(true);
            form->btnOk->click();
        });
        prompts.expectInformation(u"资料更新成功完成。"_s);
        main.action(u"actnFileSynchronize"_s)->trigger();
        // The department added to the copy arrives in the open book exactly once.
        QCOMPARE(selectValue(main.data()->connection(), u"SELECT count(*) FROM Departments WHERE Name = '东区'"_s).toInt(), 1);

        const QString office = folder + u"/办事处.zvr"_s;
        // The replica form picks the top department, creates the office database, then closes; the
        // file name and notice queued after it answer the prompts raised by that creation.
        prompts.expectDialog<TZavoraReplicaForm>([](TZavoraReplicaForm *form) {
            form->trvDepartments->setCurrentItem(form->trvDepartments->topLevelItem(0));
            form->btnCreate->click();
            form->btnClose->click();
        });
        prompts.expectFileName(office);
        prompts.expectInformation(u"的数据库。"_s);
        main.action(u"atnFileMakeOfficeReplica"_s)->trigger();
        // An office database is a partial replica, unlike the full copy made earlier.
        QCOMPARE(Replication::replicaInfo(office).type, Replication::ReplicaType::Partial);
        // Every queued expectation has been used.
        QVERIFY(prompts.isDone());
    }
};

ZAVORA_TEST_MAIN(TestBookController)
#include "tst_bookcontroller.moc"
