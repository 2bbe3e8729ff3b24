// The linkman list, the linkman window with its pages and detail lists, the
// hobby pick and academy windows and the open operations, on a small book.

#include "customerbook.h"
#include "dbcontrols.h"
#include "joinacademyform.h"
#include "linkmanpropertiesform.h"
#include "linkmans.h"
#include "linkmansbrowseform.h"
#include "lookupdialog.h"
#include "picklikesform.h"
#include "reportpreviewform.h"
#include "testmain.h"
#include "widgets.h"
#include "zvrdbgrid.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Tab indexes of the linkman window in PageControl order, passed to setCurrentIndex and widget().
enum Page { General, Personal, Family, Other };

// Collects the display text of one field for each row of a row source, from 0 up to recordCount().
// A test therefore sees what a detail list shows, such as a hobby's description, rather than its
// key. An empty source gives an empty list.
QStringList texts(RowSource &source, const QString &field)
{
    QStringList result;
    for (int row = 0; row < source.recordCount(); ++row)
        result << source.displayTextAt(row, source.field(field));
    return result;
}

} // namespace

// Each slot gets a fresh CustomerBook from init, which cleanup drops, so no test sees another's
// changes. Windows are driven through ScriptedPrompter, whose expectations are queued before the
// call or click that opens the dialog or prompt.
class TestLinkmans : public QObject
{
    Q_OBJECT

    std::optional<CustomerBook> m_book;

    // Reads straight from the book, past the window's row sources, the first column of each row of
    // a query with the linkman key bound to its placeholder.
    QStringList detailsOf(const QString &linkman, const QString &sql) const
    {
        return m_book->column(sql, {linkman});
    }

    // Adds a hobby, a publication, an academy and a child in the window.
    void addOneOfEach(TLinkmanPropertiesForm *form, ScriptedPrompter &prompts)
    {
        // The add button on page Other acts on the grid that has the focus, so each grid is given
        // the focus before its click.
        TZavoraData &data = m_book->data();
        form->PageControl->setCurrentIndex(Other);
        giveFocus(form->dbgLikes);
        // The second button is off while the hobby grid has the focus and on once the publication
        // grid has it.
        QVERIFY(!form->otherButtons[1]->isEnabled());
        // The hobby is chosen by moving adsSLikes to the row whose Description is 游泳 and then
        // pressing OK.
        prompts.expectDialog<TPickLikesForm>([&data](TPickLikesForm *pick) {
            QCOMPARE(pick->windowTitle(), u"选择爱好"_s);
            QVERIFY(data.adsSLikes.locate(u"Description"_s, u"游泳"_s));
            clickButton(pick, u"确定"_s);
        });
        form->otherButtons[0]->click();
        giveFocus(form->dbgPublications);
        QVERIFY(form->otherButtons[1]->isEnabled());
        // A publication is added through a plain text prompt, not a dialog.
        prompts.expectText(u"柳叶刀"_s);
        form->otherButtons[0]->click();
        giveFocus(form->dbgAcademies);
        prompts.expectDialog<TJoinAcademyForm>([](TJoinAcademyForm *academy) {
            QCOMPARE(academy->windowTitle(), u"参加学会"_s);
            typeText(academy->dbeAcademy, u"药学会"_s);
            typeText(academy->dbeBusiness, u"会员"_s);
            clickButton(academy, u"确定"_s);
        });
        form->otherButtons[0]->click();
        // Children are added from page Family with familyButtons[0], also through a text prompt.
        form->PageControl->setCurrentIndex(Family);
        prompts.expectText(u"李小"_s);
        form->familyButtons[0]->click();
    }

private slots:
    void init() { m_book.emplace(); }
    void cleanup() { m_book.reset(); }

    // A linkman made in the list window has no hospital; one made from a
    // hospital has it preset (aHeldLinkmanDeletionSurvivesTheReRead).
    void aNewLinkmanFromTheListHasNoHospital()
    {
        // The typed 甲 is appended to the preset name 新联系人 and the title follows the edit; the
        // stored Spell 'XLXRJ' has one letter for each character of 新联系人甲.
        TZavoraData &data = m_book->data();
        TLinkmansBrowseForm list(data);
        list.show();
        ScriptedPrompter prompts;
        prompts.expectDialog<TLinkmanPropertiesForm>([](TLinkmanPropertiesForm *form) {
            QCOMPARE(form->windowTitle(), u"联系人 - 新联系人"_s);
            // An index of -1 means no hospital is chosen.
            QCOMPARE(form->dblcbHospital->comboBox()->currentIndex(), -1);
            typeText(form->dbnName, u"甲"_s);
            QCOMPARE(form->windowTitle(), u"联系人 - 新联系人甲"_s);
            clickButton(form, u"确定"_s);
        });
        list.action(u"atnEditAdd"_s)->trigger();
        // coalesce turns a NULL HospitalID into 'none', so one string checks both the hospital and
        // the spell code.
        QCOMPARE(m_book->value(u"SELECT coalesce(HospitalID, 'none') || '/' || Spell FROM Linkmans WHERE Name = '新联系人甲'"_s)
                     .toString(),
                 u"none/XLXRJ"_s);
        // The small book holds two linkmans, so three rows mean the list took in the new one.
        QCOMPARE(list.Grid()->model()->rowCount(), 3);
    }

    // The four lists hold their changes: "确定" writes them with the linkman,
    // "取消" leaves the book as it was.
    void detailChangesAreHeldUntilOk_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("确定") << true;
        QTest::newRow("取消") << false;
    }
    void detailChangesAreHeldUntilOk()
    {
        QFETCH(bool, ok);
        TZavoraData &data = m_book->data();
        ScriptedPrompter prompts;
        prompts.expectDialog<TLinkmanPropertiesForm>([&](TLinkmanPropertiesForm *form) {
            // Before any change this linkman has one hobby.
            QCOMPARE(texts(data.adsLinkmanLikes, u"Like"_s), QStringList{u"钓鱼"_s});
            addOneOfEach(form, prompts);
            QCOMPARE(texts(data.adsLinkmanLikes, u"Like"_s), (QStringList{u"钓鱼"_s, u"游泳"_s}));
            // The table still holds 3 rows, this linkman's one plus two of the other linkman's.
            // The added hobby is only in the held list, which already shows two.
            QCOMPARE(m_book->count(u"LinkmanLikes"_s), 3);
            clickButton(form, ok ? u"确定"_s : u"取消"_s);
        });
        // EditLinkman returns true only when the window closes with 确定.
        QCOMPARE(EditLinkman(data, CustomerBook::lisi), ok);
        const QString lisi = CustomerBook::lisi;
        // Hobbies come back in the Index order of SLikes; Index is quoted because it is an SQL
        // keyword.
        QCOMPARE(detailsOf(lisi, u"SELECT s.Description FROM LinkmanLikes l JOIN SLikes s ON s.LikeID = l.LikeID "
                                 "WHERE LinkmanID = ? ORDER BY s.\"Index\""_s),
                 ok ? (QStringList{u"钓鱼"_s, u"游泳"_s}) : QStringList{u"钓鱼"_s});
        QCOMPARE(detailsOf(lisi, u"SELECT Publication FROM LmReadPublications WHERE LinkmanID = ?"_s),
                 ok ? QStringList{u"柳叶刀"_s} : QStringList());
        QCOMPARE(detailsOf(lisi, u"SELECT Academy || '/' || Business FROM LinkmanJoinAcademies WHERE LinkmanID = ?"_s),
                 ok ? QStringList{u"药学会/会员"_s} : QStringList());
        QCOMPARE(detailsOf(lisi, u"SELECT Family FROM LinkmanFamily WHERE LinkmanID = ?"_s),
                 ok ? QStringList{u"李小"_s} : QStringList());
        // The lists live only while the window does.
        QVERIFY(!data.adsLinkmanLikes.isOpen());
        QVERIFY(!data.adsLinkmanFamily.isOpen());
    }

    // The buttons of page "其他" act on the grid with the focus; with the
    // focus in the edit under them they do nothing.
    void otherPageButtonsNeedAGrid()
    {
        TZavoraData &data = m_book->data();
        ScriptedPrompter prompts;
        prompts.expectDialog<TLinkmanPropertiesForm>([&](TLinkmanPropertiesForm *form) {
            form->PageControl->setCurrentIndex(Other);
            // findChild returns the first DBEdit found on page Other, the edit under the buttons.
            auto *research = form->PageControl->widget(Other)->findChild<DBEdit *>();
            QVERIFY(research);
            giveFocus(research);
            form->otherButtons[0]->click();
            form->otherButtons[2]->click();
            QVERIFY(research->hasFocus());
            // Add and delete did nothing: this linkman still has two hobbies and one publication,
            // and the edit kept the focus.
            QCOMPARE(data.adsLinkmanLikes.recordCount(), 2);
            QCOMPARE(data.adsLmReadPublications.recordCount(), 1);
            // Deleting the current hobby.
            giveFocus(form->dbgLikes);
            form->otherButtons[2]->click();
            // Deleting from the grid removes the row from the held list only; after 取消 the table
            // still counts 3.
            QCOMPARE(data.adsLinkmanLikes.recordCount(), 1);
            clickButton(form, u"取消"_s);
        });
        QVERIFY(!EditLinkman(data, CustomerBook::zhangsan));
        QCOMPARE(m_book->count(u"LinkmanLikes"_s), 3);
    }

    // A refused save (a child's name too long for its column) keeps the
    // window, the linkman's input and the held lists; after the name is
    // mended "确定" writes the linkman once with everything.
    void aRefusedSaveKeepsEverythingAndSavesAgain_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::newRow("new linkman") << true;
        QTest::newRow("edited linkman") << false;
    }
    void aRefusedSaveKeepsEverythingAndSavesAgain()
    {
        QFETCH(bool, isNew);
        TZavoraData &data = m_book->data();
        // The book refuses one name (as another program's rule might).
        QSqlQuery(data.connection())
            .exec(u"CREATE TEMP TRIGGER RefuseFamily BEFORE INSERT ON LinkmanFamily WHEN NEW.Family = '拒收' "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
        // After the refusal adsLinkmans must still be in the state it had before OK: Insert for a
        // new linkman, Edit for an existing one.
        const RowSourceState pending = isNew ? RowSourceState::Insert : RowSourceState::Edit;
        ScriptedPrompter prompts;
        prompts.expectDialog<TLinkmanPropertiesForm>([&](TLinkmanPropertiesForm *form) {
            typeText(form->dbnName, u"改"_s);
            form->PageControl->setCurrentIndex(Family);
            prompts.expectText(u"拒收"_s);
            form->familyButtons[0]->click();
            // The refused save reports one error, queued before OK is clicked.
            prompts.expectError(QString());
            clickButton(form, u"确定"_s);
            QVERIFY(form->isVisible());
            QCOMPARE(data.adsLinkmans.state(), pending);
            QCOMPARE(form->dbnName->text(), isNew ? u"新联系人改"_s : u"张三改"_s);
            // The held family list keeps the refused row: one child for a new linkman, and the two
            // existing children plus the refused one for the edited linkman.
            QCOMPARE(data.adsLinkmanFamily.recordCount(), isNew ? 1 : 3);

            // familyButtons[1] changes the current row, so the refused child is located first and
            // renamed rather than a second row added.
            QVERIFY(data.adsLinkmanFamily.locate(u"Family"_s, u"拒收"_s));
            prompts.expectText(u"短名"_s);
            form->familyButtons[1]->click();
            clickButton(form, u"确定"_s);
        });
        QVERIFY(isNew ? NewLinkman(data) : EditLinkman(data, CustomerBook::zhangsan));
        const QString name = isNew ? u"新联系人改"_s : u"张三改"_s;
        // A new linkman adds one row to the two already there; the refused attempt left no extra
        // linkman behind.
        QCOMPARE(m_book->count(u"Linkmans"_s), isNew ? 3 : 2);
        // The linkman is looked up by its new name, since the test has no other handle on a new
        // linkman's key.
        const QString key = m_book->value(u"SELECT LinkmanID FROM Linkmans WHERE Name = ?"_s, {name}).toString();
        QCOMPARE(detailsOf(key, u"SELECT Family FROM LinkmanFamily WHERE LinkmanID = ? ORDER BY Family"_s),
                 isNew ? QStringList{u"短名"_s} : (QStringList{u"王一"_s, u"王二"_s, u"短名"_s}));
    }

    // The inputs of a child row stop at the width of its column, as the
    // linkman's own edits do: a longer name is cut while it is typed.
    void childInputsStopAtTheColumnWidth()
    {
        TZavoraData &data = m_book->data();
        ScriptedPrompter prompts;
        prompts.expectDialog<TLinkmanPropertiesForm>([&](TLinkmanPropertiesForm *form) {
            // The linkman's own name edit carries a validator that limits its input.
            QCOMPARE(form->dbnName->validator() != nullptr, true);
            form->PageControl->setCurrentIndex(Family);
            // Sixteen characters against a width of 15: the prompt cuts the input, and its log
            // line ends with the limit.
            prompts.expectText(QString(16, u'名'));
            form->familyButtons[0]->click();
            QVERIFY(prompts.log().last().endsWith(u"(at most 15)"_s));
            QVERIFY(data.adsLinkmanFamily.locate(u"Family"_s, QString(15, u'名')));
            form->PageControl->setCurrentIndex(Other);
            giveFocus(form->dbgPublications);
            // Twenty-five characters against a width of 20 are cut to 20 the same way.
            prompts.expectText(QString(25, u'刊'));
            form->otherButtons[0]->click();
            QVERIFY(prompts.log().last().endsWith(u"(at most 20)"_s));
            QVERIFY(data.adsLmReadPublications.locate(u"Publication"_s, QString(20, u'刊')));
            clickButton(form, u"确定"_s);
        });
        QVERIFY(EditLinkman(data, CustomerBook::zhangsan));
        // The cut name was saved exactly once.
        QCOMPARE(m_book->value(u"SELECT count(*) FROM LinkmanFamily WHERE Family = ?"_s, { QString(15, u'名') }).toInt(),
                 1);
    }

    // "..." beside "科室" finds a department by its spell code and shows it in the list beside.
    void theDepartmentButtonPicksByName()
    {
        TZavoraData &data = m_book->data();
        ScriptedPrompter prompts;
        prompts.expectDialog<TLinkmanPropertiesForm>([&](TLinkmanPropertiesForm *form) {
            QCOMPARE(form->dblcbHspDepartment->comboBox()->currentText(), u"内科"_s);
            prompts.expectDialog<TLookupForm>([](TLookupForm *lookup) {
                // Field index 1 searches by spell code, so 'XNK' finds 心内科.
                lookup->cbFields->setCurrentIndex(1);
                typeText(lookup->edtValue, u"XNK"_s);
                // The search runs before OK so that the lookup has a current row to return.
                lookup->search();
                clickButton(lookup, u"确定"_s);
            });
            // The pick button opens the lookup; its expectation was queued just before.
            QTest::mouseClick(form->dblcbHspDepartment->pickButton(), Qt::LeftButton);
            QCOMPARE(form->dblcbHspDepartment->comboBox()->currentText(), u"心内科"_s);
            clickButton(form, u"确定"_s);
        });
        QVERIFY(EditLinkman(data, CustomerBook::zhangsan));
        QCOMPARE(m_book->value(u"SELECT d.Description FROM Linkmans l JOIN SHspDepartments d "
                               "ON d.DepartmentID = l.HspDepartmentID WHERE l.LinkmanID = ?"_s,
                               {CustomerBook::zhangsan})
                     .toString(),
                 u"心内科"_s);
    }

    // "打印..." shows the linkman file in the preview.
    void printShowsThePreview()
    {
        ScriptedPrompter prompts;
        prompts.expectDialog<TLinkmanPropertiesForm>([&](TLinkmanPropertiesForm *form) {
            // The preview is closed inside its own expectation, which returns control to the
            // linkman window before 取消.
            prompts.expectDialog<TReportPreviewForm>([](TReportPreviewForm *preview) { preview->close(); });
            clickButton(form, u"打印..."_s);
            clickButton(form, u"取消"_s);
        });
        QVERIFY(!EditLinkman(m_book->data(), CustomerBook::zhangsan));
    }

    void editingAnUnknownLinkmanFails()
    {
        // An unknown key throws ZavoraError instead of opening the window.
        QVERIFY_THROWS_EXCEPTION(ZavoraError, EditLinkman(m_book->data(), u"{00000000-0000-0000-0000-000000000999}"_s));
    }
};

ZAVORA_TEST_MAIN(TestLinkmans)
#include "tst_linkmans.moc"
