/*
 * Fills the custom part of the reports menu from the book's report catalogue and runs its entries
 * through an outside library that is loaded with QLibrary only when first needed. Each action and
 * submenu carries its catalogue id in a "tag" property, which ClearCustomReportsMenu uses to tell
 * custom entries from the fixed ones. A click goes to CustomReportClick, which loads the library,
 * asks it for a view and tracks that view through a QPointer list. When the last tracked view goes
 * away, unloading is queued to the event loop; the destructor unloads only if a report was ever
 * run.
 */
#include "customreports.h"

#include "book/errors.h"
#include "book/programfolder.h"
#include "datamodule/reportcatalogue.h"
#include "guarded.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QVariant>
#include <QWidget>

namespace {

// This property name is shared by building and clearing, and fixed entries that lack it read as 0.
constexpr char tagProperty[] = "tag";

using InitializeFn = void (*)(QApplication *, const char *);
using CreateViewFn = QWidget *(*)(qint32);
using FinalizeFn = void (*)();

int entryTag(const QAction *action)
{
    // An action without the property gives an invalid QVariant, whose toInt() is 0.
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
    const ReportCatalogueFolder root = ReportCatalogue::read(book);
    // The menu's own action gets the root folder's id.
    reportsMenu->menuAction()->setProperty(tagProperty, root.id);
    fillFolder(reportsMenu, root);
}

// A folder's reports, then its subfolders.
void CustomReports::fillFolder(QMenu *menu, const ReportCatalogueFolder &folder)
{
    for (const ReportCatalogueFolder::Item &item : folder.items) {
        QAction *entry = menu->addAction(item.name);
        entry->setProperty(tagProperty, item.id);
        const int itemId = item.id;
        // The id is copied into the handler, so the click does not depend on the catalogue that is
        // read here and then discarded.
        connect(entry, &QAction::triggered, this, guarded([this, itemId] { CustomReportClick(itemId); }));
    }
    for (const ReportCatalogueFolder &child : folder.folders) {
        QMenu *submenu = menu->addMenu(child.name);
        submenu->menuAction()->setProperty(tagProperty, child.id);
        fillFolder(submenu, child);
    }
}

void CustomReports::ClearCustomReportsMenu(QMenu *reportsMenu)
{
    const QList<QAction *> entries = reportsMenu->actions();
    for (QAction *entry : entries) {
        // Entries with a tag of 0 or below, which includes the untagged fixed entries, are kept.
        if (entryTag(entry) <= 0)
            continue;
        reportsMenu->removeAction(entry);
        // removeAction does not delete anything; a submenu's action belongs to that submenu and
        // goes with it, while a plain entry is deleted on its own once control returns to the
        // event loop.
        if (QMenu *submenu = entry->menu())
            submenu->deleteLater();
        else
            entry->deleteLater();
    }
}

void CustomReports::load()
{
    // The names are given without a suffix, and QLibrary adds the platform's prefix and suffix; if
    // neither "Reports.so" nor "libReports.so" sits beside the program, the bare name leaves the
    // search to the system loader.
    const QString besideProgram = ProgramFolder::path() + QStringLiteral("/Reports");
    const bool inProgramFolder =
        QFileInfo::exists(besideProgram + QStringLiteral(".so"))
        || QFileInfo::exists(ProgramFolder::path() + QStringLiteral("/libReports.so"));
    m_library.setFileName(inProgramFolder ? besideProgram : QStringLiteral("Reports"));
    if (!m_library.load())
        throw ZavoraError(QStringLiteral("Cannot load Reports.DLL"));
    // InitializeDLL is optional; the book path is read at this moment, and its UTF-8 buffer lasts
    // only for the duration of the call.
    if (auto initialize = reinterpret_cast<InitializeFn>(m_library.resolve("InitializeDLL")))
        initialize(qobject_cast<QApplication *>(QCoreApplication::instance()),
                   m_bookPath().toUtf8().constData());
}

void CustomReports::unload()
{
    if (!m_library.isLoaded())
        return;
    // FinalizeDLL, when exported, runs while the library is still loaded.
    if (auto finalize = reinterpret_cast<FinalizeFn>(m_library.resolve("FinalizeDLL")))
        finalize();
    m_library.unload();
}

void CustomReports::CustomReportClick(int itemId)
{
    // If loading throws, m_everUsed stays false and nothing is shown.
    if (!m_library.isLoaded())
        load();
    m_everUsed = true;
    auto create = reinterpret_cast<CreateViewFn>(m_library.resolve("CreateReportViewForm"));
    // A missing factory or a null view leaves the library loaded with nothing to track.
    if (!create)
        return;
    QWidget *view = create(itemId);
    if (!view)
        return;
    m_views.append(view);
    // The raw pointer is captured only so that it can be compared in reportViewClosed.
    connect(view, &QObject::destroyed, this, [this, view] { reportViewClosed(view); });
    view->show();
}

void CustomReports::reportViewClosed(QWidget *view)
{
    const qsizetype before = m_views.size();
    // This drops the closed view along with any entries that are already dead; if nothing was
    // removed, because the view was already handled, or if other views remain, the library stays
    // loaded.
    m_views.removeIf([view](const QPointer<QWidget> &open) { return open.isNull() || open == view; });
    if (m_views.size() == before || !m_views.isEmpty())
        return;
    // The view may be in the middle of its own destructor, which is code of the
    // library: unload once control is back in the event loop, if no view came meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The check is made again because a new view may have opened before this queued call
            // runs.
            if (m_views.isEmpty())
                unload();
        },
        Qt::QueuedConnection);
}
