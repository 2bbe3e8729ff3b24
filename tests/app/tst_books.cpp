/*
 * Tests for choosing, creating, backing up and restoring books. Each test makes a
 * TempProgramFolder, and the code under test then reads and writes book files in that folder.
 * ScriptedPrompter is told in advance which dialogs, file names, texts and messages to expect and
 * how to answer them. SelectBook runs TZvrOpenBookForm and returns the chosen path and whether the
 * book is new. The backup tests connect a TZavoraData through a TZavoraGuarder whose login window
 * is a lambda, then call TZvrBookPropertiesForm's backupNow and restoreBackup directly;
 * RecentBooks is tested on its own.
 */
#include "book/bookconnection.h"
#include "book/sqlexec.h"
#include "bookpropertiesform.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "openbookform.h"
#include "book/programfolder.h"
#include "recentbooks.h"
#include "scriptedprompter.h"
#include "tempprogramfolder.h"
#include "testmain.h"
#include "widgets.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
void writeFile(const QString &path, const QByteArray &content)
{
    // Opening WriteOnly truncates, so an existing file ends up holding only `content`. A failed
    // open fails the test through QVERIFY, which returns only from this helper, not from the
    // calling test.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}
} // namespace

class TestBooks : public QObject
{
    Q_OBJECT

private slots:
    // Each name gets a book file, and a .txt file is added to the book folder. The list must show
    // only the books, without their extension, in the order the comment below gives.
    void listsTheBooksOfTheBookFolderInNameOrder()
    {
        TempProgramFolder folder;
        for (const QString &name : {u"上海"_s, u"北京"_s, u"重庆"_s, u"阿克苏"_s, u"账套10"_s, u"账套2"_s})
            writeFile(folder.bookPath(name), "a");
        // A file of another kind in the book folder must not show up in the list.
        writeFile(ProgramFolder::bookFolder() + u"/notes.txt"_s, "c");
        TZvrOpenBookForm form;
        QStringList names;
        for (int i = 0; i < form.lbBooks->count(); ++i)
            names << form.lbBooks->item(i)->text();
        // By pinyin (a, b, chong, shang, zhang), numbers by value.
        QCOMPARE(names, QStringList({u"阿克苏"_s, u"北京"_s, u"重庆"_s, u"上海"_s, u"账套2"_s, u"账套10"_s}));
        // With books in the folder, the form starts out set to open an existing book.
        QVERIFY(form.rbOpenExists->isChecked());
    }

    // The name is typed with spaces on both sides; the book is made under the trimmed name.
    void createsANewBookUnderTheTrimmedName()
    {
        TempProgramFolder folder;
        ScriptedPrompter prompts;
        prompts.expectDialog<TZvrOpenBookForm>([](TZvrOpenBookForm *form) {
            form->rbCreateNew->click();
            typeText(form->edtBookName, u"  华东办事处 "_s);
            clickButton(form, u"确定"_s);
        });
        QString path;
        bool isNew = false;
        QVERIFY(SelectBook(path, isNew));
        QVERIFY(isNew);
        QCOMPARE(path, folder.bookPath(u"华东办事处"_s));
        // A copy of the model book, which opens as a book.
        {
            // The block ends the QSqlDatabase handle before BookConnection::close is given the
            // same connection name.
            const QSqlDatabase book = BookConnection::open(path, u"new"_s);
            QVERIFY(selectValue(book, u"SELECT count(*) FROM ScrUsers"_s).toInt() > 0);
        }
        BookConnection::close(u"new"_s);
    }

    // Each row is a name typed into the create box and the error the form must raise for it; some
    // rows give only the start of the message. The two long rows are one over the limit: longest /
    // 3 characters at 3 bytes each, or longest one-byte letters.
    void refusesABadNameBeforeClosing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // The longest name: 255 bytes less ".zvr" and the reserve, 3 bytes to a Chinese character.
        const int longest = int(255 - 4 - TZvrOpenBookForm::NameReserve);
        QTest::newRow("same name") << u"北京"_s << u"相同名称的账套已经存在"_s;
        QTest::newRow("same once trimmed") << u" 北京  "_s << u"相同名称的账套已经存在"_s;
        QTest::newRow("outside the folder") << u"../北京"_s << u"账套名称不能包含下列字符"_s;
        QTest::newRow("blank") << u"   "_s << u"请输入新账套的名称"_s;
        // U+202E reverses the direction of the text that follows it.
        QTest::newRow("reversed text") << u"北京\u202Esx"_s << u"看不见的字符或改变文字方向"_s;
        // U+200B is a zero-width space.
        QTest::newRow("zero width space") << u"北\u200B京"_s << u"看不见的字符"_s;
        QTest::newRow("tab") << u"北\t京"_s << u"账套名称不能包含下列字符"_s;
        QTest::newRow("too long") << QString(longest / 3 + 1, u'账')
                                  << u"账套名称太长，请不要超过 %1 个汉字"_s.arg(longest / 3);
        QTest::newRow("too long in letters") << QString(longest + 1, u'a') << u"账套名称太长"_s;
    }

    // Checks that a refused name leaves the form open, leaves the existing book's bytes unchanged,
    // and adds no file to the folder, so the check runs before anything is written.
    void refusesABadNameBeforeClosing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TempProgramFolder folder;
        writeFile(folder.bookPath(u"北京"_s), "existing");
        ScriptedPrompter prompts;
        TZvrOpenBookForm form;
        form.show();
        form.rbCreateNew->click();
        form.edtBookName->setText(typed);
        prompts.expectError(message);
        clickButton(&form, u"确定"_s);
        QVERIFY(form.isVisible());
        QFile book(folder.bookPath(u"北京"_s));
        QVERIFY(book.open(QIODevice::ReadOnly));
        QCOMPARE(book.readAll(), QByteArray("existing"));
        QCOMPARE(QDir(ProgramFolder::bookFolder()).entryList(QDir::Files), QStringList{u"北京.zvr"_s});
    }

    void theLongestNameMakesABook()
    {
        TempProgramFolder folder;
        // This is exactly the limit the "too long" row exceeds by one character. Integer division
        // drops any leftover byte budget smaller than one character.
        const QString name(int(255 - 4 - TZvrOpenBookForm::NameReserve) / 3, u'账');
        ScriptedPrompter prompts;
        prompts.expectDialog<TZvrOpenBookForm>([&name](TZvrOpenBookForm *form) {
            form->rbCreateNew->click();
            form->edtBookName->setText(name);
            clickButton(form, u"确定"_s);
        });
        QString path;
        bool isNew = false;
        QVERIFY(SelectBook(path, isNew));
        QVERIFY(QFile::exists(path));
    }

    // Covers two refusals of 确定: when the folder has no books at all, and when it has books but
    // none is selected in the list.
    void openingNeedsAChosenBook()
    {
        TempProgramFolder folder;
        ScriptedPrompter prompts;
        {
            // The empty-folder form is destroyed before a book is written, so the second form is
            // built over a folder holding one book.
            TZvrOpenBookForm empty;
            empty.show();
            prompts.expectError(u"还没有账套"_s);
            clickButton(&empty, u"确定"_s);
            QVERIFY(empty.isVisible());
        }
        writeFile(folder.bookPath(u"北京"_s), "a");
        TZvrOpenBookForm form;
        form.show();
        prompts.expectError(u"请在列表中选择要打开的账套"_s);
        clickButton(&form, u"确定"_s);
        QVERIFY(form.isVisible());
    }

    void doubleClickOpensTheBook()
    {
        TempProgramFolder folder;
        writeFile(folder.bookPath(u"北京"_s), "a");
        ScriptedPrompter prompts;
        // A single click selects the item first, then a double click on it accepts the form as an
        // open of that book.
        prompts.expectDialog<TZvrOpenBookForm>([](TZvrOpenBookForm *form) {
            QListWidget *list = form->lbBooks;
            const QRect item = list->visualItemRect(list->item(0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item.center());
        });
        QString path;
        // Starts true so the test shows that SelectBook sets it to false.
        bool isNew = true;
        QVERIFY(SelectBook(path, isNew));
        QVERIFY(!isNew);
        QCOMPARE(path, folder.bookPath(u"北京"_s));
    }

    void focusChoosesTheRadioButton()
    {
        TempProgramFolder folder;
        TZvrOpenBookForm form;
        form.show();
        // Focus moves only inside the active window, so the form is made active before setFocus.
        QApplication::setActiveWindow(&form);
        // Focusing the name box chooses "create new", and focusing the list chooses "open
        // existing".
        form.edtBookName->setFocus();
        QVERIFY(form.rbCreateNew->isChecked());
        form.lbBooks->setFocus();
        QVERIFY(form.rbOpenExists->isChecked());
    }

    void recentListKeepsTenNewestFirst()
    {
        RecentBooks recent;
        // Eleven paths go on top, one more than the list holds.
        for (int i = 1; i <= 11; ++i)
            recent.putOnTop(u"/books/%1.zvr"_s.arg(i));
        QCOMPARE(recent.paths().size(), 10);
        QCOMPARE(recent.paths().first(), u"/books/11.zvr"_s);
        QCOMPARE(recent.paths().last(), u"/books/2.zvr"_s); // the 1st dropped off
        // A path already in the list moves to the front; the size stays at 10 rather than growing.
        recent.putOnTop(u"/books/5.zvr"_s);
        QCOMPARE(recent.paths().first(), u"/books/5.zvr"_s);
        QCOMPARE(recent.paths().size(), 10);
        recent.remove(u"/books/5.zvr"_s);
        QVERIFY(!recent.paths().contains(u"/books/5.zvr"_s));
    }

    // Only a login whose scope is the whole book backs it up: a login of an
    // office below the head office is refused before a file is asked for.
    void backupNeedsAWholeBookLogin()
    {
        TempProgramFolder folder;
        const QString path = folder.makeBook(u"总部"_s);
        const QString headOffice = u"{56876C91-041F-11D4-8DC9-FB823E97A00A}"_s;
        const QString office = u"{00000000-0000-0000-0000-00000000000A}"_s;
        TZavoraGuarder guarder;
        // Every login prompt is answered with the head-office department, a fixed user ID and the
        // name 管理员, so ConnectBook opens the book without showing a dialog.
        guarder.setLoginWindow([&](const Guid &) {
            return std::optional(TZavoraGuarder::LoginChoice {
                *Guid::fromString(headOffice), *Guid::fromString(u"{7A3F0B2E-6D4C-4E98-B5A1-0C2F3E4D5B6C}"_s),
                u"管理员"_s, QString() });
        });
        TZavoraData data(guarder);
        data.ConnectBook(path);
        QSqlQuery insert(data.connection());
        // Adds a department whose OfficeID is the head office, which places it below the head
        // office.
        QVERIFY(insert.exec(u"INSERT INTO Departments (DepartmentID, Name, Type, OfficeID) "
                            "VALUES ('%1', '办事处A', 'O', '%2')"_s.arg(office, headOffice)));
        // The guarder's fields are then set directly to a user of that office, and the current
        // departments are rebuilt for it.
        guarder.UserID = *Guid::fromString(u"{00000000-0000-0000-0000-0000000000AB}"_s);
        guarder.UserName = u"办事处用户"_s;
        guarder.DepartmentID = *Guid::fromString(office);
        data.BuildCurrentDepartments(guarder.DepartmentID);
        data.adsCorporations.open();
        TZvrBookPropertiesForm form(&data.adsCorporations, &data.adsSAreas, path, data.guarder());
        ScriptedPrompter prompts;
        // backupNow must throw ZavoraError; QFAIL is reached only if it returns.
        try {
            form.backupNow();
            QFAIL("an office login backed the whole book up");
        } catch (const ZavoraError &error) {
            QVERIFY2(error.message().contains(u"不能复制整个账簿"_s), qPrintable(error.message()));
        }
        // An empty prompter log shows that no file dialog or message came up before the refusal.
        QVERIFY(prompts.log().isEmpty());
    }

    void backsUpAndRestoresIntoANewBook()
    {
        TempProgramFolder folder;
        const QString path = folder.makeBook(u"总部"_s);
        TZavoraGuarder guarder;
        guarder.setLoginWindow([](const Guid &) {
            return std::optional(TZavoraGuarder::LoginChoice {
                *Guid::fromString(u"{56876C91-041F-11D4-8DC9-FB823E97A00A}"_s),
                *Guid::fromString(u"{7A3F0B2E-6D4C-4E98-B5A1-0C2F3E4D5B6C}"_s), u"管理员"_s, QString() });
        });
        TZavoraData data(guarder);
        data.ConnectBook(path);
        // A hospital row is written before the backup, and the restored book must contain it.
        data.adsHospitals.open();
        data.adsHospitals.append();
        data.adsHospitals.setValue(u"Name"_s, u"备份前的医院"_s);
        data.adsHospitals.post();
        data.adsCorporations.open();
        TZvrBookPropertiesForm form(&data.adsCorporations, &data.adsSAreas, path, data.guarder());
        // The second tab of the properties form is the data-backup page.
        QCOMPARE(form.pages->tabText(1), u"数据备份"_s);

        const QString backup = folder.path() + u"/总部备份.zvr"_s;
        {
            ScriptedPrompter prompts;
            // The backup asks for a file name, then reports the target in an information message.
            prompts.expectFileName(backup);
            prompts.expectInformation(u"已将账簿备份到"_s);
            QVERIFY(form.backupNow());
        }
        {
            ScriptedPrompter prompts;
            prompts.expectFileName(backup);
            // The name for the restored book is typed with spaces; the message and the file name
            // use the trimmed form.
            prompts.expectText(u" 恢复的账套 "_s);
            prompts.expectInformation(u"已将备份恢复为账套“恢复的账套”"_s);
            QVERIFY(form.restoreBackup());
        }
        {
            // The restored book is opened under its own connection name and checked for the
            // hospital row.
            const QSqlDatabase restored = BookConnection::open(folder.bookPath(u"恢复的账套"_s), u"restored"_s);
            QSqlQuery query(restored);
            QVERIFY(query.exec(u"SELECT count(*) FROM Hospitals WHERE Name = '备份前的医院'"_s) && query.next());
            QCOMPARE(query.value(0).toInt(), 1);
        }
        BookConnection::close(u"restored"_s);

        // A file that is no book is refused, and no book is left behind under the name.
        const QString notes = folder.path() + u"/notes.zvr"_s;
        // 4096 bytes of 'x' are not a book, so restoreBackup must throw and leave no book file
        // under the typed name.
        writeFile(notes, QByteArray(4096, 'x'));
        ScriptedPrompter prompts;
        prompts.expectFileName(notes);
        prompts.expectText(u"笔记"_s);
        QVERIFY_THROWS_EXCEPTION(ZavoraError, form.restoreBackup());
        QVERIFY(!QFileInfo::exists(folder.bookPath(u"笔记"_s)));
        data.DisconnectBook();
    }
};

ZAVORA_TEST_MAIN(TestBooks)
#include "tst_books.moc"
