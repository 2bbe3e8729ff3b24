#pragma once

#include <QEvent>
#include <QLibrary>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>

#include <functional>

class QMenu;
struct ReportCatalogueFolder;
class QWidget;

// The link to the outside library of user-designed reports ("Reports": the
// shared library libReports.so, looked for in the program folder first, then by
// the system's usual search). Its catalogue lives in the book's tables rbFolder
// and rbItem, from which the custom entries of the reports menu are built.
//
// The library's exports, all with C linkage:
//   void InitializeDLL(QApplication *application, const char *bookPathUtf8);   optional
//   QWidget *CreateReportViewForm(qint32 itemId);
//   void FinalizeDLL();                                                         optional
// A view window it creates is watched: when it is destroyed, or when the
// library posts a ReportViewClosedEvent for it to the main window, it leaves the
// list of views; with the last one gone the library is finalised and unloaded.
class CustomReports : public QObject
{
    Q_OBJECT

public:
    // The event the library may post to the main window when one of its views
    // closes (the first user message number plus 255); the view in `view`.
    class ReportViewClosedEvent : public QEvent
    {
    public:
        static constexpr QEvent::Type EventType = QEvent::Type(QEvent::User + 255);
        explicit ReportViewClosedEvent(QWidget *closedView)
            : QEvent(EventType)
            , view(closedView)
        {
        }
        QWidget *view;
    };

    // `bookPath` gives the path of the open book at the moment the library is loaded.
    CustomReports(std::function<QString()> bookPath, QObject *parent);
    ~CustomReports() override;

    // Adds the book's folders and reports to `reportsMenu`: the reports of the
    // root folder (the lowest FolderID), then one submenu per subfolder, depth first.
    void BuildCustomReportsMenu(QMenu *reportsMenu, const QSqlDatabase &book);
    // Removes every entry whose tag is greater than 0 (the fixed entries stay).
    void ClearCustomReportsMenu(QMenu *reportsMenu);

    // Runs the report `itemId`: loads the library if needed (throwing
    // "Cannot load Reports.DLL" when it cannot), creates a view and shows it.
    void CustomReportClick(int itemId);
    // A view of the library has closed.
    void reportViewClosed(QWidget *view);

    bool isLoaded() const { return m_library.isLoaded(); }
    int viewCount() const { return int(m_views.size()); }

private:
    void fillFolder(QMenu *menu, const ReportCatalogueFolder &folder);
    void load();
    void unload();

    std::function<QString()> m_bookPath;
    QLibrary m_library;
    QList<QPointer<QWidget>> m_views;
    bool m_everUsed = false;
};
