/*
 * Runs the main MDI window. It builds the menus from MainActions and connects each action to its
 * command: entity folders, replication, tools, help and window arrangement. Opening and closing
 * books is handed to BookController. When a child window becomes active, its merged menus replace
 * the main menus of the same merge group, the status panels are refreshed, and the enabled state
 * of the actions is worked out again from whether a book is open and whether a list window is
 * active. An application-wide event filter lets F5 open the calculator over modal windows.
 */
#include "mainform.h"

#include "activityactions.h"
#include "customersactions.h"
#include "personnelactions.h"
#include "reportactions.h"

#include "browseform.h"
#include "guarded.h"

#include "aboutform.h"
#include "bookcontroller.h"
#include "customreports.h"
#include "loginform.h"
#include "calculatorform.h"
#include "mainactions.h"
#include "mainstatusbar.h"
#include "openbookform.h"
#include "replicationcommands.h"
#include "formhelpers.h"
#include "gridreport.h"
#include "sidebar.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "zavoraicons.h"

#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QStatusTipEvent>

namespace {

// Dynamic property on the action of each top menu, and of each child menu, holding its merge
// group; mergeChildMenus compares these numbers.
constexpr char mergeGroupProperty[] = "mergeGroup";
const QString mainCaption = QStringLiteral("Tarsimo Zavora");

// The icons of the actions, chosen by meaning from the program's icon theme.
void setActionIcons(const MainActions &actions)
{
    const QList<std::pair<const char *, const char *>> icons{
        {"atnFileOpen", "document-open"},
        {"atnFileClose", "document-close"},
        {"atnFileLogout", "system-switch-user"},
        {"actnFileChangePassword", "lock"},
        {"actnFileUsersAndRights", "system-users"},
        {"actnFileDictionary", "view-list-details"},
        {"atnFileOptions", "document-properties"},
        {"actnFileSynchronize", "folder-sync"},
        {"atnFileMakeOfficeReplica", "document-export"},
        {"actnFileCreateReplica", "edit-copy"},
        {"atnFileExit", "application-exit"},
        {"atnViewCustomize", "view-file-columns"},
        {"actnDataVisitBrowse", "meeting-attending"},
        {"actnDataPloiesExplorer", "view-presentation"},
        {"actnDataOtherDailyExpense", "view-financial-category-expense"},
        {"atnDataBusinessSales", "view-financial-category-income"},
        {"actnDataProductSalesBrowse", "office-chart-line"},
        {"atnDataBusinessCorps", "amarok_cart_view"},
        {"actnHospitalsExplorer", "view-institution"},
        {"actnLinkmansExplorer", "view-pim-contacts"},
        {"actnProductsExplorer", "package"},
        {"actnInsideExplorer", "group"},
        {"atnInsideTrains", "view-certificate"},
        {"atnInsideDepartments", "view-list-tree"},
        {"atnInsideEmployees", "user-identity"},
        {"actnReportsVisitDetail", "office-report"},
        {"actnReportsPloyDetail", "office-report"},
        {"actnToolsCalcuLator", "accessories-calculator"},
        {"atnToolsUpdateSpell", "tools-check-spelling"},
        {"actnWindowCascade", "window-duplicate"},
        {"actnWindowTileHorizontal", "view-split-left-right"},
        {"actnWindowTileVertical", "view-split-top-bottom"},
        {"actnWindowArrangeIcons", "view-grid"},
        {"atnHelpHomePage", "globe"},
        {"atnHelpProductCustomize", "tools-wizard"},
        {"atnHelpQuestionReport", "tools-report-bug"},
        {"actnHelpAbout", "help-about"},
    };
    // The summaries: a chart; the two detail reports have their own above.
    for (QAction *action : actions.all())
        if (MainActions::category(action) == QLatin1String("Reports"))
            action->setIcon(zavoraIcon(QStringLiteral("office-chart-bar")));
    // Applied after the chart loop, so the entries of this table, including the two detail
    // reports, replace the chart icon.
    for (const auto &[name, icon] : icons)
        actions.action(QString::fromLatin1(name))->setIcon(zavoraIcon(QString::fromLatin1(icon)));
}

} // namespace

QString numberedMenuCaption(int number, const QString &text)
{
    // Only numbers below 10 get a mnemonic: 3 gives "&3 Title", 12 gives "12 Title".
    return (number < 10 ? QStringLiteral("&%1 %2") : QStringLiteral("%1 %2")).arg(number).arg(text);
}

TMainForm::TMainForm(TZavoraGuarder &guarder, QWidget *parent)
    : TCustomSaleFormOf<QMainWindow>(parent)
    , m_guarder(guarder)
    , m_data(new TZavoraData(guarder, this))
    , m_actions(new MainActions(this))
    , m_mdiArea(new QMdiArea(this))
    , m_sideBar(nullptr)
    , m_statusBar(new MainStatusBar(this))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(mainCaption);
    // A list window prints its grid through the report engine.
    setGridPrintHook([](QTableView *grid, const QString &caption, bool preview, QWidget *owner) {
        printGridReport(grid, caption, owner, preview ? GridPrintMode::Preview : GridPrintMode::Print);
    });
    setCentralWidget(m_mdiArea);
    setStatusBar(m_statusBar);
    resize(1024, 700);

    setActionIcons(*m_actions);
    // Adding the actions to the window makes their shortcuts active.
    addActions(m_actions->all());
    // Marks the book-dependent tags before updateActions runs at the end of the constructor, since
    // that rule reads the sign.
    m_actions->MarkBookActions();
    createMenus();
    connectWindowActions();

    // Created after the menus; the lambdas below dereference m_sideBar, so they are connected only
    // once it exists.
    m_sideBar = new SideBar(*m_actions, this);
    addDockWidget(Qt::LeftDockWidgetArea, m_sideBar);
    // Stays hidden until a book is open; setBookOpen shows it when the navigator is checked.
    m_sideBar->hide();

    QAction *navigator = action(QStringLiteral("atnViewNavigator"));
    connect(navigator, &QAction::toggled, this, [this](bool on) {
        // The dock shows only while a book is open, whatever the check state.
        m_sideBar->setVisible(on && m_bookOpen);
    });
    connect(m_sideBar, &QDockWidget::visibilityChanged, this, [this, navigator](bool visible) {
        // setBookOpen hides the dock after clearing m_bookOpen, and minimising also hides it;
        // neither change is mirrored into the navigator check.
        if (m_bookOpen && !isMinimized())
            navigator->setChecked(visible);
    });
    connect(action(QStringLiteral("atnViewStatusBar")), &QAction::toggled, m_statusBar,
            &QWidget::setVisible);
    connect(action(QStringLiteral("atnFileExit")), &QAction::triggered, this, &QWidget::close);
    connectHelpAndTools();

    // The last user (stored at the previous exit, or of the login before) is chosen when listed.
    guarder.setLoginWindow([this](const Guid &bookDepartment) {
        // m_guarder.UserID is passed as the last user, and the dialog title carries the book's
        // name.
        return runLoginWindow(m_data->connection(), bookDepartment, m_guarder.UserID,
                              TZvrOpenBookForm::nameOfBook(m_data->BookFileName()));
    });
    // Takes m_systemMenu, so createMenus must have run before this line.
    m_books = new BookController(*this, *m_data, guarder, m_systemMenu);
    connectEntityActions();
    m_books->loadSettings();

    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &TMainForm::childActivated);
    // "自定义视图" runs the column dialog of the active list window.
    connect(action(QStringLiteral("atnViewCustomize")), &QAction::triggered, this, guarded([this] {
        QMdiSubWindow *active = m_mdiArea->activeSubWindow();
        // Does something only when the active sub window holds a TZavoraBrowseForm; otherwise
        // nothing happens.
        if (auto *list = active ? qobject_cast<TZavoraBrowseForm *>(active->widget()) : nullptr)
            list->CustomView();
    }));
    ChildFormHost::setInstance(this);
    // The filter sees the key presses of every window, which eventFilter needs for F5 in modal
    // dialogs.
    qApp->installEventFilter(this);
    // Sets the first enabled state of the marked actions.
    updateActions();
}

TMainForm::~TMainForm()
{
    // The MDI area reports its children's deactivation while the window is torn down.
    disconnect(m_mdiArea, nullptr, this, nullptr);
    // Clears the shared host only if it still points at this window.
    if (ChildFormHost::instance() == this)
        ChildFormHost::setInstance(nullptr);
}

QAction *TMainForm::action(const QString &name) const
{
    return m_actions->action(name);
}

void TMainForm::createMenus()
{
    // A null name in the list stands for a separator.
    const auto add = [this](QMenu *menu, std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (name)
                menu->addAction(action(QString::fromLatin1(name)));
            else
                menu->addSeparator();
        }
    };
    const auto topMenu = [this](const QString &caption, int group, const char *name) {
        QMenu *menu = menuBar()->addMenu(caption);
        menu->setObjectName(QString::fromLatin1(name));
        // Groups: 系统 0, 视图 3, 报表 5, and 工具, 窗口 and 帮助 all 6, so a child menu of group 6 hides all
        // three.
        menu->menuAction()->setProperty(mergeGroupProperty, group);
        return menu;
    };

    m_systemMenu = topMenu(QStringLiteral("系统(&F)"), 0, "mniFile");
    add(m_systemMenu, {"atnFileOpen", "atnFileClose", nullptr, "atnFileLogout", "actnFileChangePassword",
                 nullptr, "actnFileUsersAndRights", nullptr, "actnFileDictionary", nullptr,
                 "atnFileOptions", nullptr, "actnFileSynchronize", "atnFileMakeOfficeReplica",
                 "actnFileCreateReplica", nullptr, "atnFileExit"});

    QMenu *view = topMenu(QStringLiteral("视图(&V)"), 3, "mniView");
    add(view, {"atnViewCustomize", nullptr});
    QMenu *goTo = view->addMenu(QStringLiteral("转到"));
    goTo->setObjectName(QStringLiteral("mniGoTo"));
    add(goTo, {"actnDataVisitBrowse", "actnDataPloiesExplorer", "actnDataOtherDailyExpense",
               nullptr, "atnDataBusinessSales", "actnDataProductSalesBrowse",
               "atnDataBusinessCorps", nullptr, "actnHospitalsExplorer", "actnLinkmansExplorer",
               nullptr, "actnProductsExplorer", nullptr, "actnInsideExplorer", "atnInsideTrains"});
    add(view, {nullptr, "atnViewNavigator", nullptr, "atnViewStatusBar"});

    m_reportsMenu = topMenu(QStringLiteral("报表(&R)"), 5, "mniReports");
    add(m_reportsMenu,
        {"actnReportsYearCollect", "actnReportsQuarterCollect", "actnReportsMonthCollect",
         "actnReportsPersonalCollect", "actnReportsMonthPersonalCollect",
         "actnReportsQuarterPersonalCollect", nullptr, "actnReportsVisitDetail",
         "actnReportsPloyDetail"});
    // The custom reports of the book follow after a separator; entries tagged
    // above 0 are the book's and go when it closes.
    m_reportsMenu->addSeparator()->setProperty("tag", -1);

    QMenu *tools = topMenu(QStringLiteral("工具(&T)"), 6, "mniTools");
    add(tools, {"actnToolsCalcuLator", nullptr, "atnToolsUpdateSpell"});

    m_windowMenu = topMenu(QStringLiteral("窗口(&W)"), 6, "mniWindow");
    add(m_windowMenu, {"actnWindowCascade", "actnWindowTileHorizontal", "actnWindowTileVertical",
                       "actnWindowArrangeIcons"});
    // Snapshot of the fixed entries; fillWindowMenu removes every other entry, including its own
    // separator.
    m_windowMenuFixed = m_windowMenu->actions();
    // The list is rebuilt each time the menu opens, so it matches the windows open at that moment.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TMainForm::fillWindowMenu);

    QMenu *help = topMenu(QStringLiteral("帮助(&H)"), 6, "mniHelp");
    add(help, {"atnHelpHomePage", "atnHelpProductCustomize", "atnHelpQuestionReport", nullptr,
               "actnHelpAbout"});
}

void TMainForm::connectHelpAndTools()
{
    connect(action(QStringLiteral("atnFileMakeOfficeReplica")), &QAction::triggered, this,
            guarded([this] { ReplicationCommands::MakeOfficeReplica(this, *m_data, m_guarder); }));
    connect(action(QStringLiteral("actnFileCreateReplica")), &QAction::triggered, this, guarded([this] {
                // The success note appears only when CreateBookReplica returns true.
                if (ReplicationCommands::CreateBookReplica(this, *m_data))
                    ShowInfo(QStringLiteral("成功创建副本。"));
            }));
    connect(action(QStringLiteral("actnFileSynchronize")), &QAction::triggered, this,
            guarded([this] { ReplicationCommands::Synchronize(this, *m_data); }));
    connect(action(QStringLiteral("actnToolsCalcuLator")), &QAction::triggered, this,
            [this] {
                // The calculator opens over the active modal window, if there is one, otherwise
                // over the main window.
                QWidget *modal = QApplication::activeModalWidget();
                TCalculatorForm::showCalculator(modal ? modal : this, this);
            });
    connect(action(QStringLiteral("atnHelpHomePage")), &QAction::triggered, this, [this] { OpenHomePage(this); });
    connect(action(QStringLiteral("atnHelpQuestionReport")), &QAction::triggered, this,
            [this] { WriteMailToMaker(this, QStringLiteral("Zavora 问题反馈")); });
    connect(action(QStringLiteral("atnHelpProductCustomize")), &QAction::triggered, this,
            [] { ShowModalForm<TZvrProductCustomizeForm>(); });
    connect(action(QStringLiteral("actnHelpAbout")), &QAction::triggered, this,
            [] { ShowModalForm<TAboutForm>(); });
}

void TMainForm::connectWindowActions()
{
    for (QAction *windowAction : m_actions->all()) {
        if (MainActions::category(windowAction) != QLatin1String("Window"))
            continue;
        // A Window action's tag is its arrangement code. MarkBookActions never marks these
        // actions, so the code stays between 1 and 4.
        const int how = MainActions::tag(windowAction);
        connect(windowAction, &QAction::triggered, this, [this, how] { arrangeChildren(how); });
    }
}

// The open child windows after the fixed entries, numbered, the active one checked.
void TMainForm::fillWindowMenu()
{
    const QList<QAction *> entries = m_windowMenu->actions();
    for (QAction *entry : entries)
        if (!m_windowMenuFixed.contains(entry)) {
            m_windowMenu->removeAction(entry);
            entry->deleteLater();
        }
    const QList<QMdiSubWindow *> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    // With no child windows, neither a separator nor entries are added.
    if (windows.isEmpty())
        return;
    m_windowMenu->addSeparator();
    int number = 0;
    for (QMdiSubWindow *window : windows) {
        ++number;
        QAction *entry = m_windowMenu->addAction(numberedMenuCaption(number, window->windowTitle()));
        entry->setCheckable(true);
        entry->setChecked(window == m_mdiArea->activeSubWindow());
        connect(entry, &QAction::triggered, this, [this, window] {
            activateChildForm(window->widget());
        });
    }
}

// 1 cascade; 2 one above the other, each the full width; 3 side by side, each
// the full height; 4 the minimised windows in a row along the bottom.
void TMainForm::arrangeChildren(int how)
{
    if (how == 1) {
        m_mdiArea->cascadeSubWindows();
        return;
    }
    QList<QMdiSubWindow *> normal;
    QList<QMdiSubWindow *> minimised;
    const QList<QMdiSubWindow *> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *window : windows)
        (window->isMinimized() ? minimised : normal).append(window);
    const QRect area = m_mdiArea->viewport()->rect();
    if (how == 4) {
        int x = 0;
        for (QMdiSubWindow *window : std::as_const(minimised)) {
            const QSize size = window->size();
            // Bottom-aligned and laid left to right in creation order, each starting where the
            // previous one's width ends.
            window->move(x, area.height() - size.height());
            x += size.width();
        }
        return;
    }
    if (normal.isEmpty())
        return;
    const int count = int(normal.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow *window = normal.at(i);
        // A maximised window is restored first so that the new geometry applies.
        if (window->isMaximized())
            window->showNormal();
        if (how == 2)
            window->setGeometry(0, area.height() * i / count, area.width(), area.height() / count);
        else
            window->setGeometry(area.width() * i / count, 0, area.width() / count, area.height());
    }
}

void TMainForm::childActivated(QMdiSubWindow *window)
{
    // With no active window, child is null and only the plain main menus stay.
    QWidget *child = window ? window->widget() : nullptr;
    mergeChildMenus(child);
    // A window without status texts of its own shows none of another window's.
    UpdateStatusBar();
    // A child that implements the hooks then fills panels 3 and 4 with its own texts.
    if (auto *hooks = dynamic_cast<CustomSaleFormHooks *>(child))
        hooks->UpdateStatusBar();
    updateActions();
}

void TMainForm::mergeChildMenus(QWidget *child)
{
    // The menus merged for the previous child are taken out and the hidden main menus shown again
    // before the new child's menus go in.
    for (QAction *merged : std::as_const(m_mergedMenus))
        menuBar()->removeAction(merged);
    m_mergedMenus.clear();
    const QList<QAction *> mainMenus = menuBar()->actions();
    for (QAction *menu : mainMenus)
        menu->setVisible(true);

    auto *hooks = dynamic_cast<CustomSaleFormHooks *>(child);
    if (!hooks)
        return;
    const QList<QMenu *> menus = hooks->mergedMenus();
    for (QMenu *menu : menus) {
        QAction *merged = menu->menuAction();
        // A child menu of group 5 hides 报表 and goes before 工具. One of group 6 hides 工具, 窗口 and 帮助,
        // and since no group is greater, before stays null and insertAction appends it at the end.
        const int group = merged->property(mergeGroupProperty).toInt();
        QAction *before = nullptr;
        // mainMenus holds no merged menus, so several child menus of one group land in their own
        // order before the same main menu.
        for (QAction *mainMenu : mainMenus) {
            const int mainGroup = mainMenu->property(mergeGroupProperty).toInt();
            if (mainGroup == group)
                mainMenu->setVisible(false);
            if (mainGroup > group && !before)
                before = mainMenu;
        }
        menuBar()->insertAction(before, merged);
        m_mergedMenus.append(merged);
    }
}

void TMainForm::updateActions()
{
    QMdiSubWindow *active = m_mdiArea->activeSubWindow();
    // The class is tested by its name with inherits.
    const bool listWindowActive = active && active->widget()
                                  && active->widget()->inherits("TZavoraBrowseForm");
    m_actions->updateEnabled(m_bookOpen, listWindowActive);
}

void TMainForm::setBookOpen(bool open)
{
    m_bookOpen = open;
    // The open book's name stands in the title.
    setWindowTitle(open ? mainCaption + QStringLiteral(" - ") + TZvrOpenBookForm::nameOfBook(m_data->BookFileName())
                        : mainCaption);
    // On open the dock is shown only when the navigator is checked; on close it is always hidden.
    m_sideBar->setVisible(open && action(QStringLiteral("atnViewNavigator"))->isChecked());
    updateActions();
}

QString TMainForm::NewComponentName() const
{
    // Returns the first free name among direct children: with Component1 and Component2 present,
    // it gives Component3.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Component%1").arg(n);
        if (!findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
            return name;
    }
}

// The dictionaries are the built-in administrator's alone; before the first
// login this follows the user stored at the previous exit.
void TMainForm::UpdateOnShow()
{
    // The action is hidden, not only disabled, for anyone but the administrator.
    action(QStringLiteral("actnFileDictionary"))->setVisible(m_guarder.isAdministrator());
}

void TMainForm::UpdateStatusBar()
{
    // Panels 3 and 4 hold child-window texts; clearing them keeps an earlier child's texts from
    // showing.
    m_statusBar->setPanelText(3, QString());
    m_statusBar->setPanelText(4, QString());
}

// Program end: the open book is closed first, then the settings are saved.
void TMainForm::closeEvent(QCloseEvent *event)
{
    // atnFileClose is a marked action, so its enabled state follows the open book; fileClose runs
    // only then, before the settings are saved.
    if (action(QStringLiteral("atnFileClose"))->isEnabled())
        m_books->fileClose();
    m_books->saveSettings();
    TCustomSaleFormOf<QMainWindow>::closeEvent(event);
}

// The commands carried out by the entity folders: list windows, record
// windows, reports and editors.
void TMainForm::connectEntityActions()
{
    const QList<EntityActions> folders{activityActions(), customersActions(), personnelActions(),
                                       reportActions()};
    for (const EntityActions &folder : folders)
        for (const EntityAction &entity : folder) {
            QAction *command = action(entity.actionName);
            Q_ASSERT(command);
            // The folder's run function is copied into the lambda and receives this window and the
            // data module.
            connect(command, &QAction::triggered, this, guarded([this, run = entity.run] { run(this, *m_data); }));
        }
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        QWidget *modal = QApplication::activeModalWidget();
        // F5 without modifiers, while a modal window other than the login window is active,
        // triggers the calculator and is consumed. Without a modal window, the action's own
        // shortcut handles the key.
        if (key->key() == Qt::Key_F5 && key->modifiers() == Qt::NoModifier && modal
            && !modal->inherits("TZvrLoginForm")) {
            action(QStringLiteral("actnToolsCalcuLator"))->trigger();
            return true;
        }
    }
    return TCustomSaleFormOf<QMainWindow>::eventFilter(watched, event);
}

bool TMainForm::event(QEvent *event)
{
    // A closed report view is passed to the book's custom reports, and the event is consumed.
    if (event->type() == CustomReports::ReportViewClosedEvent::EventType) {
        m_books->customReports()->reportViewClosed(
            static_cast<CustomReports::ReportViewClosedEvent *>(event)->view);
        return true;
    }
    if (event->type() == QEvent::StatusTip) {
        // Status tips go to the status bar's hint and are consumed instead of reaching the base
        // window's handling.
        m_statusBar->showHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return TCustomSaleFormOf<QMainWindow>::event(event);
}

void TMainForm::addChildForm(QWidget *form)
{
    QMdiSubWindow *window = m_mdiArea->addSubWindow(form);
    // The sub window is deleted together with its form when it is closed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A maximised child shows its icon in the menu bar's corner; without one
    // the toolkit draws its own logo there. The program has no icon of its
    // own, so the corner stays blank.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    window->setWindowIcon(QIcon(blank));
    window->show();
    // The new window becomes active, which emits subWindowActivated and so runs childActivated.
    m_mdiArea->setActiveSubWindow(window);
}

QList<QWidget *> TMainForm::childForms() const
{
    QList<QWidget *> forms;
    const QList<QMdiSubWindow *> windows = m_mdiArea->subWindowList(QMdiArea::StackingOrder);
    // StackingOrder lists windows back to front, so walking it backwards yields the topmost form
    // first; sub windows without a widget are skipped.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if ((*it)->widget())
            forms.append((*it)->widget());
    return forms;
}

void TMainForm::setStatusPanelText(int panel, const QString &text)
{
    m_statusBar->setPanelText(panel, text);
}

void TMainForm::activateChildForm(QWidget *form)
{
    // Only forms inside an MDI sub window are activated; any other form is ignored.
    auto *window = qobject_cast<QMdiSubWindow *>(form->parentWidget());
    if (!window)
        return;
    // A minimised window is restored before it is activated.
    if (window->isMinimized())
        window->showNormal();
    window->show();
    m_mdiArea->setActiveSubWindow(window);
}
