/*
 * Tests the main window: which actions need an open book, the order and contents of menus, merging
 * of child-window menus, the customize-view dialog with the status panels, the side bar, tiling,
 * the F5 calculator and its arithmetic, the about box and component naming. Three small forms act
 * as child windows. MergingForm brings menus tagged with merge groups, PlainForm brings nothing,
 * and MemoryListForm is a grid over an in-memory row source that writes a count into the status
 * bar. Each test builds its own TMainForm around a fresh TZavoraGuarder, while init and cleanup
 * create and delete a temporary program folder around every slot.
 */
#include "aboutform.h"
#include "calculatorform.h"
#include "customviewdialog.h"
#include "gridbrowseform.h"
#include "zvrdbgrid.h"
#include "rowsource/memoryrowsource.h"
#include "mainactions.h"
#include "mainform.h"
#include "mainstatusbar.h"
#include "scriptedprompter.h"
#include "sidebar.h"
#include "tempprogramfolder.h"
#include "datamodule/zavoraguarder.h"
#include "testmain.h"
#include "widgets.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolBox>
#include <QToolButton>

using namespace Qt::StringLiterals;

// A child window that merges an edit menu (group 1) and a hidden data menu (group 4).
class MergingForm : public TCustomSaleForm
{
    Q_OBJECT
public:
    // The mergeGroup property on each menu action decides where the menu lands among the main
    // window's menus. The data menu is hidden, so merging it must add no visible title.
    MergingForm()
    {
        m_edit = new QMenu(u"编辑(&E)"_s, this);
        m_edit->menuAction()->setProperty("mergeGroup", 1);
        m_data = new QMenu(u"数据(&D)"_s, this);
        m_data->menuAction()->setProperty("mergeGroup", 4);
        m_data->menuAction()->setVisible(false);
    }
    // Both menus are handed over, the hidden one included; only 编辑 shows up in the menu bar.
    QList<QMenu *> mergedMenus() const override { return {m_edit, m_data}; }

private:
    QMenu *m_edit;
    QMenu *m_data;
};

// Has no menus and no status text of its own. Activating it checks that another child's merged
// menus and status texts go away.
class PlainForm : public TCustomSaleForm
{
    Q_OBJECT
};

// A list window on a row source in memory, writing a count into the status bar.
class MemoryListForm : public TZavoraGridBrowseForm
{
    Q_OBJECT
public:
    // Two text fields, each with a display label; setSelectedFields shows both, separated by ";".
    // This gives the column dialog two entries.
    MemoryListForm()
        : m_rows(u"rmdRows"_s)
    {
        m_rows.addField(u"Name"_s, FieldType::Text).setDisplayLabel(u"名称"_s);
        m_rows.addField(u"Remark"_s, FieldType::Text).setDisplayLabel(u"备注"_s);
        setGridSource(&m_rows);
        setSelectedFields(u"Name;Remark"_s);
    }
    // The %d is filled with the row count; the source stays empty, so the panel reads 共有 0 条.
    void UpdateStatusBar() override { showCountAndTotal(u"共有 %d 条"_s); }

private:
    MemoryRowSource m_rows;
};

namespace {
// Searches all windows, including tool windows that have a parent, for a visible calculator; it
// returns null if there is none.
TCalculatorForm *findCalculator()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *calculator = qobject_cast<TCalculatorForm *>(window); calculator && calculator->isVisible())
            return calculator;
    return nullptr;
}

// Titles of the menu-bar entries that are visible, in bar order, so hidden merged menus are left
// out.
QStringList visibleMenuTitles(QMainWindow &window)
{
    QStringList titles;
    const QList<QAction *> menus = window.menuBar()->actions();
    for (QAction *menu : menus)
        if (menu->isVisible())
            titles << menu->text();
    return titles;
}
} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

    TempProgramFolder *m_folder = nullptr;

private slots:
    // Each slot gets its own folder, deleted again in cleanup.
    void init() { m_folder = new TempProgramFolder; }
    void cleanup() { delete m_folder; }

    // The book is switched off, on and off again, to check that enabling follows every change and
    // not only the first. An action needs a book unless it is named in free or belongs to the
    // Window or Help category. Needing a book must coincide with a negative tag.
    void bookActionsFollowTheOpenBook()
    {
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        // Needs no book: open, exit, calculator, side bar, status bar, every window and help action.
        const QStringList free{u"atnFileOpen"_s, u"atnFileExit"_s, u"actnToolsCalcuLator"_s,
                               u"atnViewNavigator"_s, u"atnViewStatusBar"_s};
        for (bool open : {false, true, false}) {
            // Enabling is rechecked for every action after each switch.
            main.setBookOpen(open);
            for (QAction *action : main.actions()->all()) {
                const QString name = action->objectName();
                const QString category = MainActions::category(action);
                const bool needsBook = !free.contains(name) && category != u"Window"_s
                                       && category != u"Help"_s;
                QVERIFY2((MainActions::tag(action) < 0) == needsBook, qPrintable(name));
                // With a book, all but "自定义视图", which also needs an active list window.
                const bool enabled = !needsBook || (open && name != u"atnViewCustomize"_s);
                QVERIFY2(action->isEnabled() == enabled, qPrintable(name));
            }
        }
    }

    // A report action's tag is negative, while masking with 0xFFFFFF still yields 7. Window
    // actions keep small positive tags, here 2.
    void reportTagsKeepTheirLowBits()
    {
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        const QAction *report = main.action(u"actnReportsMonthPersonalCollect"_s);
        QVERIFY(MainActions::tag(report) < 0);
        QCOMPARE(MainActions::tag(report) & 0xFFFFFF, 7);
        QCOMPARE(MainActions::tag(main.action(u"actnWindowTileVertical"_s)), 2);
    }

    // The order of titles is checked with no book open and no child window.
    void menusStandInOrder()
    {
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        QCOMPARE(visibleMenuTitles(main), QStringList({u"系统(&F)"_s, u"视图(&V)"_s, u"报表(&R)"_s,
                                                       u"工具(&T)"_s, u"窗口(&W)"_s, u"帮助(&H)"_s}));
    }

    // Each menu's entries by action name, "|" for a separator, "转到 >" for the submenu.
    void menuEntriesAndSeparators_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("entries");
        QTest::newRow("系统") << u"mniFile"_s
                            << u"atnFileOpen atnFileClose | atnFileLogout actnFileChangePassword | "
                               "actnFileUsersAndRights | actnFileDictionary | atnFileOptions | "
                               "actnFileSynchronize atnFileMakeOfficeReplica actnFileCreateReplica | "
                               "atnFileExit"_s;
        QTest::newRow("视图") << u"mniView"_s
                            << u"atnViewCustomize | 转到> | atnViewNavigator | atnViewStatusBar"_s;
        QTest::newRow("转到") << u"mniGoTo"_s
                            << u"actnDataVisitBrowse actnDataPloiesExplorer actnDataOtherDailyExpense | "
                               "atnDataBusinessSales actnDataProductSalesBrowse atnDataBusinessCorps | "
                               "actnHospitalsExplorer actnLinkmansExplorer | actnProductsExplorer | "
                               "actnInsideExplorer atnInsideTrains"_s;
        // The separator at the end stands before the book's custom reports.
        QTest::newRow("报表") << u"mniReports"_s
                            << u"actnReportsYearCollect actnReportsQuarterCollect actnReportsMonthCollect "
                               "actnReportsPersonalCollect actnReportsMonthPersonalCollect "
                               "actnReportsQuarterPersonalCollect | actnReportsVisitDetail "
                               "actnReportsPloyDetail |"_s;
        QTest::newRow("工具") << u"mniTools"_s << u"actnToolsCalcuLator | atnToolsUpdateSpell"_s;
        QTest::newRow("窗口") << u"mniWindow"_s
                            << u"actnWindowCascade actnWindowTileHorizontal actnWindowTileVertical "
                               "actnWindowArrangeIcons"_s;
        QTest::newRow("帮助") << u"mniHelp"_s
                            << u"atnHelpHomePage atnHelpProductCustomize atnHelpQuestionReport | "
                               "actnHelpAbout"_s;
    }

    // Rebuilds the row's text from the live menu: a separator becomes "|", a submenu becomes its
    // title plus ">", and every other entry its object name, all joined with single spaces.
    void menuEntriesAndSeparators()
    {
        QFETCH(QString, menu);
        QFETCH(QString, entries);
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        // Menus are found by object name among the main window's children.
        const QMenu *shown = main.findChild<QMenu *>(menu);
        QVERIFY(shown);
        QStringList names;
        for (const QAction *entry : shown->actions()) {
            if (entry->isSeparator())
                names << u"|"_s;
            else if (entry->menu())
                names << entry->text() + u">"_s;
            else
                names << entry->objectName();
        }
        QCOMPARE(names.join(u' '), entries);
    }

    // A MergingForm puts 编辑 right after 系统, while its hidden data menu stays out. Activating
    // PlainForm takes the merged menu away, leaving six titles. ShowChildForm on an already open
    // MergingForm returns that same window and brings its menu back.
    void childMenusMergeByGroup()
    {
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        main.show();
        auto *merging = ShowChildForm<MergingForm>();
        QCOMPARE(visibleMenuTitles(main),
                 QStringList({u"系统(&F)"_s, u"编辑(&E)"_s, u"视图(&V)"_s, u"报表(&R)"_s,
                              u"工具(&T)"_s, u"窗口(&W)"_s, u"帮助(&H)"_s}));
        ShowChildForm<PlainForm>();
        QCOMPARE(visibleMenuTitles(main).size(), 6);
        QCOMPARE(ShowChildForm<MergingForm>(), merging);
        QVERIFY(visibleMenuTitles(main).contains(u"编辑(&E)"_s));
    }

    // "自定义视图" runs the active list window's column dialog; the list's
    // count goes to the status bar, gives way to a window without one and
    // leaves with the last list window.
    void customizeRunsTheListWindowsColumnDialog()
    {
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        main.show();
        main.setBookOpen(true);
        QAction *customize = main.action(u"atnViewCustomize"_s);
        QVERIFY(!customize->isEnabled());
        auto *list = ShowChildForm<MemoryListForm>();
        QVERIFY(customize->isEnabled());
        // Panel 3 takes the list window's count as soon as the list is shown.
        QCOMPARE(main.statusPanels()->panelText(3), u"共有 0 条"_s);
        ScriptedPrompter prompts;
        prompts.expectDialog<TFieldsPickForm>([](TFieldsPickForm *pick) {
            QCOMPARE(pick->clbFieldList->count(), 2);
            pick->clbFieldList->item(1)->setCheckState(Qt::Unchecked);
            clickButton(pick, u"确定"_s);
        });
        // The dialog handler above clears the second field, so the grid is left with one column.
        customize->trigger();
        QCOMPARE(list->Grid()->model()->columnCount(), 1);
        // A window without status texts clears the list's; the list writes them again.
        ShowChildForm<PlainForm>();
        QCOMPARE(main.statusPanels()->panelText(3), QString());
        // The list lives inside a QMdiSubWindow, its parent, which is made active again.
        main.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(list->parentWidget()));
        QCOMPARE(main.statusPanels()->panelText(3), u"共有 0 条"_s);
        main.mdiArea()->closeAllSubWindows();
        // Closed subwindows are deleted later; flushing the deferred deletions lets the last list
        // go before the panel is checked.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(main.statusPanels()->panelText(3), QString());
    }

    // The side bar is hidden until a book is open. It then shows six groups, with the first one
    // open. Its buttons follow their action's text and visibility, and both unchecking the
    // navigator action and closing the book hide it again.
    void sideBarShowsOnlyWithABook()
    {
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        main.show();
        QVERIFY(!main.sideBar()->isVisible());
        main.setBookOpen(true);
        QVERIFY(main.sideBar()->isVisible());
        QToolBox *groups = main.sideBar()->groups();
        QCOMPARE(groups->count(), 6);
        QCOMPARE(groups->itemText(0), u"费用管理"_s);
        QCOMPARE(groups->currentIndex(), 0);
        const auto buttons = groups->widget(1)->findChildren<QToolButton *>();
        QCOMPARE(buttons.at(1)->text(), u"实际销售"_s);

        // Items follow their action.
        QAction *visits = main.action(u"actnDataVisitBrowse"_s);
        auto *visitButton = groups->widget(0)->findChildren<QToolButton *>().first();
        QCOMPARE(visitButton->text(), u"活动"_s);
        visits->setText(u"拜访(&V)"_s);
        // The button drops the mnemonic part: 拜访(&V) shows as 拜访.
        QCOMPARE(visitButton->text(), u"拜访"_s);
        main.action(u"actnFileDictionary"_s)->setVisible(false);
        QVERIFY(!groups->widget(5)->findChildren<QToolButton *>().at(2)->isVisible());

        main.action(u"atnViewNavigator"_s)->setChecked(false);
        QVERIFY(!main.sideBar()->isVisible());
        main.action(u"atnViewNavigator"_s)->setChecked(true);
        main.setBookOpen(false);
        QVERIFY(!main.sideBar()->isVisible());
    }

    // A status tip of the form "short|long" switches the bar into hint mode and shows the part
    // after "|"; an empty tip ends hint mode. With no child window, UpdateStatusBar clears panel
    // 3.
    void statusBarSwitchesToHints()
    {
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        MainStatusBar *status = main.statusPanels();
        status->setPanelText(3, u"共有活动 3 次"_s);
        QStatusTipEvent tip(u"新建|新建一条记录"_s);
        QApplication::sendEvent(&main, &tip);
        QVERIFY(status->isShowingHint());
        QCOMPARE(status->currentMessage(), u"新建一条记录"_s);
        QStatusTipEvent none(QString{});
        QApplication::sendEvent(&main, &none);
        QVERIFY(!status->isShowingHint());
        main.UpdateStatusBar();
        QCOMPARE(status->panelText(3), QString());
    }

    void tilingArrangesTheChildren()
    {
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        main.show();
        ShowChildForm<PlainForm>();
        ShowChildForm<MergingForm>();
        // The viewport rectangle is the space that tiling divides.
        const QRect area = main.mdiArea()->viewport()->rect();
        // Two windows: each is full width, and the second starts halfway down.
        main.action(u"actnWindowTileVertical"_s)->trigger(); // one above the other
        const auto windows = main.mdiArea()->subWindowList(QMdiArea::CreationOrder);
        QCOMPARE(windows.at(0)->width(), area.width());
        QCOMPARE(windows.at(1)->y(), area.height() / 2);
        // Each is full height, and the second starts halfway across.
        main.action(u"actnWindowTileHorizontal"_s)->trigger(); // side by side
        QCOMPARE(windows.at(0)->height(), area.height());
        QCOMPARE(windows.at(1)->x(), area.width() / 2);
    }

    // F5 brings up a single calculator as a tool window of the main window. From a modal dialog,
    // F5 fires the same action and moves that calculator onto the dialog. When the dialog closes,
    // the calculator goes back to the main window and stays visible, and the same happens for a
    // dialog with no parent.
    void f5BringsUpTheOneCalculator()
    {
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        main.show();
        QApplication::setActiveWindow(&main);
        QTest::keyClick(&main, Qt::Key_F5);
        auto *calculator = findCalculator();
        QVERIFY(calculator);
        // A tool window of the main window stays above it.
        QCOMPARE(calculator->parentWidget(), &main);
        QCOMPARE(calculator->windowType(), Qt::Tool);
        calculator->showMinimized();

        // Also from a modal window.
        QDialog modal(&main);
        modal.setModal(true);
        modal.show();
        QApplication::setActiveWindow(&modal);
        // Counts the action's firings, to show that the key from the modal dialog reaches the main
        // window's action.
        QSignalSpy calls(main.action(u"actnToolsCalcuLator"_s), &QAction::triggered);
        QTest::keyClick(&modal, Qt::Key_F5);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(findCalculator(), calculator);
        QCOMPARE(calculator->parentWidget(), &modal); // usable beside the modal window
        modal.done(QDialog::Rejected);
        QCOMPARE(calculator->parentWidget(), &main);
        QVERIFY(calculator->isVisible());

        // A modal window of no parent hands it back to the main window.
        QDialog alone;
        alone.setModal(true);
        alone.show();
        QApplication::setActiveWindow(&alone);
        QTest::keyClick(&alone, Qt::Key_F5);
        QCOMPARE(calculator->parentWidget(), &alone);
        alone.done(QDialog::Rejected);
        QCOMPARE(calculator->parentWidget(), &main);
        QVERIFY(calculator->isVisible());
        // Removed here so that no calculator is left over when main is destroyed.
        delete calculator;
    }

    // Every character is one key: digits, operators, "=", "C" to clear, "±" to change the sign and
    // "←" to drop the last digit.
    void calculatorComputes_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("display");
        QTest::newRow("sum") << u"12+30="_s << u"42"_s;
        QTest::newRow("chain") << u"2+3*4="_s << u"20"_s; // left to right, as pocket calculators do
        QTest::newRow("decimals") << u"1.5*4="_s << u"6"_s;
        QTest::newRow("divide by zero") << u"7/0="_s << u"错误"_s;
        // 99 is cleared, so 5= shows only 5.
        QTest::newRow("clear") << u"99C5="_s << u"5"_s;
        // Decimal, exact to the sixteen digits shown.
        QTest::newRow("large product") << u"99999999*99999999="_s << u"9999999800000001"_s;
        QTest::newRow("tenths add up") << u"0.1+0.2="_s << u"0.3"_s;
        QTest::newRow("tenths subtract") << u"1-0.9="_s << u"0.1"_s;
        QTest::newRow("small product") << u"0.0000001*0.0000001="_s << u"0.00000000000001"_s;
        QTest::newRow("third") << u"1/3="_s << u"0.3333333333333333"_s;
        QTest::newRow("rounded half up") << u"2/3="_s << u"0.6666666666666667"_s;
        // 1/3 shows 0.3333333333333333, and times 3 that shown value gives 0.9999999999999999, not
        // 1.
        QTest::newRow("what is shown is kept") << u"1/3*3="_s << u"0.9999999999999999"_s;
        QTest::newRow("exact quotient") << u"10/4="_s << u"2.5"_s;
        QTest::newRow("below zero") << u"5-8="_s << u"-3"_s;
        QTest::newRow("sign of the typed number") << u"3±*2="_s << u"-6"_s;
        QTest::newRow("sign of a result") << u"2*3=±"_s << u"-6"_s;
        // 123 with two presses of ← leaves 1, and then 4 gives 14.
        QTest::newRow("back a digit") << u"123←←4"_s << u"14"_s;
        // The product has seventeen digits, one more than the display holds, so the result is 错误.
        QTest::newRow("too large for the display") << u"9999999999999999*10="_s << u"错误"_s;
        // The seventeenth digit typed is ignored.
        QTest::newRow("input stops at sixteen digits") << u"12345678901234567"_s << u"1234567890123456"_s;
    }

    // A fresh calculator per row; each character is passed to press as its own string, and the
    // display is compared afterwards.
    void calculatorComputes()
    {
        QFETCH(QString, keys);
        QFETCH(QString, display);
        TCalculatorForm calculator;
        for (const QChar key : keys)
            calculator.press(QString(key));
        QCOMPARE(calculator.display(), display);
    }

    // memoryStatus reports total memory in kilobytes and a load percent within 0 to 100. The about
    // dialog, opened through actnHelpAbout, must have some label ending in " KB".
    void aboutShowsTheMachinesMemory()
    {
        const TAboutForm::MemoryStatus memory = TAboutForm::memoryStatus();
        QVERIFY(memory.totalKilobytes > 0);
        QVERIFY(memory.loadPercent >= 0 && memory.loadPercent <= 100);
        ScriptedPrompter prompts;
        prompts.expectDialog<TAboutForm>([](TAboutForm *about) {
            QCOMPARE(about->windowTitle(), u"关于 Zavora"_s);
            bool shown = false;
            for (auto *label : about->findChildren<QLabel *>())
                shown = shown || label->text().endsWith(u" KB"_s);
            QVERIFY(shown);
            about->accept();
        });
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        main.action(u"actnHelpAbout"_s)->trigger();
    }

    // NewComponentName gives the smallest ComponentN not used by a child of the main window: with
    // Component1 and Component3 present, it gives Component2.
    void newComponentNameTakesTheFirstFreeNumber()
    {
        TZavoraGuarder guarder;
        TMainForm main(guarder);
        QCOMPARE(main.NewComponentName(), u"Component1"_s);
        (new QObject(&main))->setObjectName(u"Component1"_s);
        (new QObject(&main))->setObjectName(u"Component3"_s);
        QCOMPARE(main.NewComponentName(), u"Component2"_s);
    }
};

ZAVORA_TEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
