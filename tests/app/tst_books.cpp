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
};

ZAVORA_TEST_MAIN(TestBooks)
#include "tst_books.moc"
