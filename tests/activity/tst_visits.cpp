// The visit list and the visit dialog, driven through their widgets.

#include "activityactions.h"
#include "activitybook.h"
#include "dailyexpenseforms.h"
#include "ployforms.h"
#include "activitytesthelpers.h"
#include "book/money.h"
#include "dbcontrols.h"
#include "rowsource/recordref.h"
#include "testmain.h"
#include "visitforms.h"

#include <QAction>
#include <QDate>

using namespace Qt::StringLiterals;

namespace {

// Formats the status bar's sum panel for a total in scaled units; an expense typed as 88.5 is
// stored as 885000, so one currency unit is 10000 scaled units.
QString total(qint64 scaled)
{
    return u"合计："_s + Money::fromScaled(scaled).toCurrencyString();
}

// Key of a sample visit whose employee shows as 张三 and whose HospitalID is null in the book, as
// the cancel test checks before and after.
const QString zhangsanVisit = u"{00000000-0000-0000-0000-000000000401}"_s;

} // namespace

class TestVisits : public QObject
{
    Q_OBJECT

private slots:
    // The sample book holds three visits totalling 3505000 scaled units, listed under the default
    // view's ten column titles.
    void listShowsTheDefaultViewAndItsCountAndTotal()
    {
        ActivityBook book;
        StatusPanels status;
        auto form = showList<TVisitBrowseForm>(book);
        // The panels are filled only by UpdateStatusBar, so it runs before any panel is read.
        form->UpdateStatusBar();
        QCOMPARE(gridTitles(form->Grid()), QStringList({u"雇员"_s, u"日期"_s, u"产品"_s, u"医院"_s, u"科室"_s,
                                                       u"被访人"_s, u"开支"_s, u"效果估计"_s, u"凭证"_s, u"备注"_s}));
        QCOMPARE(form->windowTitle(), u"活动"_s);
        QCOMPARE(status.panel(3), u"共有活动 3 次"_s);
        QCOMPARE(status.panel(4), total(3505000));

        // A filter of the list limits the count and the sum to the rows that pass it.
        book.data().adsVisits.setRecordFilter(
            [](const RecordRef &row) { return row.value(u"Expense"_s).value<Money>() > Money::fromScaled(600000); });
        // The filter takes effect only once filtering is switched on. One row fails Expense >
        // 600000, so the count goes from 3 to 2 and the sum drops by 500000, from 3505000 to
        // 3005000.
        book.data().adsVisits.setFiltered(true);
        form->UpdateStatusBar();
        QCOMPARE(status.panel(3), u"共有活动 2 次"_s);
        QCOMPARE(status.panel(4), total(3005000));
    }

    // A new visit is dated today; the pick buttons write the chosen keys; the
    // list shows the saved visit at once, the status bar at its next update.
    void newVisitThroughTheDialog()
    {
        ActivityBook book;
        StatusPanels status;
        auto form = showList<TVisitBrowseForm>(book);
        form->UpdateStatusBar();

        // Each prompt the code opens must match the next queued expectation, in order; the lambda
        // drives the visit dialog when it appears.
        ScriptedPrompter prompts;
        prompts.expectDialog<TVisitPropertiesForm>([&prompts](TVisitPropertiesForm *dialog) {
            QCOMPARE(dialog->windowTitle(), u"活动"_s);
            QCOMPARE(dialog->dtpDate->date(), QDate::currentDate());
            chooseItem(dialog->dblcbEmployee->comboBox(), u"王五"_s);
            // Each lookup is queued before its pick button is clicked, because the click opens the
            // prompt that consumes it.
            expectLookup(prompts, u"XHYY"_s);
            QTest::mouseClick(dialog->dblcbHospital->pickButton(), Qt::LeftButton);
            expectLookup(prompts, u"XNK"_s);
            QTest::mouseClick(dialog->dblcbHspDepartment->pickButton(), Qt::LeftButton);
            expectLookup(prompts, u"刘"_s);
            QTest::mouseClick(dialog->dblcbLinkman->pickButton(), Qt::LeftButton);
            // After the contact pick, the department combo still reads 心内科.
            QCOMPARE(dialog->dblcbHspDepartment->comboBox()->currentText(), u"心内科"_s);
            chooseItem(dialog->dblcbVoucher, u"发票"_s);
            // "88.5" is stored as 885000, the figure the query below looks for.
            enterNumber(dialog->cedtExpense, u"88.5"_s);
            clickButton(dialog, u"确定"_s);
        });
        // The add action opens the dialog; isDone then proves every scripted prompt was used.
        form->action(u"atnEditAdd"_s)->trigger();
        QVERIFY(prompts.isDone());

        const QString employee = ActivityBook::employeeId(u"王五"_s);
        // Exactly one row must carry the three chosen keys, the scaled expense and today's date in
        // ISO form.
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Visits WHERE EmployeeID = ? AND HospitalID = ? AND LinkmanID = ? "
                             "AND Expense = 885000 AND Date = ?"_s,
                             {employee, ActivityBook::hospital, ActivityBook::linkman,
                              QDate::currentDate().toString(Qt::ISODate)})
                     .toInt(),
                 1);
        QCOMPARE(book.scalar(u"SELECT D.Description FROM Visits V JOIN SHspDepartments D "
                             "ON D.DepartmentID = V.HspDepartmentID WHERE V.EmployeeID = ?"_s,
                             {employee})
                     .toString(),
                 u"心内科"_s);
        // The new visit is the grid's last row and shows up without a status bar update.
        QCOMPARE(gridColumn(form->Grid(), u"科室"_s).last(), u"心内科"_s);
        QCOMPARE(gridColumn(form->Grid(), u"医院"_s).last(), u"协和医院"_s);
        // The count panel keeps its old value until UpdateStatusBar runs; then it counts the
        // fourth visit and the sum gains 885000.
        QCOMPARE(status.panel(3), u"共有活动 3 次"_s);
        form->UpdateStatusBar();
        QCOMPARE(status.panel(3), u"共有活动 4 次"_s);
        QCOMPARE(status.panel(4), total(3505000 + 885000));
    }

    // A visit needs its employee (the expense reports group by employee) and
    // its date: without either OK says which and keeps the window open. The
    // rest may stay empty.
    void aVisitWithoutHospitalContactOrProductIsListedAndCounted()
    {
        ActivityBook book;
        StatusPanels status;
        auto form = showList<TVisitBrowseForm>(book);
        ScriptedPrompter prompts;
        // The missing-field errors come in this order: employee first, then the date once the
        // employee is chosen.
        prompts.expectDialog<TVisitPropertiesForm>([&prompts, &book](TVisitPropertiesForm *dialog) {
            prompts.expectError(u"“雇员”必须填写，不能为空。"_s);
            clickButton(dialog, u"确定"_s);
            QVERIFY(dialog->isVisible());
            chooseItem(dialog->dblcbEmployee->comboBox(), u"王五"_s);
            // Select-all and Delete empty the date editor, which a new visit fills with today.
            dialog->dtpDate->selectAll();
            QTest::keyClick(dialog->dtpDate, Qt::Key_Delete);
            prompts.expectError(u"“日期”必须填写，不能为空。"_s);
            clickButton(dialog, u"确定"_s);
            QVERIFY(dialog->isVisible());
            // Still three rows: the refused OK clicks wrote nothing to the book.
            QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Visits"_s).toInt(), 3);
            typeText(dialog->dtpDate, u"2026/12/20"_s);
            // "10" adds 100000 scaled units to the sum, as the last check shows.
            enterNumber(dialog->cedtExpense, u"10"_s);
            clickButton(dialog, u"确定"_s);
        });
        QVERIFY(NewVisit(book.data(), form.get()));
        QCOMPARE(form->Grid()->model()->rowCount(), 4);
        QCOMPARE(gridColumn(form->Grid(), u"雇员"_s).last(), u"王五"_s);
        QCOMPARE(gridColumn(form->Grid(), u"日期"_s).last(), u"2026-12-20"_s);
        // Hospital, contact and product were never set, so their cells are empty strings.
        for (const QString &title : {u"医院"_s, u"被访人"_s, u"产品"_s})
            QCOMPARE(gridColumn(form->Grid(), title).last(), QString());
        form->UpdateStatusBar();
        QCOMPARE(status.panel(3), u"共有活动 4 次"_s);
        QCOMPARE(status.panel(4), total(3505000 + 100000));
    }

    // Cancel after picking a hospital leaves the visit as it was, in the list and in the book.
    void cancelAfterAPickLeavesTheVisitAsItWas()
    {
        ActivityBook book;
        ScriptedPrompter prompts;
        prompts.expectDialog<TVisitPropertiesForm>([&prompts](TVisitPropertiesForm *dialog) {
            // The dialog opens on the stored visit's values.
            QCOMPARE(dialog->dblcbEmployee->comboBox()->currentText(), u"张三"_s);
            expectLookup(prompts, u"协和"_s);
            QTest::mouseClick(dialog->dblcbHospital->pickButton(), Qt::LeftButton);
            QCOMPARE(dialog->dblcbHospital->comboBox()->currentText(), u"协和医院"_s);
            clickButton(dialog, u"取消"_s);
        });
        // Cancel makes EditVisit return false; the row source must be back in Browse with the
        // picked hospital discarded, and the stored row must still hold a null hospital.
        QVERIFY(!EditVisit(book.data(), zhangsanVisit));
        RowSource &visits = book.data().adsVisits;
        QCOMPARE(visits.state(), RowSourceState::Browse);
        QVERIFY(!visits.value(u"HospitalID"_s).isValid());
        QVERIFY(book.scalar(u"SELECT HospitalID FROM Visits WHERE VisitID = ?"_s, {zhangsanVisit}).isNull());
    }

    // The main window's three commands open the three lists, each once.
    void theMainWindowsCommandsOpenTheLists()
    {
        ActivityBook book;
        StatusPanels host;
        // The folder's first three commands; the sales and business corps follow.
        const EntityActions actions = activityActions().mid(0, 3);
        QStringList names;
        for (const EntityAction &action : actions)
            names << action.actionName;
        QCOMPARE(names, QStringList({u"actnDataVisitBrowse"_s, u"actnDataPloiesExplorer"_s,
                                     u"actnDataOtherDailyExpense"_s}));
        // Each of the three actions runs once with nullptr as its first argument; the first then
        // runs a second time.
        for (const EntityAction &action : actions)
            action.run(nullptr, book.data());
        actions.first().run(nullptr, book.data());
        const QList<QWidget *> forms = host.childForms();
        QCOMPARE(forms.size(), 3); // the visit list brought forward, not made again
        // Counts open forms that cast to the given class, subclasses included.
        const auto count = [&forms](const QMetaObject &form) {
            return std::count_if(forms.begin(), forms.end(), [&form](QWidget *f) { return form.cast(f) != nullptr; });
        };
        QCOMPARE(count(TVisitBrowseForm::staticMetaObject), 1);
        QCOMPARE(count(TPloiesBrowseForm::staticMetaObject), 1);
        QCOMPARE(count(TDailyExpenseBrowsesForm::staticMetaObject), 1);
        // The list is fetched again on each pass because deleting a form removes it from the
        // host's children.
        while (!host.childForms().isEmpty())
            delete host.childForms().first();
    }

    void editingAVisitThatIsNotListedDoesNothing()
    {
        // Logged in as OfficeA, the row source holds only the two visits in that login's scope.
        ActivityBook book(ActivityBook::Login::OfficeA);
        ScriptedPrompter prompts; // no dialog expected
        // For a key outside the loaded rows EditVisit returns false without opening a dialog; with
        // no expectDialog queued, a dialog would not match the script.
        QVERIFY(!EditVisit(book.data(), u"{00000000-0000-0000-0000-000000000403}"_s)); // 赵六's, outside the scope
        QCOMPARE(book.data().adsVisits.recordCount(), 2);
    }
};

ZAVORA_TEST_MAIN(TestVisits)
#include "tst_visits.moc"
