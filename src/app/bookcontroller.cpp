/*
 * Connects the main window's file and tools actions to the account-book operations, and keeps the
 * recent-books list and the window's saved placement. Opening first checks the book on a spare
 * connection, closes the current book, and connects. It then refreshes the status bar, the custom
 * reports menu and the recent list. Closing shuts the sub-windows, clears that menu, puts the book
 * back on the recent list, and disconnects. m_recent holds the recent list and is mirrored as
 * actions at the foot of the system menu, rebuilt each time the list changes.
 */
#include "bookcontroller.h"

#include "bookpropertiesform.h"
#include "customreports.h"
#include "dictionaryform.h"
#include "formhelpers.h"
#include "formsettings.h"
#include "mainform.h"
#include "mainstatusbar.h"
#include "openbookform.h"
#include "usersform.h"
#include "zavoraapplication.h"
#include "book/bookconnection.h"
#include "datamodule/zavoradata.h"
#include "book/zavoradbsetting.h"
#include "datamodule/zavoraguarder.h"
#include "guarded.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QProgressDialog>

// CustomReports gets a function rather than a file name, so it reads the open book's name each
// time it calls it.
BookController::BookController(TMainForm &main, TZavoraData &data, TZavoraGuarder &guarder,
                               QMenu *systemMenu)
    : QObject(&main)
    , m_main(main)
    , m_data(data)
    , m_guarder(guarder)
    , m_systemMenu(systemMenu)
    , m_customReports(new CustomReports([&data] { return data.BookFileName(); }, this))
{
    // on() finds a main-window action by its object name and connects it through guarded, calling
    // the given member function on this.
    const auto on = [this](const char *name, void (BookController::*handler)()) {
        connect(m_main.action(QString::fromLatin1(name)), &QAction::triggered, this,
                guarded([this, handler] { (this->*handler)(); }));
    };
    on("atnFileOpen", &BookController::fileOpen);
    on("atnFileClose", &BookController::fileClose);
    on("atnFileLogout", &BookController::logout);
    on("actnFileChangePassword", &BookController::changePassword);
    on("actnFileUsersAndRights", &BookController::usersAndRights);
    on("actnFileDictionary", &BookController::dictionaries);
    on("atnFileOptions", &BookController::bookOptions);
    on("atnToolsUpdateSpell", &BookController::rebuildSpells);
}

BookController::~BookController() = default;

namespace {

// Opens the book on a connection of its own and closes it again; throws what
// opening it throws (a missing file, not a book, too new).
void checkBook(const QString &path)
{
    // A connection name of its own keeps the check apart from the book's connection.
    const QString connection = QStringLiteral("zavora-book-check");
    BookConnection::open(path, connection);
    BookConnection::close(connection);
}

} // namespace

void BookController::OpenAccountBook(const QString &path)
{
    // A book that cannot be opened leaves the open one as it was.
    checkBook(path);
    // fileClose puts the old book at the top of the recent list before this path is removed from
    // the list below.
    if (m_data.BookOpen())
        fileClose();
    m_data.ConnectBook(path);

    MainStatusBar *status = m_main.statusPanels();
    status->setPanelText(1, m_guarder.UserName);
    status->setPanelText(2, TZavoraDBSetting::ReadBookDepartmentName(m_data.connection()));
    m_customReports->BuildCustomReportsMenu(m_main.reportsMenu(), m_data.connection());
    // The open book is kept out of the recent list, and fileClose puts it back on top.
    m_recent.remove(path);
    fillRecentMenu();
    FormSettings::RecentlyFile.setValue(path);
    m_main.setBookOpen(true);
    m_main.UpdateOnShow();
    if (m_data.BookReadOnly())
        ShowInfo(QStringLiteral("账簿 %1 是只读的（账簿文件或所在文件夹不可写），现以只读方式打开："
                                "可以查看和打印，但不能保存修改。若要修改，请把账簿复制到可写的文件夹，"
                                "或请管理员开放写权限后重新打开。")
                     .arg(QDir::toNativeSeparators(path)));
}

bool BookController::OpenRecentBook()
{
    const QString path = FormSettings::RecentlyFile.value();
    // A missing setting or a deleted file returns false quietly. An error while opening is shown,
    // and false is returned, so the caller can go on with no book.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    try {
        OpenAccountBook(path);
    } catch (const std::exception &error) {
        ZavoraApplication::showError(error);
        return false;
    }
    return true;
}

void BookController::fileOpen()
{
    QString path;
    bool isNew = false;
    // SelectBook fills path and isNew, and returns false on cancel. A new book goes straight to
    // its options so its company data can be entered.
    if (!SelectBook(path, isNew))
        return;
    OpenAccountBook(path);
    if (isNew)
        bookOptions();
}

void BookController::fileClose()
{
    // Sub-windows are closed while the book is still connected, before DisconnectBook.
    m_main.mdiArea()->closeAllSubWindows();
    m_customReports->ClearCustomReportsMenu(m_main.reportsMenu());
    m_recent.putOnTop(m_data.BookFileName());
    fillRecentMenu();
    m_data.DisconnectBook();
    m_main.setBookOpen(false);
    // Panels 1 to 4 are cleared. OpenAccountBook refills only 1, the user, and 2, the department.
    for (int panel = 1; panel <= 4; ++panel)
        m_main.statusPanels()->setPanelText(panel, QString());
}

void BookController::logout()
{
    // The path is read before fileClose disconnects the book. Reopening it logs in again, which is
    // what changes the user.
    const QString path = m_data.BookFileName();
    if (!Prompter::instance().question(&m_main, ApplicationTitle(),
                                       QStringLiteral("将关闭所有打开的窗口，是否继续？")))
        return;
    fileClose();
    OpenAccountBook(path);
}

void BookController::changePassword()
{
    if (ChangePassword(m_data.connection(), m_guarder.UserID, true))
        ShowInfo(QStringLiteral("成功更改密码。"));
}

void BookController::usersAndRights()
{
    TUsersManageForm form(m_data.connection(), m_guarder);
    ShowModalForm(&form);
}

// Lookups everywhere show the new wording once the dictionaries are written.
void BookController::dictionaries()
{
    if (OpenDictionaryEditor(m_data, &m_main))
        m_data.ReopenDataSets();
}

void BookController::bookOptions()
{
    EditBookOptions(&m_data.adsCorporations, &m_data.adsSAreas, m_data.BookFileName(), m_data.guarder());
}

// A rebuild is one transaction: 取消 leaves the book as it was. Only a
// rebuild long enough to matter asks first.
void BookController::rebuildSpells()
{
    // About a second per 500,000 names on a busy machine.
    constexpr qint64 LongRebuildRows = 1'000'000;
    // The user is asked to confirm only above one million rows, which is about two seconds by the
    // estimate above.
    if (m_data.SpellRowCount() > LongRebuildRows
        && !Confirm(QStringLiteral("这个动作的执行需要较长的一段时间，是否继续？")))
        return;
    QProgressDialog progress(QStringLiteral("正在重建拼音码..."), QStringLiteral("取消"), 0, 0, &m_main);
    progress.setWindowTitle(QStringLiteral("重建拼音码"));
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only after 300 ms, so a short rebuild shows nothing. Auto reset and close
    // are off because the maximum changes between steps, and reaching it must not hide the dialog.
    progress.setMinimumDuration(300);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    const bool finished = m_data.RebuildSpells(
        [&progress](const QString &title, int done, int total) {
            progress.setLabelText(QStringLiteral("正在重建拼音码：%1（%2 / %3）").arg(title).arg(done).arg(total));
            // The range is at least 1 and the value is clamped to it, so a step with total 0 does
            // not make a 0..0 busy bar. For example, done 3 of total 0 shows 1 of 1.
            progress.setMaximum(qMax(total, 1));
            progress.setValue(qMin(done, qMax(total, 1)));
        },
        [&progress] {
            // processEvents keeps the window painting and lets a click on 取消 arrive. Returning
            // true asks RebuildSpells to stop.
            QCoreApplication::processEvents();
            return progress.wasCanceled();
        });
    progress.close();
    if (!finished) {
        ShowInfo(QStringLiteral("已取消重建拼音码，账簿没有任何改动。"));
        return;
    }
    m_data.ReopenDataSets();
    ShowInfo(QStringLiteral("重建完成"));
}

// The recent books at the foot of the system menu, after a separator,
// numbered with accelerator digits from 1.
void BookController::fillRecentMenu()
{
    // The old entries, separator included, are deleted before the menu is rebuilt, so no stale
    // book stays listed.
    qDeleteAll(m_recentEntries);
    m_recentEntries.clear();
    if (m_recent.paths().isEmpty())
        return;
    m_recentEntries.append(m_systemMenu->addSeparator());
    int number = 0;
    for (const QString &path : m_recent.paths()) {
        ++number;
        QAction *entry = m_systemMenu->addAction(numberedMenuCaption(number, QDir::toNativeSeparators(path)));
        entry->setProperty("recentBook", path);
        connect(entry, &QAction::triggered, this, guarded([this, path] { OpenAccountBook(path); }));
        m_recentEntries.append(entry);
    }
}

void BookController::loadSettings()
{
    m_recent = RecentBooks(FormSettings::RecentFiles.value());
    // The book that is open at load time is kept off the list, as OpenAccountBook does.
    m_recent.remove(m_data.BookFileName());
    fillRecentMenu();
    // The guarder's user is replaced only when the setting holds a valid GUID; otherwise it keeps
    // its current value.
    if (const auto user = Guid::fromString(FormSettings::UserID.value()))
        m_guarder.UserID = *user;
    const QByteArray geometry = FormSettings::MainGeometry.value();
    if (!geometry.isEmpty())
        m_main.restoreGeometry(geometry);
    const QByteArray state = FormSettings::MainState.value();
    if (!state.isEmpty())
        m_main.restoreState(state);
}

void BookController::saveSettings() const
{
    FormSettings::RecentFiles.setValue(m_recent.paths());
    FormSettings::UserID.setValue(m_guarder.UserID.toString());
    FormSettings::DepartmentID.setValue(m_guarder.DepartmentID.toString());
    FormSettings::MainGeometry.setValue(m_main.saveGeometry());
    FormSettings::MainState.setValue(m_main.saveState());
}
