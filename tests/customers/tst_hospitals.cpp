// The hospital list, the hospital window with its pages and detail lists, its
// pick window and its open operations, on a small book.

#include "customerbook.h"
#include "customersactions.h"
#include "dbcontrols.h"
#include "hospitaldepartmentpickform.h"
#include "hospitalpropertiesform.h"
#include "hospitals.h"
#include "hospitalsbrowseform.h"
#include "linkmanpropertiesform.h"
#include "testmain.h"
#include "widgets.h"
#include "zvrdbgrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The values double as PageControl tab indices, so their order must match the window's pages.
enum Page { General, Details, Contact, SpecialDepartments, Products, Linkmans };

// The button of a page of the hospital window.
void clickOnPage(THospitalPropertiesForm *form, Page page, const QString &text)
{
    // The page is made current before its button is clicked, so the button sits on a shown page.
    form->PageControl->setCurrentIndex(page);
    clickButton(form->PageControl->widget(page), text);
}

// Answers the next pick window by choosing `entry` and confirming.
void expectPick(ScriptedPrompter &prompts, const QString &entry)
{
    // This is queued before the click that opens the pick window, as every expectDialog here is
    // set up ahead of its action.
    prompts.expectDialog<THospitalDepartmentPickForm>([entry](THospitalDepartmentPickForm *pick) {
        chooseEntry(pick->dblcbHspDepartment, entry);
        clickButton(pick, u"确定"_s);
    });
}

// Returns the displayed text of a field in each row, in the row source's own order. Callers sort
// it when order does not matter.
QStringList column(RowSource &source, const QString &field)
{
    QStringList texts;
    for (int row = 0; row < source.recordCount(); ++row)
        texts << source.displayTextAt(row, source.field(field));
    return texts;
}

} // namespace

// Each test gets a freshly built book from init, which cleanup drops, so no test sees another's
// changes.
class TestHospitals : public QObject
{
    Q_OBJECT

    std::optional<CustomerBook> m_book;

    QStringList specialDepartmentsOf(const QString &hospital) const
    {
        // Read from the book and sorted by description, so comparisons don't depend on the order
        // rows were added.
        return m_book->column(u"SELECT d.Description FROM HspSpecialDepartments s JOIN SHspDepartments d "
                              "ON d.DepartmentID = s.HspSpecialDepartmenttID WHERE s.HospitalID = ? "
                              "ORDER BY d.Description"_s,
                              {hospital});
    }

private slots:
    void init() { m_book.emplace(); }
    void cleanup() { m_book.reset(); }

    // The caption has two blanks for a new hospital and one once the name is
    // typed in; the department picked is saved with the hospital.
    void aNewHospitalIsSavedWithItsDetails()
    {
        TZavoraData &data = m_book->data();
        ScriptedPrompter prompts;
        prompts.expectDialog<THospitalPropertiesForm>([&](THospitalPropertiesForm *form) {
            QCOMPARE(form->windowTitle(), u"医院 -  新医院"_s);
            typeText(form->dbeName, u"一"_s);
            QCOMPARE(form->windowTitle(), u"医院 - 新医院一"_s);
            prompts.expectDialog<THospitalDepartmentPickForm>([](THospitalDepartmentPickForm *pick) {
                QCOMPARE(pick->windowTitle(), u"科室"_s);
                QVERIFY(!pick->edtCorp->isVisible());
                QCOMPARE(pick->height(), 150);
                chooseEntry(pick->dblcbHspDepartment, u"心内科"_s);
                clickButton(pick, u"确定"_s);
            });
            clickOnPage(form, SpecialDepartments, u"添加(&A)..."_s);
            clickButton(form, u"确定"_s);
        });
        // Here NewHospital answers true after 确定; the other tests get false after 取消 or a failure.
        QVERIFY(NewHospital(data));
        const QString key = m_book->value(u"SELECT HospitalID FROM Hospitals WHERE Name = '新医院一'"_s).toString();
        QVERIFY(!key.isEmpty());
        // No spell was typed, so XYYY was filled in from the name.
        QCOMPARE(m_book->value(u"SELECT Spell FROM Hospitals WHERE HospitalID = ?"_s, {key}).toString(), u"XYYY"_s);
        QCOMPARE(specialDepartmentsOf(key), QStringList{u"心内科"_s});
        // Once the window has closed, the hospital's linkman list is left closed.
        QVERIFY(!data.adsHospitalLinkmans.isOpen());
    }

    // A new hospital that cannot be prepared says why and leaves no row behind.
    void aNewHospitalThatFailsIsCancelledAndShown()
    {
        TZavoraData &data = m_book->data();
        // Pointing the linkman detail list at a missing view makes preparing the new hospital
        // fail.
        data.adsHospitalLinkmans.setSql(u"SELECT * FROM NoSuchView WHERE HospitalID = :HospitalID"_s);
        ScriptedPrompter prompts;
        prompts.expectError(u"NoSuchView"_s);
        QVERIFY(!NewHospital(data));
        // Every queued prompt was used, so the error was shown.
        QVERIFY(prompts.isDone());
        QCOMPARE(data.adsHospitals.state(), RowSourceState::Browse);
        // These are still the two seeded hospitals, in the row source and in the book, because the
        // inserted row was cancelled.
        QCOMPARE(data.adsHospitals.recordCount(), 2);
        QCOMPARE(m_book->count(u"Hospitals"_s), 2);
    }

    // Linkmans of a hospital that is not saved would refer to nothing.
    void linkmansAreAddedOnlyToSavedHospitals()
    {
        TZavoraData &data = m_book->data();
        ScriptedPrompter prompts;
        prompts.expectDialog<THospitalPropertiesForm>([](THospitalPropertiesForm *form) {
            // A new hospital has no row in the book yet, so adding a linkman is disabled and the
            // tooltip asks for a save first.
            QVERIFY(!form->btnAddLinkman->isEnabled());
            QVERIFY(form->btnAddLinkman->toolTip().contains(u"保存"_s));
            clickButton(form, u"取消"_s);
        });
        QVERIFY(!NewHospital(data));
        prompts.expectDialog<THospitalPropertiesForm>([](THospitalPropertiesForm *form) {
            QCOMPARE(form->windowTitle(), u"医院 - 协和医院"_s);
            // 协和医院 is saved but has no linkmans, so adding works while editing has no row to act
            // on.
            QVERIFY(form->btnAddLinkman->isEnabled());
            QVERIFY(!form->btnEditLinkman->isEnabled());
            clickButton(form, u"取消"_s);
        });
        QVERIFY(!EditHospital(data, CustomerBook::xiehe));
        QCOMPARE(m_book->count(u"Hospitals"_s), 2);
    }

    // "取消" drops two added departments and a deleted product.
    void cancelLeavesTheBookAsItWas()
    {
        TZavoraData &data = m_book->data();
        ScriptedPrompter prompts;
        prompts.expectDialog<THospitalPropertiesForm>([&](THospitalPropertiesForm *form) {
            expectPick(prompts, u"心内科"_s);
            clickOnPage(form, SpecialDepartments, u"添加(&A)..."_s);
            expectPick(prompts, u"儿科"_s);
            clickOnPage(form, SpecialDepartments, u"添加(&A)..."_s);
            // 人民医院's two seeded departments plus the two picked make 4.
            QCOMPARE(data.adsHspSpecialDepartments.recordCount(), 4);
            form->PageControl->setCurrentIndex(Products);
            // The delete button acts on the grid last entered, so the product grid is given focus
            // first.
            giveFocus(form->dbgProducts);
            clickOnPage(form, Products, u"删除(&D)"_s);
            QCOMPARE(data.adsHospitalProducts.recordCount(), 0);
            clickButton(form, u"取消"_s);
        });
        QVERIFY(!EditHospital(data, CustomerBook::renmin));
        QCOMPARE(specialDepartmentsOf(CustomerBook::renmin), (QStringList{u"内科"_s, u"外科"_s}));
        QCOMPARE(m_book->count(u"HospitalProducts"_s), 1);
        // The detail lists are checked too, not only the book.
        QCOMPARE(data.adsHspSpecialDepartments.recordCount(), 2);
        QCOMPARE(data.adsHospitalProducts.recordCount(), 1);
    }

    // The product page's buttons work on the grid last entered, and only once one was.
    void productButtonsActOnTheGridLastEntered()
    {
        TZavoraData &data = m_book->data();
        ScriptedPrompter prompts;
        prompts.expectDialog<THospitalPropertiesForm>([&](THospitalPropertiesForm *form) {
            form->PageControl->setCurrentIndex(Products);
            // No detail grid has been entered yet, so the buttons have nothing to act on.
            QVERIFY(!findButton(form->PageControl->widget(Products), u"删除(&D)"_s)->isEnabled());
            QVERIFY(!findButton(form->PageControl->widget(Products), u"添加(&A)..."_s)->isEnabled());
            giveFocus(form->dbgHspCompetitiveProducts);
            QCOMPARE(form->ActiveDetailGrid(), form->dbgHspCompetitiveProducts);
            // Removes 竞品甲, the only competing product, and leaves the company product list as it
            // was.
            clickOnPage(form, Products, u"删除(&D)"_s);
            QCOMPARE(column(data.adsHspCompetitiveProducts, u"Product"_s), QStringList());
            QCOMPARE(column(data.adsHospitalProducts, u"Product"_s), QStringList{u"阿莫西林"_s});
            // A competing product confirmed as proposed.
            prompts.expectDialog<THospitalDepartmentPickForm>([](THospitalDepartmentPickForm *pick) {
                QCOMPARE(pick->windowTitle(), u"竞争产品"_s);
                QVERIFY(pick->edtProduct->isVisible());
                QVERIFY(!pick->dblcbHspDepartment->isVisible());
                QCOMPARE(pick->edtProduct->text(), u"竞争产品名称"_s);
                QCOMPARE(pick->edtCorp->text(), u"竞争公司名称"_s);
                clickButton(pick, u"确定"_s);
            });
            // Adding to the competing grid opens the pick window in its typed-product form with
            // names proposed.
            clickOnPage(form, Products, u"添加(&A)..."_s);
            // The company product grid, with the product no longer in use on offer.
            giveFocus(form->dbgProducts);
            prompts.expectDialog<THospitalDepartmentPickForm>([](THospitalDepartmentPickForm *pick) {
                QCOMPARE(pick->windowTitle(), u"产品"_s);
                QCOMPARE(pick->dblcbHspDepartment->currentText(), u"阿莫西林"_s);
                chooseEntry(pick->dblcbHspDepartment, u"旧药"_s);
                clickButton(pick, u"确定"_s);
            });
            // 编缉 replaces the current 阿莫西林 (key 1) with 旧药 (key 2). The book therefore ends with
            // one row of ProductID 2, not two rows.
            clickOnPage(form, Products, u"编缉(&E)..."_s);
            clickButton(form, u"确定"_s);
        });
        QVERIFY(EditHospital(data, CustomerBook::renmin));
        QCOMPARE(m_book->column(u"SELECT Product || '/' || CompCorp FROM HspCompetitiveProducts"_s),
                 QStringList{u"竞争产品名称/竞争公司名称"_s});
        QCOMPARE(m_book->column(u"SELECT ProductID FROM HospitalProducts"_s), QStringList{u"2"_s});
    }

    // "编缉(&E)..." on an empty list adds what is picked.
    void editOnAnEmptyListAdds()
    {
        TZavoraData &data = m_book->data();
        ScriptedPrompter prompts;
        prompts.expectDialog<THospitalPropertiesForm>([&](THospitalPropertiesForm *form) {
            // 协和医院 has no departments, so delete is disabled, and edit, having no row to change,
            // adds the pick.
            QVERIFY(!findButton(form->PageControl->widget(SpecialDepartments), u"删除(&D)"_s)->isEnabled());
            expectPick(prompts, u"骨科"_s);
            clickOnPage(form, SpecialDepartments, u"编缉(&E)..."_s);
            clickButton(form, u"确定"_s);
        });
        QVERIFY(EditHospital(data, CustomerBook::xiehe));
        QCOMPARE(specialDepartmentsOf(CustomerBook::xiehe), QStringList{u"骨科"_s});
    }

    // A pick from an empty dictionary cannot be confirmed, and confirming it anyway adds nothing.
    void aPickWithNothingToPickAddsNothing()
    {
        // Linkmans' department references are cleared before the dictionary is emptied, so none is
        // left pointing at a removed entry.
        m_book.emplace(QStringList{u"UPDATE Linkmans SET HspDepartmentID = NULL"_s, u"DELETE FROM SHspDepartments"_s});
        TZavoraData &data = m_book->data();
        ScriptedPrompter prompts;
        prompts.expectDialog<THospitalPropertiesForm>([&](THospitalPropertiesForm *form) {
            prompts.expectDialog<THospitalDepartmentPickForm>([](THospitalDepartmentPickForm *pick) {
                QCOMPARE(pick->dblcbHspDepartment->count(), 0);
                QVERIFY(!pick->OKBtn->isEnabled());
                // OK is disabled, so the dialog is accepted directly to show that an empty pick
                // adds no row.
                pick->accept();
            });
            clickOnPage(form, SpecialDepartments, u"添加(&A)..."_s);
            QCOMPARE(data.adsHspSpecialDepartments.recordCount(), 0);
            clickButton(form, u"确定"_s);
        });
        QVERIFY(EditHospital(data, CustomerBook::xiehe));
        // The 2 are 人民医院's seeded rows; nothing was added for 协和医院.
        QCOMPARE(m_book->count(u"HspSpecialDepartments"_s), 2);
    }

    // A linkman deleted on the page stays deleted when the list is read again
    // after another linkman was added; "确定" then deletes it from the book.
    void aHeldLinkmanDeletionSurvivesTheReRead()
    {
        TZavoraData &data = m_book->data();
        ScriptedPrompter prompts;
        prompts.expectDialog<THospitalPropertiesForm>([&](THospitalPropertiesForm *form) {
            form->PageControl->setCurrentIndex(Linkmans);
            RowSource &linkmans = data.adsHospitalLinkmans;
            // locate makes 张三 the current row, which 删除 then deletes.
            QVERIFY(linkmans.locate(u"Name"_s, u"张三"_s));
            clickButton(form->PageControl->widget(Linkmans), u"删除(&D)"_s);
            prompts.expectDialog<TLinkmanPropertiesForm>([](TLinkmanPropertiesForm *linkman) {
                QCOMPARE(linkman->windowTitle(), u"联系人 - 新联系人"_s);
                // A linkman added from the hospital page comes with that hospital chosen.
                QCOMPARE(linkman->dblcbHospital->comboBox()->currentText(), u"人民医院"_s);
                clickButton(linkman, u"确定"_s);
            });
            clickButton(form->PageControl->widget(Linkmans), u"添加(&A)..."_s);
            QStringList names = column(linkmans, u"Name"_s);
            names.sort();
            // The list read again after the add still leaves out 张三, whose deletion is held until
            // 确定.
            QCOMPARE(names, (QStringList{u"新联系人"_s, u"李四"_s}));
            QCOMPARE(linkmans.value(u"Name"_s).toString(), u"新联系人"_s);
            clickButton(form, u"确定"_s);
        });
        QVERIFY(EditHospital(data, CustomerBook::renmin));
        QCOMPARE(m_book->column(u"SELECT Name FROM Linkmans WHERE HospitalID = ? ORDER BY Name"_s,
                                {CustomerBook::renmin}),
                 (QStringList{u"新联系人"_s, u"李四"_s}));
    }

    // A refused save keeps the window, its input and every held change; once
    // the cause is mended, "确定" writes the hospital and all its details.
    // First the name is too long for its column (the hospital is refused),
    // then a product picked has gone from the book meanwhile (the hospital was
    // written, then the product list refused).
    void aRefusedSaveKeepsEverythingAndSavesAgain()
    {
        TZavoraData &data = m_book->data();
        ScriptedPrompter prompts;
        prompts.expectDialog<THospitalPropertiesForm>([&](THospitalPropertiesForm *form) {
            const QStringList departments{u"内科"_s, u"外科"_s, u"心内科"_s, u"呼吸内科"_s, u"消化内科"_s,
                                          u"神经内科"_s, u"内分泌科"_s, u"肾内科"_s, u"血液科"_s, u"肿瘤科"_s,
                                          u"感染科"_s, u"普外科"_s, u"骨科"_s, u"泌尿外科"_s, u"神经外科"_s,
                                          u"胸外科"_s, u"妇产科"_s, u"儿科"_s, u"眼科"_s, u"耳鼻喉科"_s};
            // Twenty departments, so the refused saves must keep many held rows, not just one.
            for (const QString &department : departments) {
                expectPick(prompts, department);
                clickOnPage(form, SpecialDepartments, u"添加(&A)..."_s);
            }
            form->PageControl->setCurrentIndex(Products);
            giveFocus(form->dbgProducts);
            expectPick(prompts, u"旧药"_s);
            clickOnPage(form, Products, u"添加(&A)..."_s);

            // The edit stops at the column's width; a longer name can only come from elsewhere.
            data.adsHospitals.setValue(u"Name"_s, QString(31, u'长'));
            prompts.expectError(QString());
            clickButton(form, u"确定"_s);
            // The refusal leaves the window open, with the hospital still in insert state and all
            // 20 picks held.
            QVERIFY(form->isVisible());
            QCOMPARE(data.adsHospitals.state(), RowSourceState::Insert);
            QCOMPARE(form->dbeName->text(), QString(31, u'长'));
            QCOMPARE(data.adsHspSpecialDepartments.recordCount(), 20);

            form->dbeName->selectAll();
            typeText(form->dbeName, u"新医院二"_s);
            // Deleting 旧药 from the book behind the window makes the held product row fail on the
            // next save.
            m_book->value(u"DELETE FROM Products WHERE ProductID = 2"_s);
            prompts.expectError(QString());
            clickButton(form, u"确定"_s);
            QVERIFY(form->isVisible());
            QCOMPARE(data.adsHospitals.state(), RowSourceState::Insert);
            QCOMPARE(data.adsHospitals.value(u"Name"_s).toString(), u"新医院二"_s);
            QCOMPARE(data.adsHspSpecialDepartments.recordCount(), 20);
            QCOMPARE(data.adsHospitalProducts.recordCount(), 1);
            // The hospital row written in this save was rolled back, so the book still has only
            // the two seeded hospitals.
            QCOMPARE(m_book->count(u"Hospitals"_s), 2);
            // The hospital list of the linkmans shows no hospital the rollback undid.
            QVERIFY(data.adsSHospitals.isOpen());
            QVERIFY(!data.adsSHospitals.locate(u"Name"_s, u"新医院二"_s));

            giveFocus(form->dbgProducts);
            // With the vanished product dropped from the held list, the third save goes through.
            clickOnPage(form, Products, u"删除(&D)"_s);
            clickButton(form, u"确定"_s);
        });
        QVERIFY(NewHospital(data));
        const QString key = m_book->value(u"SELECT HospitalID FROM Hospitals WHERE Name = '新医院二'"_s).toString();
        // The two seeded hospitals plus the new one, saved with its 20 departments and no product.
        QCOMPARE(m_book->count(u"Hospitals"_s), 3);
        QCOMPARE(specialDepartmentsOf(key).size(), 20);
        QCOMPARE(m_book->value(u"SELECT count(*) FROM HospitalProducts WHERE HospitalID = ?"_s, {key}).toInt(), 0);
    }

    void editingAnUnknownHospitalFails()
    {
        // An unknown key throws ZavoraError instead of opening a window.
        QVERIFY_THROWS_EXCEPTION(ZavoraError, EditHospital(m_book->data(), u"{00000000-0000-0000-0000-000000000999}"_s));
    }

    // The main window's "医院" opens the list once, in its default view.
    void theListOpensOnceInItsDefaultView()
    {
        TZavoraData &data = m_book->data();
        const EntityActions actions = customersActions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions[0].actionName, u"actnHospitalsExplorer"_s);
        // The action runs twice with no parent window; the second run must not open a second list.
        actions[0].run(nullptr, data);
        actions[0].run(nullptr, data);
        QList<THospitalsBrowseForm *> lists;
        // Only visible top-level browse windows are counted.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *list = qobject_cast<THospitalsBrowseForm *>(window); list && list->isVisible())
                lists << list;
        QCOMPARE(lists.size(), 1);
        THospitalsBrowseForm *list = lists.first();
        QCOMPARE(list->windowTitle(), u"客户资料"_s);
        QAbstractItemModel *model = list->Grid()->model();
        // 23 columns in the default view, and two rows for the two seeded hospitals.
        QCOMPARE(model->columnCount(), 23);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), u"编码"_s);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), u"名称"_s);
        QCOMPARE(model->rowCount(), 2);
        // The list is a top-level window with no parent, so it is deleted here to keep it out of
        // the next test.
        delete list;
    }
};

// TestHospitals is declared with Q_OBJECT in this .cpp, so its generated moc file is included
// below.
ZAVORA_TEST_MAIN(TestHospitals)
#include "tst_hospitals.moc"
