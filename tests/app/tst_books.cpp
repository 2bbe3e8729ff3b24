#include "openbookform.h"
#include "book/programfolder.h"
#include "recentbooks.h"
#include "scriptedprompter.h"
#include "tempprogramfolder.h"
#include "testmain.h"
#include "widgets.h"

#include <QDir>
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
    void listsTheBooksOfTheBookFolderInNameOrder()
    {
        TempProgramFolder folder;
        for (const QString &name : {u"上海"_s, u"北京"_s, u"重庆"_s, u"阿克苏"_s, u"账套10"_s, u"账套2"_s})
            writeFile(folder.bookPath(name), "a");
        writeFile(ProgramFolder::bookFolder() + u"/notes.txt"_s, "c");
        TZvrOpenBookForm form;
        QStringList names;
        for (int i = 0; i < form.lbBooks->count(); ++i)
            names << form.lbBooks->item(i)->text();
        // By pinyin (a, b, chong, shang, zhang), numbers by value.
        QCOMPARE(names, QStringList({u"阿克苏"_s, u"北京"_s, u"重庆"_s, u"上海"_s, u"账套2"_s, u"账套10"_s}));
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
        QTest::newRow("reversed text") << u"北京\u202Esx"_s << u"看不见的字符或改变文字方向"_s;
        QTest::newRow("zero width space") << u"北\u200B京"_s << u"看不见的字符"_s;
        QTest::newRow("tab") << u"北\t京"_s << u"账套名称不能包含下列字符"_s;
        QTest::newRow("too long") << QString(longest / 3 + 1, u'账')
                                  << u"账套名称太长，请不要超过 %1 个汉字"_s.arg(longest / 3);
        QTest::newRow("too long in letters") << QString(longest + 1, u'a') << u"账套名称太长"_s;
    }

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
        writeFile(ProgramFolder::modelBookPath(), "model");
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

    void openingNeedsAChosenBook()
    {
        TempProgramFolder folder;
        ScriptedPrompter prompts;
        {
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
};

ZAVORA_TEST_MAIN(TestBooks)
#include "tst_books.moc"
