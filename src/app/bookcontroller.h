#pragma once

#include "recentbooks.h"

#include <QObject>
#include <QString>

class CustomReports;
class QAction;
class QMenu;
class TMainForm;
class TZavoraData;
class TZavoraGuarder;

// What the main window does with account books: opening (chosen, created or
// recent), closing, changing the user, the own password, the users, the book
// options, rebuilding the spell codes, and the recent books at the foot of the
// system menu.
class BookController : public QObject
{
    Q_OBJECT

public:
    BookController(TMainForm &main, TZavoraData &data, TZavoraGuarder &guarder, QMenu *systemMenu);
    ~BookController() override;

    // Opens `path` (closing the open book first) and logs in. Throws what the
    // connection or the login throws; the book is then not open.
    void OpenAccountBook(const QString &path);
    // The last book of the previous run, when it still exists; errors are shown.
    // True when it was opened.
    bool OpenRecentBook();

    // The actions.
    void fileOpen();
    void fileClose();
    void logout();
    void changePassword();
    void usersAndRights();
    void dictionaries();
    void bookOptions();
    void rebuildSpells();

    const RecentBooks &recentBooks() const { return m_recent; }
    CustomReports *customReports() const { return m_customReports; }

    // The recent list and the window's place, from and to the per-user settings.
    void loadSettings();
    void saveSettings() const;

private:
    void fillRecentMenu();

    TMainForm &m_main;
    TZavoraData &m_data;
    TZavoraGuarder &m_guarder;
    QMenu *m_systemMenu;
    QList<QAction *> m_recentEntries;
    RecentBooks m_recent;
    CustomReports *m_customReports;
};
