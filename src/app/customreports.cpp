#include "customreports.h"

#include "book/errors.h"
#include "book/programfolder.h"
#include "book/sqlexec.h"
#include "guarded.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QSqlQuery>
#include <QVariant>
#include <QWidget>

namespace {

constexpr char tagProperty[] = "tag";

using InitializeFn = void (*)(QApplication *, const char *);
using CreateViewFn = QWidget *(*)(qint32);
using FinalizeFn = void (*)();

int entryTag(const QAction *action)
{
    return action->property(tagProperty).toInt();
}

} // namespace

CustomReports::CustomReports(std::function<QString()> bookPath, QObject *parent)
    : QObject(parent)
    , m_bookPath(std::move(bookPath))
{
}

CustomReports::~CustomReports()
{
    if (m_everUsed)
        unload();
}

void CustomReports::BuildCustomReportsMenu(QMenu *reportsMenu, const QSqlDatabase &book)
{
    QSqlQuery root = execSql(book, QStringLiteral("SELECT MIN(FolderID) FROM rbFolder"));
    const qint64 rootId = root.next() ? root.value(0).toLongLong() : 0;
    root.finish();
    reportsMenu->menuAction()->setProperty(tagProperty, rootId);
    QList<qint64> visited;
    fillFolder(reportsMenu, book, rootId, visited);
}

// A folder's reports, then its subfolders in ascending FolderID order. Every
// folder is visited once, so a catalogue whose parents form a loop still ends.
void CustomReports::fillFolder(QMenu *menu, const QSqlDatabase &book, qint64 folderId,
                               QList<qint64> &visited)
{
    visited.append(folderId);
    QSqlQuery items =
        execSql(book, QStringLiteral("SELECT ItemID, ItemName FROM rbItem WHERE FolderID = ? ORDER BY rowid"),
            {folderId});
    while (items.next()) {
        const int itemId = items.value(0).toInt();
        QAction *entry = menu->addAction(items.value(1).toString());
        entry->setProperty(tagProperty, itemId);
        connect(entry, &QAction::triggered, this, guarded([this, itemId] { CustomReportClick(itemId); }));
    }
    items.finish();

    QSqlQuery folders = execSql(
        book,
        QStringLiteral("SELECT FolderID, FolderName FROM rbFolder WHERE ParentID = ? ORDER BY FolderID"),
        {folderId});
    QList<std::pair<qint64, QString>> children;
    while (folders.next())
        children.append({folders.value(0).toLongLong(), folders.value(1).toString()});
    folders.finish();
    for (const auto &[childId, name] : std::as_const(children)) {
        if (visited.contains(childId))
            continue;
        QMenu *submenu = menu->addMenu(name);
        submenu->menuAction()->setProperty(tagProperty, childId);
        fillFolder(submenu, book, childId, visited);
    }
}

void CustomReports::ClearCustomReportsMenu(QMenu *reportsMenu)
{
    const QList<QAction *> entries = reportsMenu->actions();
    for (QAction *entry : entries) {
        if (entryTag(entry) <= 0)
            continue;
        reportsMenu->removeAction(entry);
        if (QMenu *submenu = entry->menu())
            submenu->deleteLater();
        else
            entry->deleteLater();
    }
}

void CustomReports::load()
{
    const QString besideProgram = ProgramFolder::path() + QStringLiteral("/Reports");
    const bool inProgramFolder =
        QFileInfo::exists(besideProgram + QStringLiteral(".so"))
        || QFileInfo::exists(ProgramFolder::path() + QStringLiteral("/libReports.so"));
    m_library.setFileName(inProgramFolder ? besideProgram : QStringLiteral("Reports"));
    if (!m_library.load())
        throw ZavoraError(QStringLiteral("Cannot load Reports.DLL"));
    if (auto initialize = reinterpret_cast<InitializeFn>(m_library.resolve("InitializeDLL")))
        initialize(qobject_cast<QApplication *>(QCoreApplication::instance()),
                   m_bookPath().toUtf8().constData());
}

void CustomReports::unload()
{
    if (!m_library.isLoaded())
        return;
    if (auto finalize = reinterpret_cast<FinalizeFn>(m_library.resolve("FinalizeDLL")))
        finalize();
    m_library.unload();
}

void CustomReports::CustomReportClick(int itemId)
{
    if (!m_library.isLoaded())
        load();
    m_everUsed = true;
    auto create = reinterpret_cast<CreateViewFn>(m_library.resolve("CreateReportViewForm"));
    if (!create)
        return;
    QWidget *view = create(itemId);
    if (!view)
        return;
    m_views.append(view);
    connect(view, &QObject::destroyed, this, [this, view] { reportViewClosed(view); });
    view->show();
}

void CustomReports::reportViewClosed(QWidget *view)
{
    const qsizetype before = m_views.size();
    m_views.removeIf([view](const QPointer<QWidget> &open) { return open.isNull() || open == view; });
    if (m_views.size() == before || !m_views.isEmpty())
        return;
    // The view may be in the middle of its own destructor, which is code of the
    // library: unload once control is back in the event loop, if no view came meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_views.isEmpty())
                unload();
        },
        Qt::QueuedConnection);
}
