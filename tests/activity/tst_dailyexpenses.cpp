// The list of other daily expenses and its dialog, driven through their widgets.

#include "activitybook.h"
#include "activitytesthelpers.h"
#include "book/money.h"
#include "dailyexpenseforms.h"
#include "dbcontrols.h"
#include "rowsource/recordref.h"
#include "testmain.h"

#include <QAction>
#include <QDate>

using namespace Qt::StringLiterals;

// Drives the daily expense list and its dialog through their widgets, checking the rows in the
// book and the texts in the status bar.
class TestDailyExpenses : public QObject
{
    Q_OBJECT

private slots:
    void listShowsTheDefaultViewAndItsCountAndTotal()
    {
        ActivityBook book;
        StatusPanels status;
        auto form = showList<TDailyExpenseBrowsesForm>(book);
        // Writes the count and the sum into panels 3 and 4 of the StatusPanels above.
        form->UpdateStatusBar();
        QCOMPARE(form->windowTitle(), u"日常开支"_s);
        QCOMPARE(gridTitles(form->Grid()), QStringList({u"类别"_s, u"雇员"_s, u"日期"_s, u"开支"_s, u"备注"_s}));
        QCOMPARE(status.panel(3), u"共有日常开支 2 条"_s);
        // The two expenses of the book summed: 300000 + 123400 = 423400.
        QCOMPARE(status.panel(4), u"合计："_s + Money::fromScaled(423400).toCurrencyString());

        // A record filter of the list limits the sum to the records that pass it.
        book.data().adsDailyExpenses.setRecordFilter(
            [](const RecordRef &row) { return row.value(u"Expense"_s).value<Money>() < Money::fromScaled(200000); });
        // The filter counts only once switched on; of the two rows, only 123400 is below 200000.
        book.data().adsDailyExpenses.setFiltered(true);
        form->UpdateStatusBar();
        QCOMPARE(status.panel(3), u"共有日常开支 1 条"_s);
        QCOMPARE(status.panel(4), u"合计："_s + Money::fromScaled(123400).toCurrencyString());
    }

    // The categories follow their Index; a new expense is dated today; one
    // without an employee is refused (the expense reports group by employee)
    // and, its employee chosen, listed and counted.
    void newExpenseWithoutEmployee()
    {
        ActivityBook book;
        // An Index of -1 sorts 电话费 ahead of the other categories, which the dialog checks below.
        book.exec(u"UPDATE SExpenses SET \"Index\" = -1 WHERE Description = '电话费'"_s);
        StatusPanels status;
        auto form = showList<TDailyExpenseBrowsesForm>(book);
        ScriptedPrompter prompts;
        prompts.expectDialog<TDailyExpensePropertiesForm>([&prompts](TDailyExpensePropertiesForm *dialog) {
            QCOMPARE(dialog->windowTitle(), u"其他开支"_s);
            QCOMPARE(dialog->dblcbExpenseType->itemText(0), u"电话费"_s);
            QCOMPARE(dialog->dblcbExpenseType->itemText(1), u"市内交通费"_s);
            QCOMPARE(dialog->dtpDate->date(), QDate::currentDate());
            chooseItem(dialog->dblcbExpenseType, u"电话费"_s);
            enterNumber(dialog->cedtExpense, u"66.6"_s);
            typeText(dialog->dbmRemark, u"手机"_s);
            // The error is expected before the click that raises it, so the prompter can answer it
            // while the click runs.
            prompts.expectError(u"“雇员”必须填写，不能为空。"_s);
            clickButton(dialog, u"确定"_s);
            // Refused, the dialog stays open for the employee to be chosen.
            QVERIFY(dialog->isVisible());
            chooseItem(dialog->dblcbEmployee->comboBox(), u"王五"_s);
            clickButton(dialog, u"确定"_s);
        });
        form->action(u"atnEditAdd"_s)->trigger();
        QVERIFY(prompts.isDone());
        // "66.6" typed into the money edit is stored as 666000, and the date as today's ISO text.
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM DailyExpenses WHERE EmployeeID = ? AND Expense = 666000 "
                             "AND Remark = '手机' AND Date = ?"_s,
                             {ActivityBook::employeeId(u"王五"_s), QDate::currentDate().toString(Qt::ISODate)})
                     .toInt(),
                 1);
        // The new row shows last in the list, with its employee's and its category's names.
        QCOMPARE(gridColumn(form->Grid(), u"雇员"_s).last(), u"王五"_s);
        QCOMPARE(gridColumn(form->Grid(), u"类别"_s).last(), u"电话费"_s);
        form->UpdateStatusBar();
        QCOMPARE(status.panel(3), u"共有日常开支 3 条"_s);
        QCOMPARE(status.panel(4), u"合计："_s + Money::fromScaled(423400 + 666000).toCurrencyString());
    }

    void pickingTheEmployeeAndCancelling()
    {
        ActivityBook book;
        const QString expense = u"{00000000-0000-0000-0000-000000000501}"_s;
        ScriptedPrompter prompts;
        prompts.expectDialog<TDailyExpensePropertiesForm>([&prompts](TDailyExpensePropertiesForm *dialog) {
            QCOMPARE(dialog->dblcbEmployee->comboBox()->currentText(), u"张三"_s);
            expectLookup(prompts, u"ZL"_s);
            // The pick button opens the lookup dialog, answered with "ZL", which finds 赵六.
            QTest::mouseClick(dialog->dblcbEmployee->pickButton(), Qt::LeftButton);
            QCOMPARE(dialog->dblcbEmployee->comboBox()->currentText(), u"赵六"_s);
            clickButton(dialog, u"取消"_s);
        });
        QVERIFY(!EditDailyExpense(book.data(), expense));
        // Cancelling leaves the record's employee as it was in the data module, not only in the
        // book.
        QCOMPARE(book.data().adsDailyExpenses.displayText(u"Employee"_s), u"张三"_s);

        prompts.expectDialog<TDailyExpensePropertiesForm>([&prompts](TDailyExpensePropertiesForm *dialog) {
            expectLookup(prompts, u"ZL"_s);
            QTest::mouseClick(dialog->dblcbEmployee->pickButton(), Qt::LeftButton);
            clickButton(dialog, u"确定"_s);
        });
        QVERIFY(EditDailyExpense(book.data(), expense));
        QCOMPARE(book.scalar(u"SELECT EmployeeID FROM DailyExpenses WHERE DailyExpenseID = ?"_s, {expense}).toString(),
                 ActivityBook::employeeId(u"赵六"_s));
    }

    // An office login lists, totals and edits its own units' expenses only.
    void anOfficeSeesItsOwnExpenses()
    {
        ActivityBook book(ActivityBook::Login::OfficeA);
        StatusPanels status;
        auto form = showList<TDailyExpenseBrowsesForm>(book);
        form->UpdateStatusBar();
        // Only 张三 is in office A's scope (部门A1 under 办事处A); 赵六 is in 部门B under the head office.
        QCOMPARE(gridColumn(form->Grid(), u"雇员"_s), QStringList({u"张三"_s}));
        QCOMPARE(status.panel(3), u"共有日常开支 1 条"_s);
        QCOMPARE(status.panel(4), u"合计："_s + Money::fromScaled(300000).toCurrencyString());

        ScriptedPrompter prompts; // no dialog for 赵六's expense, outside the scope
        // An expense outside the scope gives false and opens no dialog; the prompter expects none
        // here.
        QVERIFY(!EditDailyExpense(book.data(), u"{00000000-0000-0000-0000-000000000502}"_s));
        prompts.expectDialog<TDailyExpensePropertiesForm>([&prompts](TDailyExpensePropertiesForm *dialog) {
            typeText(dialog->dbmRemark, u"出租车"_s);
            clickButton(dialog, u"确定"_s);
        });
        QVERIFY(EditDailyExpense(book.data(), u"{00000000-0000-0000-0000-000000000501}"_s));
        // The expected dialog was shown and answered.
        QVERIFY(prompts.isDone());
        QCOMPARE(book.scalar(u"SELECT Remark FROM DailyExpenses WHERE DailyExpenseID = "
                             "'{00000000-0000-0000-0000-000000000501}'"_s)
                     .toString(),
                 u"出租车"_s);
    }
};

ZAVORA_TEST_MAIN(TestDailyExpenses)
#include "tst_dailyexpenses.moc"
