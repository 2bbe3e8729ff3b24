#pragma once

#include "customsaleform.h"
#include "formhelpers.h"

#include <QMainWindow>

class BookController;
class MainActions;
class MainStatusBar;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class SideBar;
class TZavoraData;
class TZavoraGuarder;

// A menu entry of a numbered list ("&1 甲"): the first nine get their digit as accelerator.
QString numberedMenuCaption(int number, const QString &text);

// The multi-document main window from which every list window, property
// window, report and tool is reached, through one action list, the menu bar,
// the side bar and the status bar.
class TMainForm : public TCustomSaleFormOf<QMainWindow>, public ChildFormHost
{
    Q_OBJECT

public:
    // Creates the data module, owned by the window, on the program's login state.
    explicit TMainForm(TZavoraGuarder &guarder, QWidget *parent = nullptr);
    ~TMainForm() override;

    TZavoraData *data() const { return m_data; }
    BookController *books() const { return m_books; }

    QMdiArea *mdiArea() const { return m_mdiArea; }
    MainActions *actions() const { return m_actions; }
    MainStatusBar *statusPanels() const { return m_statusBar; }
    SideBar *sideBar() const { return m_sideBar; }
    QMenu *reportsMenu() const { return m_reportsMenu; }
    QAction *action(const QString &name) const;

    // Re-applies the action update rule; run whenever the book or the active
    // child window changes.
    void updateActions();
    bool bookOpen() const { return m_bookOpen; }
    void setBookOpen(bool open);

    // "Component" + the smallest n >= 1 not yet the name of a child of this window.
    QString NewComponentName() const;

    void UpdateOnShow() override;
    void UpdateStatusBar() override;

    // ChildFormHost
    void addChildForm(QWidget *form) override;
    QList<QWidget *> childForms() const override;
    void activateChildForm(QWidget *form) override;
    void setStatusPanelText(int panel, const QString &text) override;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createMenus();
    void connectWindowActions();
    void connectHelpAndTools();
    void fillWindowMenu();
    void arrangeChildren(int how);
    void childActivated(QMdiSubWindow *window);
    void mergeChildMenus(QWidget *child);
    void connectEntityActions();

    TZavoraGuarder &m_guarder;
    TZavoraData *m_data;
    MainActions *m_actions;
    QMdiArea *m_mdiArea;
    SideBar *m_sideBar;
    MainStatusBar *m_statusBar;
    QMenu *m_systemMenu = nullptr;
    QMenu *m_reportsMenu = nullptr;
    QMenu *m_windowMenu = nullptr;
    QList<QAction *> m_windowMenuFixed;
    QList<QAction *> m_mergedMenus;
    BookController *m_books = nullptr;
    bool m_bookOpen = false;
};
