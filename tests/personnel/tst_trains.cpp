// The training list and the training window: a new training's unit, the
// count in the status bar, cancelling, a required name, an unknown key, and
// a training whose unit is gone.

#include "datamodule/zavoradata.h"
#include "personnelbook.h"
#include "statushost.h"
#include "testmain.h"
#include "trainsbrowseform.h"
#include "widgets.h"
#include "zvrdbgrid.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

#include <memory>

using namespace Qt::StringLiterals;
using P = PersonnelBook;

// Each test gets a fresh book holding three trainings and a list window over it. Two trainings
// belong to existing units; the third names a unit that does not exist.
class TestTrains : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PersonnelBook> m_book;
    std::unique_ptr<StatusHost> m_host;
    TTrainsBrowseForm *m_form = nullptr;

    // Shortcut to the dataset the list window shows; it is shared through the book's data.
    RowSource &trains() { return m_book->data().adsTrains; }

private slots:
    void init()
    {
        m_book = std::make_unique<PersonnelBook>();
        m_host = std::make_unique<StatusHost>();
        // The third training's DepartmentID matches no unit.
        m_book->exec(u"INSERT INTO Trains (TrainID, Description, DepartmentID) VALUES "
                     "('{00000000-0000-0000-0000-0000000000F1}', '销售培训', ?), "
                     "('{00000000-0000-0000-0000-0000000000F2}', '产品培训', ?), "
                     "('{00000000-0000-0000-0000-0000000000F3}', '旧培训', '{00000000-0000-0000-0000-00000000DEAD}')"_s,
                     {P::departmentB.toString(), P::officeA.toString()});
        m_form = new TTrainsBrowseForm(m_book->data());
        m_form->show();
        // The dataset is read asynchronously, so every test starts after reading has finished.
        QTRY_VERIFY(trains().isOpen() && !trains().isReading());
    }
    // The form goes first, before the book it reads from.
    void cleanup()
    {
        delete m_form;
        m_host.reset();
        m_book.reset();
    }

    void listShowsItsDefaultViewAndCount()
    {
        QCOMPARE(m_form->windowTitle(), u"培训"_s);
        // The selected fields appear in the same order as the column titles checked below.
        QCOMPARE(m_form->SelectedFields(), u"Description; StartDate; EndDate; Department; Remark"_s);
        QStringList titles;
        for (int column = 0; column < m_form->Grid()->model()->columnCount(); ++column)
            titles << m_form->Grid()->model()->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(titles, QStringList({u"名称"_s, u"开始日期"_s, u"结束日期"_s, u"部门/办事处"_s, u"备注"_s}));
        // The status bar is updated explicitly before panel 3 is read.
        m_form->UpdateStatusBar();
        // The training whose unit is gone is counted too.
        QCOMPARE(m_host->panels.value(3), u"共有培训 3 条"_s);
        // A training whose unit was deleted shows an empty unit.
        QVERIFY(trains().locate(u"Description"_s, u"旧培训"_s));
        QCOMPARE(trains().displayText(u"Department"_s), QString());
        QVERIFY(trains().locate(u"Description"_s, u"销售培训"_s));
        QCOMPARE(trains().displayText(u"Department"_s), u"部门B"_s);
    }

    // A new training is held by the book's own unit until another is chosen.
    void newTrainingTakesTheBooksUnit()
    {
        ScriptedPrompter prompts;
        prompts.expectDialog<TTrainPropForm>([](TTrainPropForm *form) {
            auto *unit = form->findChild<QComboBox *>(u"dblcbDepartment"_s);
            // 总公司 is the root unit, P::root, checked after the save.
            QCOMPARE(unit->currentText(), u"总公司"_s);
            auto *name = form->findChild<QLineEdit *>(u"dbeDescription"_s);
            name->setFocus();
            typeText(name, u"新人培训"_s);
            clickButton(form, u"确定"_s);
        });
        m_form->action(u"atnEditAdd"_s)->trigger();
        QVERIFY(prompts.isDone());
        QCOMPARE(m_book->scalar(u"SELECT DepartmentID FROM Trains WHERE Description = '新人培训'"_s).toString(),
                 P::root.toString());
    }

    void cancelledOrNamelessTrainingLeavesNoRow()
    {
        ScriptedPrompter prompts;
        prompts.expectDialog<TTrainPropForm>([](TTrainPropForm *form) { clickButton(form, u"取消"_s); });
        // Cancelling returns false and adds no row to the dataset.
        QVERIFY(!NewTrain(m_book->data()));
        QCOMPARE(trains().recordCount(), 3);
        prompts.expectDialog<TTrainPropForm>([&](TTrainPropForm *form) {
            // Saving with no name shows an error mentioning 名称, and the window stays open.
            prompts.expectError(u"名称"_s);
            clickButton(form, u"确定"_s);
            QVERIFY(form->isVisible());
            clickButton(form, u"取消"_s);
        });
        QVERIFY(!NewTrain(m_book->data()));
        QVERIFY(prompts.isDone());
        // Neither attempt wrote a row, in the table or in the dataset.
        QCOMPARE(m_book->count(u"Trains"_s), 3);
        QCOMPARE(trains().recordCount(), 3);
    }

    void editingAnUnknownTrainingDoesNothing()
    {
        // No dialog is scripted, so any window opened here would be unexpected. A key not in
        // Trains makes `EditTrain` return false.
        ScriptedPrompter prompts; // no window expected
        QVERIFY(!EditTrain(m_book->data(), Guid::create()));
    }

    void editChangesTheTraining()
    {
        ScriptedPrompter prompts;
        prompts.expectDialog<TTrainPropForm>([](TTrainPropForm *form) {
            auto *name = form->findChild<QLineEdit *>(u"dbeDescription"_s);
            QCOMPARE(name->text(), u"产品培训"_s);
            name->setFocus();
            // The typed text is appended to the existing name, giving 产品培训二.
            typeText(name, u"二"_s);
            clickButton(form, u"确定"_s);
        });
        QVERIFY(EditTrain(m_book->data(), *Guid::fromString(u"{00000000-0000-0000-0000-0000000000F2}"_s)));
        QCOMPARE(m_book->count(u"Trains"_s, u"Description = '产品培训二'"_s), 1);
    }
};

ZAVORA_TEST_MAIN(TestTrains)
#include "tst_trains.moc"
