#include "book/bookconnection.h"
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
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}
} // namespace

class TestBooks : public QObject
{
    Q_OBJECT

private slots:
    void listsTheBooksOfTheBookFolder()
    {
        TempProgramFolder folder;
        writeFile(folder.bookPath(u"北京"_s), "a");
        writeFile(folder.bookPath(u"上海"_s), "b");
        writeFile(ProgramFolder::bookFolder() + u"/notes.txt"_s, "c");
        TZvrOpenBookForm form;
        QStringList names;
        for (int i = 0; i < form.lbBooks->count(); ++i)
            names << form.lbBooks->item(i)->text();
        const QStringList listed = QDir(ProgramFolder::bookFolder())
                                       .entryList({u"*.zvr"_s}, QDir::Files, QDir::Unsorted)
                                       .replaceInStrings(u".zvr"_s, QString());
        QCOMPARE(names, listed);
        QCOMPARE(names.size(), 2);
        QVERIFY(form.rbOpenExists->isChecked());
    }

    void createsANewBookUnderTheTrimmedName()
    {
        TempProgramFolder folder;
        writeFile(ProgramFolder::modelBookPath(), "model");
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
        QFile book(path);
        QVERIFY(book.open(QIODevice::ReadOnly));
        QCOMPARE(book.readAll(), QByteArray("model"));
    }

    void refusesAnExistingOrUnsafeName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("same name") << u"北京"_s << u"相同名称的账套已经存在"_s;
        QTest::newRow("same once trimmed") << u" 北京  "_s << u"相同名称的账套已经存在"_s;
        QTest::newRow("outside the folder") << u"../北京"_s << u"账套名称不能包含"_s;
    }

    void refusesAnExistingOrUnsafeName()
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
    }

    void okWithoutANameOrSelectionDoesNothing()
    {
        TempProgramFolder folder;
        writeFile(folder.bookPath(u"北京"_s), "a");
        TZvrOpenBookForm form;
        form.show();
        clickButton(&form, u"确定"_s); // nothing selected
        QVERIFY(form.isVisible());
        form.rbCreateNew->click();
        form.edtBookName->setText(u"   "_s);
        clickButton(&form, u"确定"_s);
        QVERIFY(form.isVisible());
    }

    void doubleClickOpensTheBook()
    {
        TempProgramFolder folder;
        writeFile(folder.bookPath(u"北京"_s), "a");
        ScriptedPrompter prompts;
        prompts.expectDialog<TZvrOpenBookForm>([](TZvrOpenBookForm *form) {
            QListWidget *list = form->lbBooks;
            const QRect item = list->visualItemRect(list->item(0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item.center());
        });
        QString path;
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
        QApplication::setActiveWindow(&form);
        form.edtBookName->setFocus();
        QVERIFY(form.rbCreateNew->isChecked());
        form.lbBooks->setFocus();
        QVERIFY(form.rbOpenExists->isChecked());
    }

    void recentListKeepsTenNewestFirst()
    {
        RecentBooks recent;
        for (int i = 1; i <= 11; ++i)
            recent.putOnTop(u"/books/%1.zvr"_s.arg(i));
        QCOMPARE(recent.paths().size(), 10);
        QCOMPARE(recent.paths().first(), u"/books/11.zvr"_s);
        QCOMPARE(recent.paths().last(), u"/books/2.zvr"_s); // the 1st dropped off
        recent.putOnTop(u"/books/5.zvr"_s);
        QCOMPARE(recent.paths().first(), u"/books/5.zvr"_s);
        QCOMPARE(recent.paths().size(), 10);
        recent.remove(u"/books/5.zvr"_s);
        QVERIFY(!recent.paths().contains(u"/books/5.zvr"_s));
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
        data.adsHospitals.open();
        data.adsHospitals.append();
        data.adsHospitals.setValue(u"Name"_s, u"备份前的医院"_s);
        data.adsHospitals.post();
        data.adsCorporations.open();
        TZvrBookPropertiesForm form(&data.adsCorporations, &data.adsSAreas, path);
        QCOMPARE(form.pages->tabText(1), u"数据备份"_s);

        const QString backup = folder.path() + u"/总部备份.zvr"_s;
        {
            ScriptedPrompter prompts;
            prompts.expectFileName(backup);
            prompts.expectInformation(u"已将账簿备份到"_s);
            QVERIFY(form.backupNow());
        }
        {
            ScriptedPrompter prompts;
            prompts.expectFileName(backup);
            prompts.expectText(u" 恢复的账套 "_s);
            prompts.expectInformation(u"已将备份恢复为账套“恢复的账套”"_s);
            QVERIFY(form.restoreBackup());
        }
        {
            const QSqlDatabase restored = BookConnection::open(folder.bookPath(u"恢复的账套"_s), u"restored"_s);
            QSqlQuery query(restored);
            QVERIFY(query.exec(u"SELECT count(*) FROM Hospitals WHERE Name = '备份前的医院'"_s) && query.next());
            QCOMPARE(query.value(0).toInt(), 1);
        }
        BookConnection::close(u"restored"_s);

        // A file that is no book is refused, and no book is left behind under the name.
        const QString notes = folder.path() + u"/notes.zvr"_s;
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
