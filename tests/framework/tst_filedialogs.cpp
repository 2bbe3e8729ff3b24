// The program's file dialogs over the folder of an open book, and every other
// reader of a file the user chooses: the book keeps every lock SQLite holds on
// it. Another program opening and closing the book afterwards must neither take
// its log away nor write where this program cannot see it.

#include "prompter.h"

#include "book/bookconnection.h"
#include "book/bookfile.h"
#include "book/errors.h"
#include "book/sqlexec.h"
#include "tempprogramfolder.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Another program (the sqlite3 shell) opens the book, adds a row to `probe`
// and closes it; this program, still holding the book on `db`, must keep its
// log and see the row.
void anotherProgramWritesAndLeaves(const QSqlDatabase &db, const QString &book, int row)
{
    // The shell is looked up on the search path; without it the test fails rather than skipping.
    const QString sqlite = QStandardPaths::findExecutable(u"sqlite3"_s);
    QVERIFY2(!sqlite.isEmpty(), "the sqlite3 shell is needed as the second program");
    QProcess other;
    // busy_timeout lets the shell wait up to five seconds for locks this program holds, instead of
    // failing at once.
    other.start(sqlite, { book, u"PRAGMA busy_timeout = 5000; INSERT INTO probe VALUES (%1);"_s.arg(row) });
    QVERIFY(other.waitForFinished(30000));
    QCOMPARE(other.exitCode(), 0);
    // The log must still be there after the other program closes the book.
    QVERIFY(QFileInfo::exists(book + u"-wal"_s));
    // The probe starts at 1, so reading the new row number shows this connection sees the other
    // program's write.
    QCOMPARE(selectValue(db, u"SELECT max(x) FROM probe"_s).toInt(), row);
}

// Opens under the name "held", which cleanup closes; the probe table starts with the single value
// 1.
QSqlDatabase openWithProbe(const QString &book)
{
    QSqlDatabase db = BookConnection::open(book, u"held"_s);
    execSql(db, u"CREATE TABLE probe (x INTEGER)"_s);
    execSql(db, u"INSERT INTO probe VALUES (1)"_s);
    return db;
}

} // namespace

class TestFileDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Only "held" is closed here; the copy test closes its own "copied" connection.
    void cleanup() { BookConnection::close(u"held"_s); }

    void dialogsKeepTheOpenBooksLocks_data()
    {
        QTest::addColumn<int>("accept");
        QTest::addColumn<int>("mode");
        // The enum values go through int because the data table stores them that way; the test
        // casts them back.
        QTest::newRow("open") << int(QFileDialog::AcceptOpen) << int(QFileDialog::ExistingFile);
        QTest::newRow("save") << int(QFileDialog::AcceptSave) << int(QFileDialog::AnyFile);
        QTest::newRow("folder") << int(QFileDialog::AcceptOpen) << int(QFileDialog::Directory);
    }

    void dialogsKeepTheOpenBooksLocks()
    {
        QFETCH(int, accept);
        QFETCH(int, mode);
        TempProgramFolder folder;
        const QString book = folder.makeBook(u"账套"_s);
        // A second book so the folder lists more than one file that the filter matches.
        folder.makeBook(u"另一个"_s);
        const QSqlDatabase db = openWithProbe(book);
        // Checked before the dialog, so the later check shows the dialog left the log in place.
        QVERIFY(QFileInfo::exists(book + u"-wal"_s));

        // The dialog lists the book's folder as a user would see it, icons and types included.
        auto dialog = DialogPrompter::fileDialog(nullptr, u"选择"_s, QFileInfo(book).absolutePath(),
                                                 u"Zavora files (*.zvr)"_s, QFileDialog::AcceptMode(accept),
                                                 QFileDialog::FileMode(mode));
        // The dialog must be a widget dialog with its own file-system model; QVERIFY fails the
        // test otherwise.
        auto *model = dialog->findChild<QFileSystemModel *>();
        QVERIFY(model);
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // The model loads the folder in the background, so the test waits for its first
        // directoryLoaded signal.
        QTRY_VERIFY(!loaded.isEmpty());
        const QModelIndex root = model->index(QFileInfo(book).absolutePath());
        if (mode != QFileDialog::Directory) // a folder dialog lists the files but shows none
            QTRY_VERIFY(model->rowCount(root) > 0);
        // Asking for each entry's icon and type makes the model read the files as a user's view
        // would, the book among them.
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex index = model->index(row, 0, root);
            model->data(index, Qt::DecorationRole);
            model->type(index);
        }
        // Rendering the dialog and waiting 300 ms lets the icon and type work finish before the
        // dialog closes.
        dialog->grab();
        QTest::qWait(300);
        dialog->close();

        // Row 2 differs from the probe's 1, so the read-back proves the other program's write is
        // seen.
        anotherProgramWritesAndLeaves(db, book, 2);
    }

    void thePrintDialogsFileFieldReadsNoFile()
    {
        QPrinter printer;
        QPrintDialog dialog(&printer);
        // After guarding, every file-system model inside the print dialog must use the same icon
        // provider as the program's own file dialog.
        DialogPrompter::guardFileBrowsing(&dialog);
        const auto reference = DialogPrompter::fileDialog(nullptr, QString(), QString(), QString(),
                                                          QFileDialog::AcceptSave, QFileDialog::AnyFile);
        const QList<QFileSystemModel *> models = dialog.findChildren<QFileSystemModel *>();
        QVERIFY(!models.isEmpty());
        for (QFileSystemModel *model : models)
            QCOMPARE(model->iconProvider(), reference->iconProvider());
        auto *browse = dialog.findChild<QAbstractButton *>(u"fileBrowser"_s);
        auto *field = dialog.findChild<QLineEdit *>(u"filename"_s);
        QVERIFY(browse && field);
        ScriptedPrompter prompts;
        // The prompter answers the browse button with this name, so no real file dialog opens and
        // the field takes the answer.
        prompts.expectFileName(u"/tmp/报表.pdf"_s);
        emit browse->clicked(false);
        QVERIFY(prompts.isDone());
        QCOMPARE(field->text(), u"/tmp/报表.pdf"_s);
    }

    void chosenFilesThatAreTheOpenBookAreRefused_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("refused");
        QTest::newRow("the book") << QString() << true;
        QTest::newRow("its log") << u"-wal"_s << true;
        QTest::newRow("its index") << u"-shm"_s << true;
        // The journal does not exist, yet its name alone is enough for a refusal.
        QTest::newRow("its journal, not there") << u"-journal"_s << true;
        QTest::newRow("a link to it") << u".link"_s << true;
        QTest::newRow("another book") << u".other"_s << false;
    }

    void chosenFilesThatAreTheOpenBookAreRefused()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, refused);
        TempProgramFolder folder;
        const QString book = folder.makeBook(u"账套"_s);
        const QString other = folder.makeBook(u"另一个"_s);
        const QSqlDatabase db = openWithProbe(book);
        QString chosen = book + suffix;
        if (suffix == u".link") {
            // A link named like a picture still points at the book and must be refused.
            chosen = folder.path() + u"/链接.png"_s;
            QVERIFY(QFile::link(book, chosen));
        } else if (suffix == u".other") {
            chosen = other;
        }
        bool thrown = false;
        try {
            BookFile::refuseOpenBookFile(chosen, u"图片文件"_s);
        } catch (const ZavoraError &error) {
            thrown = true;
            // The message names the use passed in, here "图片文件".
            QVERIFY2(errorMessage(error).contains(u"不能用作图片文件"_s), error.what());
        }
        QCOMPARE(thrown, refused);
    }

    void aCopyOfTheOpenBookKeepsItsLocks()
    {
        TempProgramFolder folder;
        const QString book = folder.makeBook(u"账套"_s);
        const QSqlDatabase db = openWithProbe(book);
        const QString copy = folder.path() + u"/副本.zvr"_s;
        // The copy is taken while the book is held; the other program then writes row 3, and the
        // held connection must keep its log.
        BookFile::copyInto(book, copy);
        anotherProgramWritesAndLeaves(db, book, 3);
        {
            const QSqlDatabase copied = BookConnection::open(copy, u"copied"_s);
            // The copy holds only the probe's 1; row 3 was written after copying.
            QCOMPARE(selectValue(copied, u"SELECT max(x) FROM probe"_s).toInt(), 1);
        }
        BookConnection::close(u"copied"_s);
    }
};

ZAVORA_TEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
