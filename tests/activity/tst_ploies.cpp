// The promotion list, the promotion dialog with its participants and the
// equal split, and the participant dialog, driven through their widgets.

#include "activitybook.h"
#include "activitytesthelpers.h"
#include "book/money.h"
#include "dbcontrols.h"
#include "expensesplit.h"
#include "ployforms.h"
#include "testmain.h"

#include <QAction>
#include <QPushButton>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// Parses a fixed amount text. The optional from fromString is dereferenced without a check, so
// pass only texts known to parse.
Money money(const char *text)
{
    return *Money::fromString(QString::fromLatin1(text));
}

// Builds the expected amounts in the order given. Split results and stored expenses are compared
// as ordered lists, so order matters.
QList<Money> amounts(std::initializer_list<const char *> texts)
{
    QList<Money> list;
    for (const char *text : texts)
        list << money(text);
    return list;
}

// The participants' expenses as the dialog's grid lists them.
QStringList expensesShown(TPloyPropertiesForm *dialog)
{
    // Reads what the grid shows in its "开支" column, not the stored values. Until OK, the
    // participants live only in the dialog's batch.
    return gridColumn(dialog->dbgPloyEmployees, u"开支"_s);
}

// Adds a participant through "添加" and the participant dialog.
void addParticipant(ScriptedPrompter &prompts, TPloyPropertiesForm *dialog, const QString &employee,
                    const QString &expense = {})
{
    // The participant dialog's handler is queued before the click on 添加 below, because that click
    // is what opens the dialog. Queued after the click, nothing would be waiting to fill it in.
    prompts.expectDialog<TPloyEmployeeEditForm>([employee, expense](TPloyEmployeeEditForm *participant) {
        QCOMPARE(participant->windowTitle(), u"活动角色"_s);
        chooseItem(participant->dblcbEmployee, employee);
        chooseItem(participant->dblcbPloyRole, u"参加者"_s);
        // With no expense given, the expense box keeps the value the participant dialog opens
        // with.
        if (!expense.isEmpty())
            enterNumber(participant->cedtExpense, expense);
        clickButton(participant, u"确定"_s);
    });
    QTest::mouseClick(dialog->sbAdd, Qt::LeftButton);
}

void setTotal(TPloyPropertiesForm *dialog, const QString &text)
{
    // Selects everything first so the typed text replaces the box's contents instead of being
    // appended to them.
    dialog->cedtTotalExpense->selectAll();
    typeText(dialog->cedtTotalExpense, text);
}

// Reads what is stored in the database rather than what the dialog shows. Rows are ordered by
// rowid so they come back in the order the participants were saved.
QList<Money> participantExpenses(const ActivityBook &book, const QString &ployId)
{
    QList<Money> list;
    QSqlQuery query(book.db());
    query.prepare(u"SELECT Expense FROM PloyEmployees WHERE PloyID = ? ORDER BY rowid"_s);
    query.addBindValue(ployId);
    query.exec();
    while (query.next())
        list << Money::fromScaled(query.value(0).toLongLong());
    return list;
}

} // namespace

class TestPloies : public QObject
{
    Q_OBJECT

private slots:
    // Each share is total ÷ n in ten-thousandths (ties to even), the last takes
    // the rest, and the shares always add up to the total.
    void equalSplit_data()
    {
        // Worked in ten-thousandths, 100/3 is 1000000/3 = 333333.33, which rounds to 333333
        // (33.3333). The last share takes 1000000 − 2×333333 = 333334.
        QTest::addColumn<QString>("total");
        QTest::addColumn<int>("participants");
        QTest::addColumn<QList<Money>>("shares");
        QTest::newRow("100/3") << u"100"_s << 3 << amounts({"33.3333", "33.3333", "33.3334"});
        QTest::newRow("0.01/3") << u"0.01"_s << 3 << amounts({"0.0033", "0.0033", "0.0034"});
        // 0.0005 is 5 units, and 5/2 = 2.5 ties to even 2. The last share takes 5 − 2 = 3. In the
        // next row, 15/2 = 7.5 ties to even 8 and the rest is 7.
        QTest::newRow("0.0005/2: a tie rounds to even") << u"0.0005"_s << 2 << amounts({"0.0002", "0.0003"});
        QTest::newRow("0.0015/2: a tie rounds to even") << u"0.0015"_s << 2 << amounts({"0.0008", "0.0007"});
        QTest::newRow("-100/3") << u"-100"_s << 3 << amounts({"-33.3333", "-33.3333", "-33.3334"});
        QTest::newRow("-0.0005/2") << u"-0.0005"_s << 2 << amounts({"-0.0002", "-0.0003"});
        // 20000/3 = 6666.67 rounds up to 6667. That leaves the last share 20000 − 13334 = 6666,
        // smaller than the others.
        QTest::newRow("2/3 rounds up") << u"2"_s << 3 << amounts({"0.6667", "0.6667", "0.6666"});
        QTest::newRow("any/1") << u"1234.5678"_s << 1 << amounts({"1234.5678"});
        QTest::newRow("-7/1") << u"-7"_s << 1 << amounts({"-7"});
        QTest::newRow("0/4") << u"0"_s << 4 << amounts({"0", "0", "0", "0"});
        // With no participants the split yields an empty list rather than failing.
        QTest::newRow("none") << u"100"_s << 0 << QList<Money>();
    }
    void equalSplit()
    {
        QFETCH(QString, total);
        QFETCH(int, participants);
        QFETCH(QList<Money>, shares);
        const Money amount = *Money::fromString(total);
        const QList<Money> result = splitEqually(amount, participants);
        QCOMPARE(result, shares);
        // The sum is checked only when there are shares. An empty list adds up to zero, not to the
        // total of 100.
        if (participants > 0) {
            Money sum;
            for (const Money &share : result)
                sum += share;
            QCOMPARE(sum, amount);
        }
    }

    // The split through the dialog: the total box split among three new
    // participants in list order, saved with the promotion on OK; the list's
    // "开支" is the participants' total at once.
    void splitThroughTheDialogAndSave()
    {
        ActivityBook book;
        StatusPanels status;
        auto list = showList<TPloiesBrowseForm>(book);
        ScriptedPrompter prompts;
        QString ployId;
        prompts.expectDialog<TPloyPropertiesForm>([&](TPloyPropertiesForm *dialog) {
            QCOMPARE(dialog->windowTitle(), u"推广 - 新推广"_s);
            QCOMPARE(dialog->cedtTotalExpense->value(), Money());
            addParticipant(prompts, dialog, u"张三"_s);
            addParticipant(prompts, dialog, u"李四"_s);
            addParticipant(prompts, dialog, u"王五"_s);
            setTotal(dialog, u"100"_s);
            QTest::mouseClick(dialog->sbAverage, Qt::LeftButton);
            QCOMPARE(expensesShown(dialog), QStringList({u"33.3333"_s, u"33.3333"_s, u"33.3334"_s}));
            // The new promotion's key is already set while the dialog is open, so it can be read
            // here and used after OK.
            ployId = book.data().adsPloies.value(u"PloyID"_s).toString();
            // Splitting only changes the batch. Nothing reaches PloyEmployees before OK saves the
            // promotion.
            QCOMPARE(participantExpenses(book, ployId), QList<Money>()); // only in the batch so far
            typeText(dialog->dtpBeginDate, u"2026/3/1"_s); // a promotion needs its start
            clickButton(dialog, u"确定"_s);
        });
        // Triggering the add action opens the promotion dialog, whose handler above runs before
        // trigger returns.
        list->action(u"atnEditAdd"_s)->trigger();
        // isDone confirms that every queued dialog, including the three participant dialogs, was
        // actually shown.
        QVERIFY(prompts.isDone());
        QCOMPARE(participantExpenses(book, ployId), amounts({"33.3333", "33.3333", "33.3334"}));
        QCOMPARE(book.scalar(u"SELECT Description FROM Ploies WHERE PloyID = ?"_s, {ployId}).toString(), u"新推广"_s);
        // After OK the list's ExpenseSum is the participants' total: 33.3333 + 33.3333 + 33.3334 =
        // 100.
        QCOMPARE(book.data().adsPloies.value(u"ExpenseSum"_s).value<Money>(), money("100"));
        QCOMPARE(gridColumn(list->Grid(), u"名称"_s).last(), u"新推广"_s);
        // Compared against the row source's own display text, so the grid's number format is not
        // written into the test.
        QCOMPARE(gridColumn(list->Grid(), u"开支"_s).last(), book.data().adsPloies.displayText(u"ExpenseSum"_s));
    }

    // One participant takes the whole total; with none the split does nothing,
    // and neither do 编缉 and 删除.
    void splitWithOneOrNoParticipant()
    {
        ActivityBook book;
        ScriptedPrompter prompts;
        prompts.expectDialog<TPloyPropertiesForm>([&](TPloyPropertiesForm *dialog) {
            // With no participants, the split, edit and delete buttons start disabled.
            QVERIFY(!dialog->sbAverage->isEnabled());
            QVERIFY(!dialog->sbEdit->isEnabled());
            QVERIFY(!dialog->sbDelete->isEnabled());
            setTotal(dialog, u"50"_s);
            // The slots are called directly, bypassing the disabled buttons, to show that each one
            // does nothing with an empty list.
            dialog->SplitExpense();
            dialog->EditParticipant(); // no dialog
            dialog->DeleteParticipant();
            QCOMPARE(book.data().adsPloyEmployees.recordCount(), 0);
            addParticipant(prompts, dialog, u"赵六"_s, u"1"_s);
            // Adding a participant resets the total box to the participants' sum. Here 1 replaces
            // the 50 typed before.
            QCOMPARE(dialog->cedtTotalExpense->text(), u"1.00"_s);
            setTotal(dialog, u"-12.3456"_s);
            QTest::mouseClick(dialog->sbAverage, Qt::LeftButton);
            // A single participant gets the whole total, negative included, with nothing left over
            // to distribute.
            QCOMPARE(expensesShown(dialog), QStringList({u"-12.3456"_s}));
            clickButton(dialog, u"取消"_s);
        });
        // NewPloy reports false when the dialog is cancelled.
        QVERIFY(!NewPloy(book.data()));
    }

    void aTotalThatIsNoAmountIsRefused()
    {
        ActivityBook book;
        ScriptedPrompter prompts;
        prompts.expectDialog<TPloyPropertiesForm>([&](TPloyPropertiesForm *dialog) {
            // The fixture promotion opens with a total of 100, split as 60 and 40.
            QCOMPARE(dialog->cedtTotalExpense->text(), u"100.00"_s);
            setTotal(dialog, u"一百"_s);
            // The error is queued before the click that raises it, as the scripted prompter
            // requires.
            prompts.expectError(u"不是有效的金额"_s);
            QTest::mouseClick(dialog->sbAverage, Qt::LeftButton);
            // A refused total leaves the existing shares untouched.
            QCOMPARE(expensesShown(dialog), QStringList({u"60.0000"_s, u"40.0000"_s}));
            clickButton(dialog, u"取消"_s);
        });
        QVERIFY(!EditPloy(book.data(), ActivityBook::ploy));
    }

    void captionFollowsTheName()
    {
        ActivityBook book;
        ScriptedPrompter prompts;
        prompts.expectDialog<TPloyPropertiesForm>([](TPloyPropertiesForm *dialog) {
            QCOMPARE(dialog->windowTitle(), u"推广 - 新推广"_s);
            dialog->dbeName->selectAll();
            // Clearing the name leaves only the caption's prefix. Each typed character below
            // updates the caption at once.
            QTest::keyClick(dialog->dbeName, Qt::Key_Delete);
            QCOMPARE(dialog->windowTitle(), u"推广 - "_s);
            typeText(dialog->dbeName, u"会"_s);
            QCOMPARE(dialog->windowTitle(), u"推广 - 会"_s);
            typeText(dialog->dbeName, u"议"_s);
            QCOMPARE(dialog->windowTitle(), u"推广 - 会议"_s);
            clickButton(dialog, u"取消"_s);
        });
        QVERIFY(!NewPloy(book.data()));
    }

    // Two participants added, then Cancel: nothing of either is stored.
    void cancelStoresNothing()
    {
        ActivityBook book;
        // Counts taken before the dialog, so the checks after Cancel do not depend on the
        // fixture's size.
        const int ploies = book.scalar(u"SELECT COUNT(*) FROM Ploies"_s).toInt();
        const int participants = book.scalar(u"SELECT COUNT(*) FROM PloyEmployees"_s).toInt();
        ScriptedPrompter prompts;
        prompts.expectDialog<TPloyPropertiesForm>([&](TPloyPropertiesForm *dialog) {
            addParticipant(prompts, dialog, u"张三"_s, u"5"_s);
            addParticipant(prompts, dialog, u"李四"_s, u"6"_s);
            // Escape closes the dialog as a cancel.
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QVERIFY(!NewPloy(book.data()));
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Ploies"_s).toInt(), ploies);
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM PloyEmployees"_s).toInt(), participants);
        // After a cancel the participants' row source is closed, and the promotions' row source is
        // back in Browse, not left in Insert.
        QVERIFY(!book.data().adsPloyEmployees.isOpen());
        QCOMPARE(book.data().adsPloies.state(), RowSourceState::Browse);
    }

    // The participants are refused (an employee removed by another program
    // meanwhile): nothing is stored, the window stays with the promotion and
    // its participants as typed, and a second OK after the mend stores both.
    void aRefusedParticipantStoresNeitherAndKeepsBoth()
    {
        ActivityBook book;
        ScriptedPrompter prompts;
        QString ployId;
        prompts.expectDialog<TPloyPropertiesForm>([&](TPloyPropertiesForm *dialog) {
            dialog->dbeName->selectAll();
            typeText(dialog->dbeName, u"春季会"_s);
            typeText(dialog->dtpBeginDate, u"2026-03-01"_s);
            addParticipant(prompts, dialog, u"张三"_s, u"5"_s);
            addParticipant(prompts, dialog, u"王五"_s, u"6"_s);
            // The employee is deleted behind the open dialog's back, so saving the participants
            // must fail.
            book.exec(u"DELETE FROM Employees WHERE EmployeeID = ?"_s, {ActivityBook::employeeId(u"王五"_s)});
            ployId = book.data().adsPloies.value(u"PloyID"_s).toString();

            prompts.expectError(QString());
            clickButton(dialog, u"确定"_s);
            // A failed save keeps the dialog open. The checks below show that the promotion row
            // was not stored either, so the save is all or nothing.
            QVERIFY(dialog->isVisible());
            QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Ploies WHERE PloyID = ?"_s, {ployId}).toInt(), 0);
            QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM PloyEmployees WHERE PloyID = ?"_s, {ployId}).toInt(), 0);
            // The promotion stays in Insert with the same key, and both participants stay pending,
            // so the user can correct the list and retry.
            QCOMPARE(book.data().adsPloies.state(), RowSourceState::Insert);
            QCOMPARE(dialog->dbeName->text(), u"春季会"_s);
            QCOMPARE(book.data().adsPloies.value(u"PloyID"_s).toString(), ployId);
            QCOMPARE(expensesShown(dialog), QStringList({u"5.0000"_s, u"6.0000"_s}));
            QCOMPARE(book.data().adsPloyEmployees.pendingUpdateCount(), 2);

            // Moving to the last row selects 王五, the participant whose employee was deleted, so 删除
            // removes that one.
            dialog->dbgPloyEmployees->rowSource()->last();
            QTest::mouseClick(dialog->sbDelete, Qt::LeftButton);
            clickButton(dialog, u"确定"_s);
        });
        // The second OK stores the promotion with only 张三's 5, and ExpenseSum follows at 5.
        QVERIFY(NewPloy(book.data()));
        QCOMPARE(book.scalar(u"SELECT Description FROM Ploies WHERE PloyID = ?"_s, {ployId}).toString(), u"春季会"_s);
        QCOMPARE(participantExpenses(book, ployId), amounts({"5"}));
        QCOMPARE(book.data().adsPloies.value(u"ExpenseSum"_s).value<Money>(), money("5"));
    }

    // The same employee twice is refused by the participant dialog, which stays open.
    void theSameEmployeeTwiceIsRefused()
    {
        ActivityBook book;
        ScriptedPrompter prompts;
        prompts.expectDialog<TPloyPropertiesForm>([&](TPloyPropertiesForm *dialog) {
            // The stored promotion already has two participants, 张三 among them. Choosing 张三 again
            // is refused without closing the participant dialog, and 王五 is then accepted.
            prompts.expectDialog<TPloyEmployeeEditForm>([&prompts](TPloyEmployeeEditForm *participant) {
                chooseItem(participant->dblcbEmployee, u"张三"_s);
                prompts.expectError(u"“张三”已是这次推广的参加人员，同一雇员只能参加一次。"_s);
                clickButton(participant, u"确定"_s);
                QVERIFY(participant->isVisible());
                chooseItem(participant->dblcbEmployee, u"王五"_s);
                clickButton(participant, u"确定"_s);
            });
            QTest::mouseClick(dialog->sbAdd, Qt::LeftButton);
            clickButton(dialog, u"确定"_s);
        });
        QVERIFY(EditPloy(book.data(), ActivityBook::ploy));
        // Two existing participants plus 王五 make three distinct employees.
        QCOMPARE(book.scalar(u"SELECT COUNT(DISTINCT EmployeeID) FROM PloyEmployees WHERE PloyID = ?"_s,
                             {ActivityBook::ploy})
                     .toInt(),
                 3);
    }

    // Deleting a participant leaves the total box alone until one is added or
    // edited; OK keeps the list's "开支" in step with what was saved.
    void totalBoxAndTheListsExpenseFollowTheParticipants()
    {
        ActivityBook book;
        StatusPanels status;
        auto list = showList<TPloiesBrowseForm>(book);
        // The grid's row is selected so that the edit action opens this promotion. Its stored
        // total is 100, split 60 and 40.
        QVERIFY(book.data().adsPloies.locate(u"PloyID"_s, ActivityBook::ploy));
        list->Grid()->selectRow(book.data().adsPloies.currentRow());
        QCOMPARE(book.data().adsPloies.value(u"ExpenseSum"_s).value<Money>(), money("100"));
        ScriptedPrompter prompts;
        prompts.expectDialog<TPloyPropertiesForm>([&](TPloyPropertiesForm *dialog) {
            QCOMPARE(dialog->cedtTotalExpense->text(), u"100.00"_s);
            dialog->dbgPloyEmployees->rowSource()->first();
            QTest::mouseClick(dialog->sbDelete, Qt::LeftButton);
            QCOMPARE(expensesShown(dialog), QStringList({u"40.0000"_s}));
            // Deleting the 60 participant leaves the total box at 100. Only adding or editing
            // resets it.
            QCOMPARE(dialog->cedtTotalExpense->text(), u"100.00"_s);
            prompts.expectDialog<TPloyEmployeeEditForm>([](TPloyEmployeeEditForm *participant) {
                // After the delete, the current participant is 李四, and 编缉 opens that row.
                QCOMPARE(participant->dblcbEmployee->currentText(), u"李四"_s);
                enterNumber(participant->cedtExpense, u"45.5"_s);
                clickButton(participant, u"确定"_s);
            });
            QTest::mouseClick(dialog->sbEdit, Qt::LeftButton);
            // Editing resets the total box to the participants' sum, which is now just 45.50.
            QCOMPARE(dialog->cedtTotalExpense->text(), u"45.50"_s);
            clickButton(dialog, u"确定"_s);
        });
        list->action(u"atnEditEdit"_s)->trigger();
        QVERIFY(prompts.isDone());
        QCOMPARE(participantExpenses(book, ActivityBook::ploy), amounts({"45.5"}));
        QCOMPARE(book.data().adsPloies.value(u"ExpenseSum"_s).value<Money>(), money("45.5"));
        // Refresh reloads from the database, so the second check shows the 45.5 was stored and is
        // not just cached in the row source.
        list->Refresh(); // and so says the book
        QVERIFY(book.data().adsPloies.locate(u"PloyID"_s, ActivityBook::ploy));
        QCOMPARE(book.data().adsPloies.value(u"ExpenseSum"_s).value<Money>(), money("45.5"));
    }

    void pickingAProductForAnUnchangedPromotionStoresIt()
    {
        ActivityBook book;
        ScriptedPrompter prompts;
        prompts.expectDialog<TPloyPropertiesForm>([&prompts](TPloyPropertiesForm *dialog) {
            QCOMPARE(dialog->windowTitle(), u"推广 - 学术会"_s);
            // The lookup is scripted before the pick button is clicked. The promotion has no other
            // change, yet OK still stores the picked ProductID, which is 1.
            expectLookup(prompts, u"JY"_s);
            QTest::mouseClick(dialog->dblcbProduct->pickButton(), Qt::LeftButton);
            clickButton(dialog, u"确定"_s);
        });
        QVERIFY(EditPloy(book.data(), ActivityBook::ploy));
        QCOMPARE(book.scalar(u"SELECT ProductID FROM Ploies WHERE PloyID = ?"_s, {ActivityBook::ploy}).toInt(), 1);
    }

    // Logged in at office A, a new promotion is hosted by office A and stays
    // in the list (inside the login's scope) after a refresh.
    void aNewPromotionIsHostedInsideTheLoginsScope()
    {
        ActivityBook book(ActivityBook::Login::OfficeA);
        StatusPanels status;
        // A stale count from another list is placed in panel 3. UpdateStatusBar must clear it,
        // since this list writes no count there.
        status.setStatusPanelText(3, u"共有活动 2 次"_s);
        auto list = showList<TPloiesBrowseForm>(book);
        list->UpdateStatusBar();
        QCOMPARE(status.panel(3), QString()); // no count of another list left standing
        QCOMPARE(gridTitles(list->Grid()), QStringList({u"名称"_s, u"产品"_s, u"地区"_s, u"开始日期"_s, u"结束日期"_s,
                                                        u"开支"_s, u"类型"_s, u"主持部门"_s, u"效果"_s, u"地址"_s}));
        ScriptedPrompter prompts;
        prompts.expectDialog<TPloyPropertiesForm>([&](TPloyPropertiesForm *dialog) {
            // A new promotion's hosting department defaults to the login's office.
            QCOMPARE(dialog->dblcbDepartment->currentText(), u"办事处A"_s);
            // A promotion without its start is refused, naming the field.
            prompts.expectError(u"“开始日期”必须填写，不能为空。"_s);
            clickButton(dialog, u"确定"_s);
            QVERIFY(dialog->isVisible());
            typeText(dialog->dtpBeginDate, u"2026-03-01"_s);
            clickButton(dialog, u"确定"_s);
        });
        list->action(u"atnEditAdd"_s)->trigger();
        // After the add, the promotions' current row is the new one, so its key can be read here.
        const QString ployId = book.data().adsPloies.value(u"PloyID"_s).toString();
        QCOMPARE(book.scalar(u"SELECT DepartmentID FROM Ploies WHERE PloyID = ?"_s, {ployId}).toString(),
                 ActivityBook::officeA);
        list->Refresh();
        QVERIFY(book.data().adsPloies.locate(u"PloyID"_s, ployId));
        // After the refresh, the new promotion is still listed. Two rows are hosted by 办事处A: the
        // new one and one the fixture already held.
        QCOMPARE(gridColumn(list->Grid(), u"主持部门"_s).count(u"办事处A"_s), 2);
    }
};

ZAVORA_TEST_MAIN(TestPloies)
#include "tst_ploies.moc"
