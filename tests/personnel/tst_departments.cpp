// The organisation tree window and the office/department property window:
// the tree's shape, new units and where they go, moving and renaming an
// office, a parent inside the office's own subtree refused, one transaction
// per save, and deleting refused while anything belongs to a unit.

#include "dbcontrols.h"
#include "departmentpropertiesform.h"
#include "departmentsbrowseform.h"
#include "departmenttree.h"
#include "personnelbook.h"
#include "testmain.h"
#include "widgets.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;
using P = PersonnelBook;

namespace {

// The tree as indented lines "name/image".
QStringList shape(QTreeWidget *tree)
{
    // Walks depth first, parent before children, two spaces of indent per level. A node at depth 2
    // named 部门A1 with image 1 gives "    部门A1/1". std::function lets the lambda call itself.
    QStringList lines;
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *node, int depth) {
        lines << QString(depth * 2, u' ') + node->text(0) + u'/' + QString::number(imageIndex(node));
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return lines;
}

// QVERIFY2 reports the missing text in the failure message.
void choose(QComboBox *list, const QString &text)
{
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    list->setCurrentIndex(index);
}

// Clears the edit through its own select-all and delete, then types the new text, instead of
// assigning it directly.
void setText(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    edit->del();
    typeText(edit, text);
}

} // namespace

// init gives each test function a fresh book and a new browse form, so no test sees another's
// changes.
class TestDepartments : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PersonnelBook> m_book;
    TZvrDepartmentsBrowseForm *m_form = nullptr;

    // Makes the unit's node both current and selected, the way a click would; the test fails if
    // the unit is not in the tree.
    void select(const Guid &unit)
    {
        QTreeWidgetItem *node = findDepartmentNode(m_form->tvDepartments, unit);
        QVERIFY(node);
        m_form->tvDepartments->setCurrentItem(node);
        node->setSelected(true);
    }
    void trigger(const char *name) { m_form->action(QString::fromLatin1(name))->trigger(); }
    // Gives the name of the unit recorded as the named unit's OfficeID, or an empty string when
    // there is no such row.
    QString parentOf(const QString &name) const
    {
        return m_book->scalar(u"SELECT P.Name FROM Departments AS D JOIN Departments AS P ON P.DepartmentID = D.OfficeID "
                              "WHERE D.Name = ?"_s,
                              {name})
            .toString();
    }

private slots:
    void init()
    {
        m_book = std::make_unique<PersonnelBook>();
        m_form = new TZvrDepartmentsBrowseForm(m_book->data());
        m_form->show();
    }
    // The form goes before the book because it works on the book's data module.
    void cleanup()
    {
        delete m_form;
        m_book.reset();
    }

    // Under each office its departments come before its sub-offices. Image 0 marks the root, 1 a
    // department and 2 an office.
    void treeShowsDepartmentsBeforeOfficesExpanded()
    {
        QCOMPARE(m_form->windowTitle(), u"部门/办事处"_s);
        QCOMPARE(shape(m_form->tvDepartments),
                 QStringList({u"总公司/0"_s, u"  部门B/1"_s, u"  办事处A/2"_s, u"    部门A1/1"_s, u"    部门A2/1"_s,
                              u"    办事处AA/2"_s, u"      部门AA1/1"_s}));
        // child(1) of the root is 办事处A, which starts expanded.
        QVERIFY(m_form->tvDepartments->topLevelItem(0)->child(1)->isExpanded());
        // Nothing selected: the actions on a node wait.
        QVERIFY(!m_form->action(u"actnAddOffice"_s)->isEnabled());
        // Once a node is selected the node actions are enabled.
        select(P::departmentB);
        QVERIFY(m_form->action(u"actnAddOffice"_s)->isEnabled());
    }

    // A new office under a selected department goes under that department's
    // office, where the tree shows it; a quote in its name is kept as typed.
    void newOfficeUnderDepartmentIsReachable()
    {
        // 部门A1 is selected, so the new office's parent defaults to its office 办事处A. The quote and
        // SQL-like text in the name must be stored unchanged.
        select(P::departmentA1);
        ScriptedPrompter prompts;
        prompts.expectDialog<TDepartmentPropertiesForm>([](TDepartmentPropertiesForm *form) {
            QCOMPARE(form->windowTitle(), u"办事处 - 新办事处"_s);
            QCOMPARE(form->dblcbParentID->currentText(), u"办事处A"_s);
            setText(form->dbeOfficeName, u"O'Neil'); DROP"_s);
            QCOMPARE(form->windowTitle(), u"办事处 - O'Neil'); DROP"_s);
            clickButton(form, u"确定"_s);
        });
        trigger("actnAddOffice");
        QVERIFY(prompts.isDone());
        QCOMPARE(parentOf(u"O'Neil'); DROP"_s), u"办事处A"_s);
        // The new unit's key links the check on the Departments row to its Offices row, the
        // CurrentDepartments view and the tree node.
        const QString key = m_book->scalar(u"SELECT DepartmentID FROM Departments WHERE Name = ?"_s,
                                           {u"O'Neil'); DROP"_s}).toString();
        QCOMPARE(m_book->scalar(u"SELECT Name FROM Offices WHERE OfficeID = ?"_s, {key}).toString(),
                 u"O'Neil'); DROP"_s);
        QCOMPARE(m_book->count(u"CurrentDepartments"_s, u"DepartmentID = ?"_s, {key}), 1);
        QVERIFY(findDepartmentNode(m_form->tvDepartments, *Guid::fromString(key)));
        QCOMPARE(m_book->scalar(u"SELECT Type FROM Departments WHERE DepartmentID = ?"_s, {key}).toString(), u"O"_s);
    }

    // The parent chosen in the window is used for a new office and a new department alike.
    void newUnitTakesTheChosenParent_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("office") << u"actnAddOffice"_s;
        QTest::newRow("department") << u"actnAddDept"_s;
    }
    void newUnitTakesTheChosenParent()
    {
        QFETCH(QString, action);
        select(P::departmentB);
        ScriptedPrompter prompts;
        prompts.expectDialog<TDepartmentPropertiesForm>([](TDepartmentPropertiesForm *form) {
            // Page 0 is the office page, any other the department page, so the parent list and
            // name edit are taken from whichever page the action opened.
            QComboBox *parents = form->pc->currentIndex() == 0 ? form->dblcbParentID : form->dblcbDeptParentID;
            QLineEdit *name = form->pc->currentIndex() == 0 ? form->dbeOfficeName : form->dbeDeptName;
            QCOMPARE(parents->currentText(), u"总公司"_s);
            // Only units that can hold others are offered.
            QCOMPARE(parents->findText(u"部门A1"_s), -1);
            choose(parents, u"办事处AA"_s);
            setText(name, u"新单位"_s);
            clickButton(form, u"确定"_s);
        });
        m_form->action(action)->trigger();
        QCOMPARE(parentOf(u"新单位"_s), u"办事处AA"_s);
        // 办事处AA held only 部门AA1, so the new unit makes two children.
        QVERIFY(findDepartmentNode(m_form->tvDepartments, P::officeAA)->childCount() == 2);
        // Spell holds the initials of the name, here 新单位 gives XDW.
        QCOMPARE(m_book->scalar(u"SELECT Spell FROM Departments WHERE Name = '新单位'"_s).toString(), u"XDW"_s);
    }

    // An office cannot go under itself or under an office below it.
    void officeParentInsideItsSubtreeIsRefused_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::newRow("itself") << u"办事处A"_s;
        QTest::newRow("sub-office") << u"办事处AA"_s;
    }
    void officeParentInsideItsSubtreeIsRefused()
    {
        QFETCH(QString, parent);
        select(P::officeA);
        ScriptedPrompter prompts;
        // prompts is captured by reference so the expected error can be queued from inside the
        // dialog, right before the click that raises it.
        prompts.expectDialog<TDepartmentPropertiesForm>([&](TDepartmentPropertiesForm *form) {
            QCOMPARE(form->windowTitle(), u"办事处 - 办事处A"_s);
            QCOMPARE(form->dblcbParentID->currentText(), u"总公司"_s);
            choose(form->dblcbParentID, parent);
            prompts.expectError(u"不能把机构放到它自己或它下属的机构之下"_s);
            clickButton(form, u"确定"_s);
            // A refused parent keeps the dialog open for correction; cancelling then leaves the
            // book as it was.
            QVERIFY(form->isVisible());
            clickButton(form, u"取消"_s);
        });
        trigger("actnProperties");
        QVERIFY(prompts.isDone());
        QCOMPARE(parentOf(u"办事处A"_s), u"总公司"_s);
        // Still seven nodes, so the tree was not rebuilt with the office moved.
        QCOMPARE(shape(m_form->tvDepartments).size(), 7);
    }

    // Moving an office takes its subtree along; renaming it renames it in the tree.
    void movedAndRenamedOfficeShowsInTheTree()
    {
        // 办事处AA moves from 办事处A to the root and is renamed in the same save.
        select(P::officeAA);
        ScriptedPrompter prompts;
        prompts.expectDialog<TDepartmentPropertiesForm>([](TDepartmentPropertiesForm *form) {
            choose(form->dblcbParentID, u"总公司"_s);
            setText(form->dbeOfficeName, u"华南办事处"_s);
            QCOMPARE(form->windowTitle(), u"办事处 - 华南办事处"_s);
            clickButton(form, u"确定"_s);
        });
        trigger("actnProperties");
        QCOMPARE(parentOf(u"华南办事处"_s), u"总公司"_s);
        QCOMPARE(m_book->scalar(u"SELECT Name FROM Offices WHERE OfficeID = ?"_s, {P::officeAA.toString()}).toString(),
                 u"华南办事处"_s);
        // The tree is expanded before its shape is taken. The expected shape shows 部门AA1 moved
        // along under the renamed office.
        m_form->tvDepartments->expandAll();
        QCOMPARE(shape(m_form->tvDepartments),
                 QStringList({u"总公司/0"_s, u"  部门B/1"_s, u"  办事处A/2"_s, u"    部门A1/1"_s, u"    部门A2/1"_s,
                              u"  华南办事处/2"_s, u"    部门AA1/1"_s}));
    }

    // Saving a new office is one transaction: when its office data is refused,
    // its tree entry is not left behind and the next 确定 succeeds.
    void refusedOfficeSaveLeavesNothingAndCanBeRetried()
    {
        // The trigger aborts only an Offices insert whose Remark is exactly 'x'. This makes the
        // office half of the save fail after its Departments row was written.
        m_book->exec(u"CREATE TRIGGER RefuseRemark BEFORE INSERT ON Offices WHEN NEW.Remark = 'x' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
        select(P::root);
        ScriptedPrompter prompts;
        prompts.expectDialog<TDepartmentPropertiesForm>([&](TDepartmentPropertiesForm *form) {
            setText(form->dbeOfficeName, u"西区"_s);
            auto *remark = form->findChild<QPlainTextEdit *>(u"dbmRemark"_s);
            remark->setFocus();
            typeText(remark, u"x"_s);
            prompts.expectError(u"refused"_s);
            clickButton(form, u"确定"_s);
            QVERIFY(form->isVisible());
            // No Departments row while the dialog is still open shows the failed save was rolled
            // back as a whole.
            QCOMPARE(m_book->count(u"Departments"_s, u"Name = '西区'"_s), 0);
            // Typing 'y' appends to 'x', so the remark becomes 'xy' and the trigger lets the retry
            // through.
            typeText(remark, u"y"_s);
            clickButton(form, u"确定"_s);
        });
        trigger("actnAddOffice");
        QVERIFY(prompts.isDone());
        QCOMPARE(m_book->count(u"Departments"_s, u"Name = '西区'"_s), 1);
        QCOMPARE(m_book->count(u"Offices"_s, u"Name = '西区' AND Remark = 'xy'"_s), 1);
    }

    void cancelLeavesTheBookAlone()
    {
        select(P::departmentA1);
        ScriptedPrompter prompts;
        prompts.expectDialog<TDepartmentPropertiesForm>([](TDepartmentPropertiesForm *form) {
            QCOMPARE(form->windowTitle(), u"部门 - 部门A1"_s);
            setText(form->dbeDeptName, u"改名"_s);
            clickButton(form, u"取消"_s);
        });
        trigger("actnProperties");
        QCOMPARE(m_book->count(u"Departments"_s, u"Name = '改名'"_s), 0);
        // After cancel the properties dataset is back in Browse, with no edit left pending.
        QCOMPARE(m_book->data().adsDeptProperties.state(), RowSourceState::Browse);
    }

    // A unit with anything below or in it stays; an empty one goes with its office data.
    void deleteRefusedWhileAnythingBelongsToTheUnit_data()
    {
        QTest::addColumn<Guid>("unit");
        QTest::addColumn<QString>("message");
        QTest::newRow("office with units") << P::officeA << u"由于在 部门/办事处 中包含了相关记录，不能删除该记录。"_s;
        QTest::newRow("department with employees") << P::departmentA1 << u"由于在 员工 中包含了相关记录，不能删除该记录。"_s;
        // This row gives only the tail of the message, without a table name.
        QTest::newRow("root with users") << P::root << u"中包含了相关记录，不能删除该记录。"_s;
    }
    void deleteRefusedWhileAnythingBelongsToTheUnit()
    {
        QFETCH(Guid, unit);
        QFETCH(QString, message);
        select(unit);
        // The question names the unit as the tree shows it, so the name is read from the selected
        // node.
        const QString name = m_form->tvDepartments->currentItem()->text(0);
        ScriptedPrompter prompts;
        prompts.expectQuestion(u"确实要删除 "_s + name + u" 吗？"_s, true);
        prompts.expectError(message);
        trigger("actnDataDelete");
        QVERIFY(prompts.isDone());
        // The refused unit's row is still there after the error.
        QCOMPARE(m_book->count(u"Departments"_s, u"DepartmentID = ?"_s, {unit.toString()}), 1);
    }

    // Answering no to 部门A2 keeps it. 部门AA1 is deleted before 办事处AA because an office that still
    // has units is refused.
    void emptyUnitsAreDeletedWithTheirOfficeData()
    {
        ScriptedPrompter prompts;
        select(P::departmentA2);
        prompts.expectQuestion(u"确实要删除 部门A2 吗？"_s, false);
        trigger("actnDataDelete");
        QCOMPARE(m_book->count(u"Departments"_s, u"Name = '部门A2'"_s), 1);

        select(P::departmentAA1);
        prompts.expectQuestion(u"确实要删除 部门AA1 吗？"_s, true);
        trigger("actnDataDelete");
        select(P::officeAA);
        prompts.expectQuestion(u"确实要删除 办事处AA 吗？"_s, true);
        trigger("actnDataDelete");
        QVERIFY(prompts.isDone());
        QCOMPARE(m_book->count(u"Departments"_s, u"Name IN ('部门AA1', '办事处AA')"_s), 0);
        // Deleting the office also removed its Offices row, not just its Departments row.
        QCOMPARE(m_book->count(u"Offices"_s, u"OfficeID = ?"_s, {P::officeAA.toString()}), 0);
        QVERIFY(!findDepartmentNode(m_form->tvDepartments, P::officeAA));
    }

    void refreshKeepsTheSelectedNode()
    {
        // The rename is made directly in the book, behind the form, so only the refresh can show
        // it.
        m_book->exec(u"UPDATE Departments SET Name = '部门乙' WHERE DepartmentID = ?"_s, {P::departmentB.toString()});
        select(P::departmentB);
        trigger("actnRefresh");
        // After the refresh the node for the same id is current again and carries the new name.
        QCOMPARE(m_form->tvDepartments->currentItem()->text(0), u"部门乙"_s);
        QVERIFY(m_form->tvDepartments->currentItem()->isSelected());
    }
};

ZAVORA_TEST_MAIN(TestDepartments)
#include "tst_departments.moc"
