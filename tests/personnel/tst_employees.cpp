// The personnel window, the employee list and the employee window with its
// postings and trainings: who is listed (filter, service, no position),
// age in completed years, a new employee's first posting, one transaction
// per save, cancelling, deleting an employee, and the procreation lookup.

#include "dbcontrols.h"
#include "departmenttree.h"
#include "employeechangeforms.h"
#include "employeelistview.h"
#include "employeepropertiesform.h"
#include "employeesbrowseform.h"
#include "filterdialog.h"
#include "lookupdialog.h"
#include "personnelbook.h"
#include "personnelexplorerform.h"
#include "procreatecombobox.h"
#include "statushost.h"
#include "testmain.h"
#include "widgets.h"
#include "zvrdbgrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;
using P = PersonnelBook;

namespace {

QStringList captions(EmployeeListView *list)
{
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names << list->caption(row);
    return names;
}

// Replaces the whole contents the way a user would: focus, select all, delete, then type. The edit
// ends up holding only the new text, and the form sees the change arrive by typing. The window
// title that follows the name (newEmployeeStartsInItsUnit) is one thing that depends on this.
void setText(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    edit->del();
    typeText(edit, text);
}

// Picks the item whose text matches exactly. A missing item fails with the text as its message.
// `setCurrentIndex` alone does not emit `activated`, so the signal is emitted by hand, and slots
// that only listen for a user's pick also run.
void choose(QComboBox *list, const QString &text)
{
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    list->setCurrentIndex(index);
    emit list->activated(index);
}

} // namespace

// Each test slot starts from a fresh book, status host and personnel window built in `init`, and
// all three are destroyed in `cleanup`. No test sees another's changes.
class TestEmployees : public QObject
{
    Q_OBJECT

private:
    // Owns the database every check in a test reads and writes. The form is built over its data,
    // so the book must outlive the form.
    std::unique_ptr<PersonnelBook> m_book;
    // Collects the status bar text; panel 3 holds the employee count.
    std::unique_ptr<StatusHost> m_host;
    // Created in `init` and deleted in `cleanup`.
    TPersonnelExplorerForm *m_form = nullptr;
    // Read before the form opens, from the lowest PositionID. Tests use it both to pick a position
    // and to compare the position column.
    QString m_position; // the first position's name

    // Fails if the unit has no node in the tree. Otherwise it focuses the tree, then makes the
    // node current and selected. The form then lists that unit's employees and shows its name in
    // `lblDepartment`.
    void select(const Guid &unit)
    {
        QTreeWidgetItem *node = findDepartmentNode(m_form->tvDepartments, unit);
        QVERIFY(node);
        m_form->tvDepartments->setFocus();
        m_form->tvDepartments->setCurrentItem(node);
        node->setSelected(true);
    }
    // Puts focus on the list's current view; a row of -1 only moves focus and keeps the selection.
    // Refresh and delete act on the pane in focus, so tests call this before triggering them.
    void focusList(int row)
    {
        m_form->lvEmployees->currentView()->setFocus();
        if (row >= 0)
            m_form->lvEmployees->selectRow(row);
    }
    // Looks the action up by object name and fails, naming it, if the action is disabled. A check
    // therefore cannot pass merely because nothing ran.
    void trigger(const char *name)
    {
        QAction *action = m_form->action(QString::fromLatin1(name));
        QVERIFY2(action->isEnabled(), name);
        action->trigger();
    }
    // Returns -1 when the name is not listed.
    int rowOf(const QString &name) const { return captions(m_form->lvEmployees).indexOf(name); }

private slots:
    // The window is made active so that focus set by the helpers takes effect.
    void init()
    {
        m_book = std::make_unique<PersonnelBook>();
        m_host = std::make_unique<StatusHost>();
        m_position = m_book->scalar(u"SELECT Description FROM SPositions ORDER BY PositionID LIMIT 1"_s).toString();
        m_form = new TPersonnelExplorerForm(m_book->data());
        m_form->show();
        QApplication::setActiveWindow(m_form);
    }
    // Tears down in reverse order of creation, form first, so the form is gone before the book it
    // reads from.
    void cleanup()
    {
        delete m_form;
        m_host.reset();
        m_book.reset();
    }

    // Before any unit is picked the list is empty, the root node is closed, and the preset filter
    // keeps only employees in service.
    void opensEmptyUnderTheCompanyLabel()
    {
        QCOMPARE(m_form->windowTitle(), u"人事管理器"_s);
        QCOMPARE(m_form->lblDepartment->text(), u"医药公司"_s);
        QCOMPARE(m_form->lvEmployees->count(), 0);
        QVERIFY(!m_form->tvDepartments->topLevelItem(0)->isExpanded());
        QCOMPARE(m_form->EmployeeFilter(), u"Active = 1"_s);
    }

    // In service only, of the unit itself; an employee without a position is
    // listed with a blank one; a woman gets image 2.
    void aUnitListsItsEmployeesInService()
    {
        select(P::departmentA1);
        QCOMPARE(m_form->lblDepartment->text(), u"部门A1"_s);
        QCOMPARE(captions(m_form->lvEmployees), QStringList({u"张三"_s, u"李四"_s}));
        // 李四 has no age and no position, so columns 1 and 2 are blank; the last column is the join
        // date.
        QCOMPARE(m_form->lvEmployees->rowTexts(rowOf(u"李四"_s)), QStringList({u"李四"_s, QString(), QString(), u"2021-03-04"_s}));
        QCOMPARE(m_form->lvEmployees->rowTexts(rowOf(u"张三"_s)).at(2), m_position);
        // Row 0 is 张三, a man, with image 1.
        QCOMPARE(m_form->lvEmployees->imageIndex(0), 1);
        // Panel 3 counts the rows listed for the selected unit.
        QCOMPARE(m_host->panels.value(3), u"共有员工 2 人"_s);
        select(P::departmentB);
        QCOMPARE(captions(m_form->lvEmployees), QStringList{u"赵六"_s});
        QCOMPARE(m_form->lvEmployees->imageIndex(0), 2);
        // officeA has no employees in service; the count panel then reads 0.
        select(P::officeA);
        QCOMPARE(m_form->lvEmployees->count(), 0);
        QCOMPARE(m_host->panels.value(3), u"共有员工 0 人"_s);
    }

    // The age shown is in completed years.
    void ageCountsCompletedYears_data()
    {
        // Each row gives the days from today to the 30th birthday and the age expected on that
        // day.
        QTest::addColumn<int>("daysToBirthday");
        QTest::addColumn<int>("age");
        QTest::newRow("birthday tomorrow") << 1 << 29;
        QTest::newRow("birthday today") << 0 << 30;
        QTest::newRow("birthday yesterday") << -1 << 30;
    }
    void ageCountsCompletedYears()
    {
        QFETCH(int, daysToBirthday);
        QFETCH(int, age);
        // The offset is applied to today, then thirty years are taken off. For "birthday tomorrow"
        // the person turns 30 tomorrow, so the list must show 29; for today or yesterday it shows
        // 30.
        const QDate born = QDate::currentDate().addDays(daysToBirthday).addYears(-30);
        m_book->exec(u"UPDATE Employees SET BirthDate = ? WHERE EmployeeID = ?"_s,
                     {born.toString(Qt::ISODate), P::zhangSan.toString()});
        select(P::departmentA1);
        QCOMPARE(m_form->lvEmployees->rowTexts(rowOf(u"张三"_s)).at(1), QString::number(age));
        // The dataset's Age field is checked as well, so the list and the dataset agree on the
        // same rule.
        RowSource &employees = m_book->data().adsEmployees;
        employees.open();
        QVERIFY(employees.locate(u"EmployeeID"_s, QVariant::fromValue(P::zhangSan)));
        QCOMPARE(employees.value(u"Age"_s).toInt(), age);
    }

    // The preset condition can be removed; conditions on the computed age and
    // position work; no value changes the statement.
    void filterConditions_data()
    {
        // Field 0 is the name, 1 the age and 2 the position. Field -1 means only the preset
        // condition is removed and nothing is added.
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("names");
        // With Active = 1 removed, the former employee 王五 is listed too.
        QTest::newRow("none: former employees too") << -1 << 0 << QString() << QStringList({u"张三"_s, u"李四"_s, u"王五"_s});
        // With ages set to 40 and 50 below, condition 2 with value 45 keeps 王五 (50) and drops 张三
        // (40).
        QTest::newRow("age") << 1 << 2 << u"45"_s << QStringList({u"王五"_s});
        // A value holding quotes and SQL must be matched as plain text: no name matches, and the
        // Employees count checked at the end stays 4.
        QTest::newRow("name with quotes") << 0 << 10 << u"'); DELETE FROM Employees; --"_s << QStringList();
        // The underscore is matched as itself rather than as a wildcard, so no name matches.
        QTest::newRow("underscore matches itself") << 0 << 10 << u"_"_s << QStringList();
    }
    void filterConditions()
    {
        QFETCH(int, field);
        QFETCH(int, op);
        QFETCH(QString, value);
        QFETCH(QStringList, names);
        // Fixed ages of 40 for 张三 and 50 for 王五 make the age condition's result certain.
        const QDate today = QDate::currentDate();
        m_book->exec(u"UPDATE Employees SET BirthDate = ? WHERE EmployeeID = ?"_s,
                     {today.addYears(-40).toString(Qt::ISODate), P::zhangSan.toString()});
        m_book->exec(u"UPDATE Employees SET BirthDate = ? WHERE EmployeeID = ?"_s,
                     {today.addYears(-50).toString(Qt::ISODate), P::wangWu.toString()});
        select(P::departmentA1);
        ScriptedPrompter prompts;
        prompts.expectDialog<TFilterForm>([&](TFilterForm *form) {
            // Exactly one preset condition is listed, and it is deleted before anything is added.
            QCOMPARE(form->lbFilter->count(), 1);
            form->lbFilter->setCurrentRow(0);
            form->deleteSelected();
            if (field >= 0) {
                form->cbFields->setCurrentIndex(field);
                form->cbConditions->setCurrentIndex(op);
                form->edtValue->setText(value);
                clickButton(form, u"添加至列表(A)"_s);
            }
            clickButton(form, u"确定"_s);
        });
        trigger("actnDataFilter");
        QVERIFY(prompts.isDone());
        QCOMPARE(captions(m_form->lvEmployees), names);
        // The table still has all four employees whatever the filter was.
        QCOMPARE(m_book->count(u"Employees"_s), 4);
    }

    // The position field is compared with the description shown, not a key. 李四 has no position, so
    // only 张三 matches.
    void positionFilterUsesTheShownName()
    {
        select(P::departmentA1);
        ScriptedPrompter prompts;
        prompts.expectDialog<TFilterForm>([&](TFilterForm *form) {
            form->cbFields->setCurrentIndex(2);
            form->cbConditions->setCurrentIndex(0);
            form->edtValue->setText(m_position);
            clickButton(form, u"添加至列表(A)"_s);
            clickButton(form, u"确定"_s);
        });
        trigger("actnDataFilter");
        QCOMPARE(captions(m_form->lvEmployees), QStringList{u"张三"_s});
    }

    void viewStylesSwitchTheList()
    {
        // The array index equals the `viewStyle` value each action selects.
        const char *actions[] = {"actnViewIcon", "actnViewSmallIcon", "actnViewList", "actnViewReport"};
        QVERIFY(m_form->action(u"actnViewIcon"_s)->isChecked());
        // The loop runs downward so each trigger changes the style: the list starts in icon style,
        // which is index 0.
        for (int style = 3; style >= 0; --style) {
            trigger(actions[style]);
            QCOMPARE(int(m_form->lvEmployees->viewStyle()), style);
            QVERIFY(m_form->action(QString::fromLatin1(actions[style]))->isChecked());
        }
    }

    // A new employee: "新员工", joined today, in service, its first posting in the
    // unit it was created under; the list shows it after 确定.
    void newEmployeeStartsInItsUnit()
    {
        // 部门A2 has no employees yet, so the list afterwards holds the new employee alone.
        select(P::departmentA2);
        ScriptedPrompter prompts;
        prompts.expectDialog<TEmployeePropertiesForm>([&](TEmployeePropertiesForm *form) {
            QCOMPARE(form->windowTitle(), u"员工资料 - 新员工"_s);
            QCOMPARE(form->findChild<QComboBox *>(u"dblcbDepartment"_s)->currentText(), u"部门A2"_s);
            // One of the date editors, the join date, starts at today.
            const auto dates = form->findChildren<QDateTimeEdit *>();
            QVERIFY(std::any_of(dates.begin(), dates.end(),
                                [](QDateTimeEdit *e) { return e->date() == QDate::currentDate(); }));
            setText(form->dbeName, u"钱七"_s);
            // The title follows the name as it is typed.
            QCOMPARE(form->windowTitle(), u"员工资料 - 钱七"_s);
            choose(form->findChild<QComboBox *>(u"dblcbPosition"_s), m_position);
            clickButton(form, u"确定"_s);
        });
        trigger("actnAddEmployee");
        QVERIFY(prompts.isDone());
        // The list is read again after 确定 and shows the new employee.
        QCOMPARE(captions(m_form->lvEmployees), QStringList{u"钱七"_s});
        const QString key = m_book->scalar(u"SELECT EmployeeID FROM Employees WHERE Name = '钱七'"_s).toString();
        // The first posting is written in the unit the employee was created under.
        QCOMPARE(m_book->scalar(u"SELECT DepartmentID FROM EmployeeChanges WHERE EmployeeID = ?"_s, {key}).toString(),
                 P::departmentA2.toString());
        // Spell is filled from the name without being typed; for 钱七 it is QQ.
        QCOMPARE(m_book->scalar(u"SELECT Spell FROM Employees WHERE EmployeeID = ?"_s, {key}).toString(), u"QQ"_s);
        // Exactly one posting exists for the new employee.
        QCOMPARE(m_book->count(u"EmployeeChanges"_s, u"EmployeeID = ?"_s, {key}), 1);
    }

    // 取消 after adding two trainings and editing the pay leaves the book as it was.
    void cancelDiscardsTrainingsAndPosting()
    {
        // Two trainings give the lookup rows 0 and 1 to pick from.
        m_book->exec(u"INSERT INTO Trains (TrainID, Description, StartDate) VALUES "
                     "('{00000000-0000-0000-0000-0000000000F1}', '销售培训', '2024-01-01'), "
                     "('{00000000-0000-0000-0000-0000000000F2}', '产品培训', '2024-02-01')"_s);
        select(P::departmentA1);
        focusList(rowOf(u"张三"_s));
        ScriptedPrompter prompts;
        prompts.expectDialog<TEmployeePropertiesForm>([&](TEmployeePropertiesForm *form) {
            QCOMPARE(form->windowTitle(), u"员工资料 - 张三"_s);
            for (int i = 0; i < 2; ++i) {
                // Each lookup is scripted before the click that opens it. Run i picks row i, so
                // the two picks differ.
                prompts.expectDialog<TLookupForm>([i](TLookupForm *lookup) {
                    lookup->setChosenRow(i);
                    clickButton(lookup, u"确定"_s);
                });
                clickButton(form, u"添加(&A)..."_s);
            }
            QCOMPARE(form->dbgTrains->model()->rowCount(), 2);
            auto *pay = form->findChild<QLineEdit *>(u"dbePay"_s);
            setText(pay, u"5000"_s);
            // The pay is only read when the edit is left, so the signal is emitted by hand.
            emit pay->editingFinished();
            clickButton(form, u"取消"_s);
        });
        trigger("actnProperties");
        QVERIFY(prompts.isDone());
        // Neither the trainings nor the posting reached the book, and the trainings dataset is
        // closed again.
        QCOMPARE(m_book->count(u"EmployeeTrains"_s), 0);
        QCOMPARE(m_book->count(u"EmployeeChanges"_s), 0);
        QVERIFY(!m_book->data().adsEmployeeTrains.isOpen());
    }

    // 确定 writes the employee, its trainings and its posting together.
    void okSavesEmployeeTrainingsAndPosting()
    {
        // With a single training, accepting the lookup without choosing a row adds that training.
        m_book->exec(u"INSERT INTO Trains (TrainID, Description) VALUES ('{00000000-0000-0000-0000-0000000000F1}', '销售培训')"_s);
        select(P::departmentA1);
        focusList(rowOf(u"李四"_s));
        ScriptedPrompter prompts;
        prompts.expectDialog<TEmployeePropertiesForm>([&](TEmployeePropertiesForm *form) {
            // With no trainings listed, 删除 does nothing and opens no prompt.
            clickButton(form, u"删除(&D)"_s); // an empty training list: nothing happens
            prompts.expectDialog<TLookupForm>([](TLookupForm *lookup) { clickButton(lookup, u"确定"_s); });
            clickButton(form, u"添加(&A)..."_s);
            choose(form->findChild<QComboBox *>(u"dblcbPosition"_s), m_position);
            auto *pay = form->findChild<QLineEdit *>(u"dbePay"_s);
            setText(pay, u"4500"_s);
            emit pay->editingFinished(); // the pay is read when the edit is left
            clickButton(form, u"确定"_s);
        });
        trigger("actnProperties");
        QVERIFY(prompts.isDone());
        QCOMPARE(m_book->count(u"EmployeeTrains"_s, u"EmployeeID = ?"_s, {P::liSi.toString()}), 1);
        QCOMPARE(m_book->scalar(u"SELECT Pay FROM EmployeesView WHERE EmployeeID = ?"_s, {P::liSi.toString()}).toLongLong(),
                 45000000LL);
        // The list is re-read after the save and now shows the position.
        QCOMPARE(m_form->lvEmployees->rowTexts(rowOf(u"李四"_s)).at(2), m_position);
    }

    // A save that fails part-way leaves nothing of it and keeps the window open.
    void failedSaveIsRolledBack()
    {
        // The trigger aborts every insert into EmployeeTrains with "no trainings". The save
        // therefore fails after the name change, inside the same transaction.
        m_book->exec(u"CREATE TRIGGER RefuseTrain BEFORE INSERT ON EmployeeTrains BEGIN SELECT RAISE(ABORT, 'no trainings'); END"_s);
        m_book->exec(u"INSERT INTO Trains (TrainID, Description) VALUES ('{00000000-0000-0000-0000-0000000000F1}', '销售培训')"_s);
        select(P::departmentA1);
        focusList(rowOf(u"张三"_s));
        ScriptedPrompter prompts;
        prompts.expectDialog<TEmployeePropertiesForm>([&](TEmployeePropertiesForm *form) {
            setText(form->dbeName, u"张三丰"_s);
            prompts.expectDialog<TLookupForm>([](TLookupForm *lookup) { clickButton(lookup, u"确定"_s); });
            clickButton(form, u"添加(&A)..."_s);
            // The error shown carries the database's message.
            prompts.expectError(u"no trainings"_s);
            clickButton(form, u"确定"_s);
            // The failed save keeps the window open; 取消 then closes it.
            QVERIFY(form->isVisible());
            clickButton(form, u"取消"_s);
        });
        trigger("actnProperties");
        QVERIFY(prompts.isDone());
        // The renamed 张三 was rolled back along with the failed training insert.
        QCOMPARE(m_book->scalar(u"SELECT Name FROM Employees WHERE EmployeeID = ?"_s, {P::zhangSan.toString()}).toString(),
                 u"张三"_s);
    }

    // "<查找...>" opens the lookup over the whole dictionary and stores what is
    // picked there, or nothing when the lookup is cancelled.
    void procreateFindEntryStoresARealKey()
    {
        // Twelve entries, 情况00 to 情况11, since `arg` pads i to two digits with zeros.
        for (int i = 0; i < 12; ++i)
            m_book->exec(u"INSERT INTO SProcreates (ProcreateID, Description) VALUES (?, ?)"_s,
                         {Guid::create().toString(), u"情况%1"_s.arg(i, 2, 10, QChar(u'0'))});
        // The dictionary dataset is closed so it is read again with the new rows.
        m_book->data().rmdSProcreates.close();
        select(P::departmentA1);
        focusList(rowOf(u"张三"_s));
        QString picked;
        ScriptedPrompter prompts;
        prompts.expectDialog<TEmployeePropertiesForm>([&](TEmployeePropertiesForm *form) {
            QComboBox *list = form->dblcbProcreate;
            QCOMPARE(list->itemText(0), u"<查找...>"_s);
            // A cancelled lookup leaves ProcreateID null.
            prompts.expectDialog<TLookupForm>([](TLookupForm *lookup) { clickButton(lookup, u"取消"_s); });
            choose(list, u"<查找...>"_s);
            QVERIFY(m_book->data().adsEmpProperties.value(u"ProcreateID"_s).isNull());
            prompts.expectDialog<TLookupForm>([&](TLookupForm *lookup) {
                // Typing in the lookup's value edit leads it to 情况07. The description at its
                // chosen row is captured before 确定.
                typeText(lookup->edtValue, u"情况07"_s);
                picked = lookup->dbg->model()->index(lookup->chosenRow(), 0).data().toString();
                clickButton(lookup, u"确定"_s);
            });
            choose(list, u"<查找...>"_s);
            // The combo then shows the picked description in place of the find entry.
            QCOMPARE(list->currentText(), u"情况07"_s);
            clickButton(form, u"确定"_s);
        });
        trigger("actnProperties");
        QVERIFY(prompts.isDone());
        QCOMPARE(picked, u"情况07"_s);
        QCOMPARE(m_book->scalar(u"SELECT P.Description FROM Employees AS E JOIN SProcreates AS P "
                                "ON P.ProcreateID = E.ProcreateID WHERE E.EmployeeID = ?"_s,
                                {P::zhangSan.toString()})
                     .toString(),
                 u"情况07"_s);
    }

    // A new posting is held with the employee's changes and saved by 确定.
    void newPostingIsSavedWithTheEmployee()
    {
        select(P::departmentA1);
        focusList(rowOf(u"张三"_s));
        ScriptedPrompter prompts;
        prompts.expectDialog<TEmployeePropertiesForm>([&](TEmployeePropertiesForm *form) {
            prompts.expectDialog<TEmployeeChangeEditForm>([](TEmployeeChangeEditForm *change) {
                QCOMPARE(change->windowTitle(), u"员工变动"_s);
                // The change window's first combo is the unit.
                choose(change->findChildren<QComboBox *>().first(), u"部门B"_s);
                clickButton(change, u"确定"_s);
            });
            clickButton(form, u"新变动(&N)..."_s);
            // The properties window shows the new unit before anything is saved.
            QCOMPARE(form->findChild<QComboBox *>(u"dblcbDepartment"_s)->currentText(), u"部门B"_s);
            prompts.expectDialog<TEmployeeChangesViewForm>([](TEmployeeChangesViewForm *history) {
                // The history lists the one unsaved posting, since the book held none for 张三.
                QCOMPARE(history->dbgChanges->model()->rowCount(), 1);
                clickButton(history, u"关闭"_s);
            });
            clickButton(form, u"变动历史(&H)..."_s);
            clickButton(form, u"确定"_s);
        });
        trigger("actnProperties");
        QVERIFY(prompts.isDone());
        // 张三 now works in 部门B.
        QCOMPARE(captions(m_form->lvEmployees), QStringList{u"李四"_s});
        select(P::departmentB);
        QCOMPARE(captions(m_form->lvEmployees), QStringList({u"张三"_s, u"赵六"_s}));
    }

    // Deleting takes the postings and training links along, in one go; an
    // employee that activity refers to stays.
    void deleteEmployee()
    {
        // Sets up 李四 with a training link and a posting, and 张三 with a visit that refers to him.
        m_book->exec(u"INSERT INTO Trains (TrainID, Description) VALUES ('{00000000-0000-0000-0000-0000000000F1}', '销售培训')"_s);
        m_book->exec(u"INSERT INTO EmployeeTrains (EmployeeID, TrainID) VALUES (?, '{00000000-0000-0000-0000-0000000000F1}')"_s,
                     {P::liSi.toString()});
        m_book->exec(u"INSERT INTO EmployeeChanges (EmployeeChangeID, EmployeeID, Date, DepartmentID) VALUES (?, ?, '2024-01-01', ?)"_s,
                     {Guid::create().toString(), P::liSi.toString(), P::departmentA1.toString()});
        m_book->exec(u"INSERT INTO Visits (VisitID, EmployeeID, Date) VALUES (?, ?, '2024-01-01')"_s,
                     {Guid::create().toString(), P::zhangSan.toString()});
        select(P::departmentA1);
        ScriptedPrompter prompts;
        focusList(rowOf(u"张三"_s));
        // Yes to the question, then an error naming 活动. 张三 stays because a visit refers to him.
        prompts.expectQuestion(u"确实要删除 张三 吗？"_s, true);
        prompts.expectError(u"由于在 活动 中包含了相关记录，不能删除该记录。"_s);
        trigger("actnDataDelete");
        QCOMPARE(m_book->count(u"Employees"_s, u"EmployeeID = ?"_s, {P::zhangSan.toString()}), 1);

        focusList(rowOf(u"李四"_s));
        // Answering no deletes nothing.
        prompts.expectQuestion(u"确实要删除 李四 吗？"_s, false);
        trigger("actnDataDelete");
        QCOMPARE(m_book->count(u"Employees"_s, u"EmployeeID = ?"_s, {P::liSi.toString()}), 1);
        // Answering yes deletes 李四 together with his training link and posting.
        prompts.expectQuestion(u"确实要删除 李四 吗？"_s, true);
        trigger("actnDataDelete");
        QVERIFY(prompts.isDone());
        QCOMPARE(m_book->count(u"Employees"_s, u"EmployeeID = ?"_s, {P::liSi.toString()}), 0);
        QCOMPARE(m_book->count(u"EmployeeTrains"_s), 0);
        QCOMPARE(m_book->count(u"EmployeeChanges"_s), 0);
        // Only 张三 is left in the list.
        QCOMPARE(captions(m_form->lvEmployees), QStringList{u"张三"_s});
    }

    // Refresh with the list focused re-reads the list only; with the tree, the
    // tree as well, back on the unit that was selected.
    void refreshRereadsThePaneInFocus()
    {
        select(P::departmentA1);
        // Both changes are made in the database behind the form.
        m_book->exec(u"UPDATE Employees SET Name = '张三三' WHERE EmployeeID = ?"_s, {P::zhangSan.toString()});
        m_book->exec(u"UPDATE Departments SET Name = '部门乙' WHERE DepartmentID = ?"_s, {P::departmentB.toString()});
        // Focuses the list without changing its selection.
        focusList(-1);
        trigger("actnRefresh");
        QVERIFY(captions(m_form->lvEmployees).contains(u"张三三"_s));
        // Refreshing the list left the tree as it was, still showing the old unit name.
        QCOMPARE(findDepartmentNode(m_form->tvDepartments, P::departmentB)->text(0), u"部门B"_s);
        m_form->tvDepartments->setFocus();
        trigger("actnRefresh");
        QCOMPARE(findDepartmentNode(m_form->tvDepartments, P::departmentB)->text(0), u"部门乙"_s);
        // After refreshing the tree, the previously selected unit is current again, and its two
        // employees are still listed.
        QCOMPARE(m_form->tvDepartments->currentItem()->text(0), u"部门A1"_s);
        QCOMPARE(m_form->lvEmployees->count(), 2);
    }

    // The plain employee list shows every employee, with or without position.
    void employeeListShowsItsDefaultView()
    {
        // A second window over the same data, deleted at the end of the test.
        auto *list = new TZvrEmployeesBrowseForm(m_book->data());
        list->show();
        RowSource &employees = m_book->data().adsEmployees;
        // The dataset is read asynchronously, so the test waits until it is open and done reading.
        QTRY_VERIFY(employees.isOpen() && !employees.isReading());
        QCOMPARE(list->windowTitle(), u"员工资料"_s);
        // All four employees are counted, former ones and those without a position included.
        QCOMPARE(employees.recordCount(), 4);
        QStringList titles;
        for (int column = 0; column < list->Grid()->model()->columnCount(); ++column)
            titles << list->Grid()->model()->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(titles, QStringList({u"员工编码"_s, u"姓名"_s, u"性别"_s, u"出生日期"_s, u"婚姻状况"_s, u"籍贯"_s,
                                      u"雇用日期"_s, u"职位"_s, u"部门/办事处"_s, u"地区"_s}));
        delete list;
    }

    // The list is read again after a new employee is saved; the new employee
    // is then its current and only highlighted row.
    void aNewEmployeeIsTheHighlightedRowOfTheList()
    {
        // Lives on the stack and is destroyed when the test returns.
        TZvrEmployeesBrowseForm list(m_book->data());
        list.show();
        RowSource &employees = m_book->data().adsEmployees;
        QTRY_VERIFY(employees.isOpen() && !employees.isReading());
        // Another row is selected first, so the test can see the selection move to the new
        // employee.
        list.Grid()->selectRow(1);
        ScriptedPrompter prompts;
        prompts.expectDialog<TEmployeePropertiesForm>([&](TEmployeePropertiesForm *form) {
            setText(form->dbeName, u"钱七"_s);
            clickButton(form, u"确定"_s);
        });
        list.action(u"atnEditAdd"_s)->trigger();
        QVERIFY(prompts.isDone());
        // The dataset's current row is the new employee.
        QCOMPARE(employees.value(u"Name"_s).toString(), u"钱七"_s);
        // The only highlighted row in the grid is the dataset's current row.
        QCOMPARE(list.Grid()->selectedRowPositions(), QList<int>{employees.currentRow()});
        // Delete is enabled because a row is current.
        QVERIFY(list.action(u"atnEditDelete"_s)->isEnabled());
    }
};

ZAVORA_TEST_MAIN(TestEmployees)
#include "tst_employees.moc"
