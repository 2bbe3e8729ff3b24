/*
 * Drives the replication windows and commands through a scripted user on sample books, and checks
 * the files and rows they leave behind. Each test gets a fresh data module in init, logged in
 * through a login window that never shows. It then opens a new sample book with openBook and
 * queues the dialogs, file names and messages it expects before calling the command that shows
 * them. A dialog callback plays the user inside the window, and the test checks the database
 * afterwards through separate Writer connections. Tests that narrow the login scope change the
 * shared guarder and rebuild the data module's departments.
 */
#include "replicationharness.h"

#include "datasynchronizeform.h"
#include "replication.h"
#include "replicationcommands.h"
#include "zavorareplicaform.h"

#include "departmenttree.h"
#include "widgets.h"

#include "book/dbinifile.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"

#include "testmain.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QSqlQuery>

using namespace Qt::StringLiterals;
using namespace ReplicationHarness;

// One test object runs every slot, so the temporary directory and the counter persist across tests
// while the data module is rebuilt for each one.
class TestReplicationForms : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The data module holds this guarder, so changing its user or department changes the scope the
    // commands check.
    TZavoraGuarder m_guarder;
    // Rebuilt in init and destroyed in cleanup, so each test starts with no book connected.
    std::unique_ptr<TZavoraData> m_data;
    // Keeps file names unique across tests in the shared directory; after the second openBook the
    // book is book2.zvr and a target named from m_count is target2.zvr.
    int m_count = 0;

    QString path(const QString &name) const { return m_dir.filePath(name + u".zvr"_s); }
    // Opens a fresh sample book as the administrator of the head office.
    QString openBook()
    {
        const QString book = path(u"book%1"_s.arg(++m_count));
        makeSampleBook(QStringLiteral(ZAVORA_MODEL_BOOK_FILE), book);
        m_data->ConnectBook(book);
        return book;
    }
    // Reads through a new Writer on the file rather than the data module's connection, so it shows
    // what is stored on disk.
    static QVariant value(const QString &book, const QString &sql, const QVariantList &values = {})
    {
        return Writer(book).scalar(sql, values);
    }

private slots:
    void init()
    {
        // Accepts whichever department it is offered and logs in as the administrator, so
        // connecting a book needs no real dialog.
        m_guarder.setLoginWindow([](const Guid &department) {
            return std::optional(TZavoraGuarder::LoginChoice{ department, TZavoraGuarder::AdministratorID,
                                                              u"管理员"_s, QString() });
        });
        // Built only after the login window is set.
        m_data = std::make_unique<TZavoraData>(m_guarder);
    }
    void cleanup()
    {
        // The book is disconnected before the data module is destroyed.
        m_data->DisconnectBook();
        m_data.reset();
    }

    void proposedOfficeFileNames_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << u"北方办事处"_s << u"北方办事处 - 总账.zvr"_s;
        // Each of / : ? * becomes an underscore: "南/北:办?*" gives "南_北_办__", followed by " - " and
        // the book's base name.
        QTest::newRow("refused characters") << u"南/北:办?*"_s << u"南_北_办__ - 总账.zvr"_s;
    }
    void proposedOfficeFileNames()
    {
        QFETCH(QString, unit);
        QFETCH(QString, expected);
        // The book's directory is not part of the expected name, only its base name.
        QCOMPARE(ProposedOfficeFileName(unit, u"/data/books/总账.zvr"_s), expected);
    }

    void theOfficeWindowMakesADatabasePerUnit()
    {
        const QString book = openBook();
        const QString north = path(u"north"_s);
        ScriptedPrompter prompts;
        prompts.expectDialog<TZavoraReplicaForm>([&](TZavoraReplicaForm *form) {
            QTreeWidget *tree = form->trvDepartments;
            // The login department at the root, every unit below it, all expanded.
            QCOMPARE(tree->topLevelItemCount(), 1);
            QTreeWidgetItem *root = tree->topLevelItem(0);
            QCOMPARE(root->text(0), u"总公司"_s);
            QTreeWidgetItem *northNode = findDepartmentNode(tree, *Guid::fromString(OfficeNorth));
            QVERIFY(northNode && northNode->isExpanded() && root->isExpanded());
            // Collapsing is undone, so the node must still be expanded afterwards.
            tree->collapseItem(northNode);
            QVERIFY(northNode->isExpanded());
            // Nothing selected: nothing happens.
            clickButton(form, u"创建(&M)..."_s);
            // A cancelled file dialog changes nothing, not even the book.
            tree->setCurrentItem(northNode);
            // An empty file name plays the cancelled file dialog.
            prompts.expectFileName(QString());
            clickButton(form, u"创建(&M)..."_s);
            QVERIFY(!QFile::exists(north));
            QCOMPARE(Replication::replicaInfo(book).type, Replication::ReplicaType::NotReplicable);
            // The open book itself is refused before anything changes.
            prompts.expectFileName(book);
            // The expected error only needs to contain this fragment.
            prompts.expectError(u"当前账套"_s);
            clickButton(form, u"创建(&M)..."_s);
            // The book still has all 12 hospitals after the refusal.
            QCOMPARE(value(book, u"SELECT count(*) FROM Hospitals"_s).toInt(), 12);
            prompts.expectFileName(north);
            prompts.expectInformation(u"成功创建了北方办事处的数据库。"_s);
            clickButton(form, u"创建(&M)..."_s);
            clickButton(form, u"关闭"_s);
        });
        // The queued callback runs while this call shows the window, so the checks below see the
        // files after the window has closed.
        ReplicationCommands::MakeOfficeReplica(nullptr, *m_data, m_guarder);
        QCOMPARE(Replication::replicaInfo(north).type, Replication::ReplicaType::Partial);
        // The partial replica holds only 4 of the book's 12 hospitals.
        QCOMPARE(value(north, u"SELECT count(*) FROM Hospitals"_s).toInt(), 4);
        // The replica records its office in its own System settings.
        QCOMPARE(TZavoraDBIniFile(north, u"System"_s).ReadString(u"Common"_s, u"DepartmentID"_s, {}), OfficeNorth);
        // The open book keeps working, with its login scope as it was.
        QCOMPARE(BookTestValue(), 12);
    }

    // A login of an office may make the database of its own office and units
    // only: neither a replica of the whole book nor another office's database,
    // and no file is asked for or written.
    void copiesNeedTheRightScope()
    {
        openBook();
        m_guarder.UserID = *Guid::fromString(u"{00000000-0000-0000-0000-0000000000AB}"_s);
        m_guarder.UserName = u"北方用户"_s;
        m_guarder.DepartmentID = *Guid::fromString(OfficeNorth);
        // Rebuilding the current departments makes the data module follow the north office login.
        m_data->BuildCurrentDepartments(m_guarder.DepartmentID);
        // Yields the ZavoraError message, or an empty string when the copy ran without throwing.
        const auto refusal = [](const std::function<void()> &copy) {
            try {
                copy();
            } catch (const ZavoraError &error) {
                return error.message();
            }
            return QString();
        };
        {
            ScriptedPrompter prompts;
            QVERIFY(refusal([&] { ReplicationCommands::CreateBookReplica(nullptr, *m_data); })
                        .contains(u"不能复制整个账簿"_s));
            QVERIFY(refusal([&] { CreateOfficeDatabase(nullptr, *m_data, *Guid::fromString(OfficeSouth), u"南方办事处"_s); })
                        .contains(u"不包括"_s));
            // Both refusals came before any prompt was shown.
            QVERIFY(prompts.log().isEmpty());
        }
        const QString sales = path(u"north-sales"_s);
        ScriptedPrompter prompts;
        prompts.expectFileName(sales);
        // North sales is one of the north office's own units, so this copy is allowed.
        QVERIFY(CreateOfficeDatabase(nullptr, *m_data, *Guid::fromString(OfficeNorthSales), u"北方销售部"_s));
        QCOMPARE(Replication::replicaInfo(sales).type, Replication::ReplicaType::Partial);
    }

    void importBringsTheTargetsChangesIn()
    {
        const QString book = openBook();
        const QString target = path(u"target%1"_s.arg(m_count));
        ScriptedPrompter prompts;
        prompts.expectFileName(target);
        QVERIFY(ReplicationCommands::CreateBookReplica(nullptr, *m_data));
        // The two sides change different rows, so synchronizing them gives no conflict.
        Writer(book).exec(u"UPDATE Hospitals SET Name = '总部改' WHERE HospitalID = ?1"_s, { hospitalId(1) });
        Writer(target).exec(u"UPDATE Hospitals SET Name = '副本改' WHERE HospitalID = ?1"_s, { hospitalId(2) });

        prompts.expectDialog<TDataSynchronizeForm>([&](TDataSynchronizeForm *form) {
            // Both directions is the default.
            QVERIFY(form->rbBoth->isChecked());
            QVERIFY(form->lblStatus->text().isEmpty());
            // A path where there is no file: nothing happens, the window stays.
            form->feFileName->setText(m_dir.filePath(u"missing.zvr"_s));
            clickButton(form, u"确定"_s);
            // The missing file leaves the window open, ready for another path.
            QVERIFY(form->isVisible());
            form->feFileName->setText(target);
            form->rbImport->setChecked(true);
            prompts.expectInformation(u"资料更新成功完成。"_s);
            clickButton(form, u"确定"_s);
        });
        ReplicationCommands::Synchronize(nullptr, *m_data);
        QCOMPARE(value(book, u"SELECT Name FROM Hospitals WHERE HospitalID = ?1"_s, { hospitalId(2) }).toString(), u"副本改"_s);
        // Import only: the book took the target's change, but the target kept its own name for
        // hospital 1.
        QCOMPARE(value(target, u"SELECT Name FROM Hospitals WHERE HospitalID = ?1"_s, { hospitalId(1) }).toString(), u"医院1"_s);

        prompts.expectDialog<TDataSynchronizeForm>([&](TDataSynchronizeForm *form) {
            form->feFileName->setText(target);
            form->rbExport->setChecked(true);
            prompts.expectInformation(u"资料更新成功完成。"_s);
            clickButton(form, u"确定"_s);
        });
        ReplicationCommands::Synchronize(nullptr, *m_data);
        // The export then carries the book's change into the target.
        QCOMPARE(value(target, u"SELECT Name FROM Hospitals WHERE HospitalID = ?1"_s, { hospitalId(1) }).toString(), u"总部改"_s);
    }

    void conflictsAreListedAndPrintable()
    {
        const QString book = openBook();
        const QString target = path(u"conflict%1"_s.arg(m_count));
        ScriptedPrompter prompts;
        prompts.expectFileName(target);
        QVERIFY(ReplicationCommands::CreateBookReplica(nullptr, *m_data));
        Writer(book).exec(u"UPDATE Hospitals SET Name = '总部的名' WHERE HospitalID = ?1"_s, { hospitalId(3) });
        // Both sides change the same row, which makes a conflict.
        Writer(target).exec(u"UPDATE Hospitals SET Name = '副本的名' WHERE HospitalID = ?1"_s, { hospitalId(3) });
        prompts.expectDialog<TDataSynchronizeForm>([&](TDataSynchronizeForm *form) {
            QCOMPARE(form->grdConflicts->rowCount(), 0);
            form->feFileName->setText(target);
            prompts.expectInformation(u"冲突"_s);
            clickButton(form, u"确定"_s);
            // With conflicts the window stays open and lists the value that lost.
            QVERIFY(form->isVisible());
            QCOMPARE(form->grdConflicts->rowCount(), 1);
            QCOMPARE(form->grdConflicts->item(0, 1)->text(), u"医院"_s);
            // Column 4 holds the book's value and column 5 the target's. The target's value is the
            // one that lost.
            QCOMPARE(form->grdConflicts->item(0, 4)->text(), u"总部的名"_s);
            QCOMPARE(form->grdConflicts->item(0, 5)->text(), u"副本的名"_s);
            QVERIFY(form->conflictsHtml().contains(u"副本的名"_s));
            // Cancelling only closes the window; the synchronization has already been applied.
            clickButton(form, u"取消"_s);
        });
        ReplicationCommands::Synchronize(nullptr, *m_data);
        // The book's value won and was written into the target.
        QCOMPARE(value(target, u"SELECT Name FROM Hospitals WHERE HospitalID = ?1"_s, { hospitalId(3) }).toString(), u"总部的名"_s);
    }

private:
    int BookTestValue() const
    {
        // Uses the data module's own connection, unlike value, so it shows what the open book
        // sees.
        QSqlQuery query(m_data->connection());
        query.exec(u"SELECT count(*) FROM Hospitals"_s);
        // Gives -1 when the query returns no row.
        return query.next() ? query.value(0).toInt() : -1;
    }
};

// Builds the test executable's main for this class.
ZAVORA_TEST_MAIN(TestReplicationForms)
#include "tst_replicationforms.moc"
