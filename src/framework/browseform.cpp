/*
 * Base of the list windows: toolbar buttons and Edit and Data menus of actions for new, edit,
 * delete, refresh, filter, custom view, print and export, working on one row source. setDataSource
 * hands the source to the filter and custom-view dialogs and to a data link whose activeChanged
 * reapplies the chosen visible fields. It also adds readFinished and totalsArrived handlers that
 * refresh the status-bar count and total while this window is the active list. Free helpers serve
 * any row source: reopen at the same bookmark, sum a money field, and delete a set of store rows
 * in one transaction or into the batch log.
 */
#include "browseform.h"

#include "book/errors.h"
#include "book/money.h"
#include "book/transaction.h"
#include "customviewdialog.h"
#include "filterdialog.h"
#include "formhelpers.h"
#include "guarded.h"
#include "listexport.h"
#include "prompter.h"
#include "rowsource/rowsource.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QDesktopServices>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Names of dynamic properties: mergeGroup is set on the menus' own actions (1 for Edit, 4 for
// Data), and category on each action with its group name.
constexpr char mergeGroupProperty[] = "mergeGroup";
constexpr char categoryProperty[] = "category";

// This function-local static is one print hook for the whole process, made on first use;
// setGridPrintHook replaces it and gridPrintHook reads it.
GridPrintHook &printHook()
{
    static GridPrintHook hook;
    return hook;
}

// Controls stay disabled for the scope, and are enabled again on the way out, error or not.
class ControlsDisabled
{
public:
    explicit ControlsDisabled(RowSource &source)
        : m_source(source)
    {
        m_source.disableControls();
    }
    ~ControlsDisabled() { m_source.enableControls(); }

private:
    RowSource &m_source;
};

// Opens a written file with the desktop's program for its type, when one is set.
void openWithDesktop(const QString &path)
{
    // Without xdg-mime on the PATH nothing is opened, and the written file stays as it is.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("filetype"), path});
    // The first query asks for the file's MIME type; if it takes over 3 seconds, the function
    // gives up without a message.
    if (!query.waitForFinished(3000))
        return;
    const QString type = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (type.isEmpty() || !query.waitForFinished(3000))
        return;
    // The second query asks for the default program of that type; an empty answer means none is
    // set, so openUrl is reached only when a program is registered.
    if (QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed().isEmpty())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

void setGridPrintHook(GridPrintHook hook)
{
    printHook() = std::move(hook);
}

const GridPrintHook &gridPrintHook()
{
    return printHook();
}

void setStatusPanelText(int panel, const QString &text)
{
    // Without a host instance the text is dropped.
    if (ChildFormHost *host = ChildFormHost::instance())
        host->setStatusPanelText(panel, text);
}

// Told in the middle of the row source's open or close: an error is shown
// here rather than thrown through the row source's notification of its links.
void TZavoraBrowseFormDataLink::activeChanged(bool)
{
    try {
        m_form->ApplySelectedFields();
    } catch (const std::exception &error) {
        ZavoraApplication::showError(error);
    }
}

// ---- Helpers on row sources

void RefreshDataSet(RowSource &source)
{
    // Controls stay disabled across the close, the reopen and the bookmark jump. A source that was
    // closed gives an invalid Bookmark, so no jump is tried, and neither is one into an empty
    // result.
    ControlsDisabled disabled(source);
    const Bookmark mark = source.isOpen() ? source.bookmark() : Bookmark();
    source.close();
    source.open();
    if (mark.isValid() && !source.isEmpty()) {
        try {
            source.gotoBookmark(mark);
        } catch (const std::exception &) {
            // The row could not be returned to: the cursor stays on the first row.
        }
    }
}

Money SumCurrencyField(RowSource &source, const QString &fieldName)
{
    // The source is opened only if it was closed, and closed again only in that case, on success
    // and on error alike, so a caller's open source stays open.
    const bool wasOpen = source.isOpen();
    if (!wasOpen)
        source.open();
    Money sum;
    try {
        sum = source.sumMoney(fieldName);
    } catch (...) {
        if (!wasOpen)
            source.close();
        throw;
    }
    if (!wasOpen)
        source.close();
    return sum;
}

void deleteStoreRows(RowSource &source, const QList<int> &storeRows)
{
    // An empty list returns before the controls are disabled.
    if (storeRows.isEmpty())
        return;
    ControlsDisabled disabled(source);
    if (source.batchMode()) {
        // Deletions are logged in memory and written with the rest of the batch.
        for (int storeRow : storeRows) {
            // Each position is looked up inside the loop, after the earlier deletions, so a
            // position shifted by them is not used. A negative position, meaning the store row is
            // not in the current rows, is skipped.
            const int row = source.positionOfStoreRow(storeRow);
            if (row >= 0) {
                source.setCurrentRow(row);
                source.deleteRecord();
            }
        }
        return;
    }
    // Taken before the transaction so that setSort can put the order back after the refresh below.
    const QString sort = source.sort();
    try {
        Transaction transaction(source.database());
        for (int storeRow : storeRows) {
            const int row = source.positionOfStoreRow(storeRow);
            if (row < 0)
                continue;
            source.setCurrentRow(row);
            source.deleteRecord();
        }
        transaction.commit();
    } catch (...) {
        // The transaction rolled back: nothing is deleted in the book. Read the
        // rows again so that the list shows them as they were.
        try {
            // Errors from refreshing are swallowed, so the exception rethrown is the one from the
            // deletion.
            source.refresh();
            if (!sort.isEmpty())
                source.setSort(sort);
        } catch (const std::exception &) {
        }
        throw;
    }
}

// ---- TZavoraBrowseForm

TZavoraBrowseForm::TZavoraBrowseForm(QWidget *parent)
    : TCustomSaleForm(parent)
    , m_link(this)
    , m_filterDialog(new TDBFilterDialog(this))
    , m_customViewDialog(new TDBCustomViewDialog(this))
{
    // The frame must be built first, because createActions puts buttons on m_toolBar. With no
    // source yet, updateActions then disables add, edit and delete.
    const ChildFormFrame frame = buildChildFormFrame(this);
    m_toolBar = frame.toolBar;
    m_clientLayout = frame.clientLayout;
    createActions();
    updateActions();
}

TZavoraBrowseForm::~TZavoraBrowseForm()
{
    // These handlers capture this, so they are taken off the source's event lists before the form
    // goes.
    if (m_dataSource) {
        m_dataSource->events().readFinished.remove(m_readFinished);
        m_dataSource->events().totalsArrived.remove(m_totalsArrived);
    }
    // Detaching the link stops it calling ApplySelectedFields on a form being destroyed.
    m_link.setRowSource(nullptr);
    // Gives the row source its own record filter back while the window's controls still stand.
    delete m_filterDialog;
    m_filterDialog = nullptr;
    // The last list window takes its count and total out of the status bar.
    if (ChildFormHost *host = ChildFormHost::instance()) {
        // This is the last list when no child form of the host other than this one is a
        // TZavoraBrowseForm.
        const QList<QWidget *> others = host->childForms();
        const bool lastList = std::none_of(others.begin(), others.end(), [this](QWidget *form) {
            return form != this && qobject_cast<TZavoraBrowseForm *>(form);
        });
        if (lastList)
            showStatusTexts(QString(), QString());
    }
}

void TZavoraBrowseForm::addAction(const char *name, const QString &caption, const QString &hint,
                                  const char *category, int tag, const QKeySequence &shortcut,
                                  std::function<void()> run)
{
    // Each action is owned by the form, with its group in the category property and its tag as
    // data. WidgetWithChildrenShortcut makes a shortcut such as Ctrl+N fire only while focus is
    // inside this window, so several open lists do not clash. The object name is the key in
    // m_actions.
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    action->setProperty(categoryProperty, QString::fromLatin1(category));
    action->setData(tag);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    QWidget::addAction(action);
    connect(action, &QAction::triggered, this, guarded([run] { run(); }));
    m_actions.insert(action->objectName(), action);
}

void TZavoraBrowseForm::createActions()
{
    const QStyle *s = style();
    addAction("atnEditAdd", QStringLiteral("新建(&A)..."), QStringLiteral("新建"), "Edit", 0,
              QKeySequence(Qt::CTRL | Qt::Key_N), [this] { addRecord(); });
    addAction("atnEditEdit", QStringLiteral("修改(&E)..."), QStringLiteral("修改"), "Edit", 1,
              QKeySequence(Qt::CTRL | Qt::Key_E), [this] {
        moveToChosenRecord();
        editRecord();
    });
    addAction("atnEditDelete", QStringLiteral("删除(&D)..."), QStringLiteral("删除"), "Edit", 2,
              QKeySequence(Qt::CTRL | Qt::Key_D), [this] { Delete(); });
    addAction("atnDataRefresh", QStringLiteral("更新(&R)"), QStringLiteral("更新"), "Data", 0,
              QKeySequence(Qt::Key_F2), [this] { Refresh(); });
    addAction("atnDataFilter", QStringLiteral("筛选(&F)..."), QStringLiteral("筛选"), "Data", 1, {},
              [this] { Filter(); });
    addAction("atnDataCustomView", QStringLiteral("自定义视图(&C)..."), QStringLiteral("自定义视图"), "Data", 2,
              {}, [this] { CustomView(); });
    addAction("atnDataExportToExcel", QStringLiteral("导出到 Excel (&E)"), QStringLiteral("导出到 Excel "),
              "Data", 0, {}, [this] { ExportToExcel(); });
    addAction("atnFilePrintPrevew", QStringLiteral("打印预览(&V)"), QStringLiteral("打印预览"), "File", 1, {},
              [this] { printList(true); });
    addAction("atnFilePrint", QStringLiteral("打印(&P)"), QString(), "File", 0, {},
              [this] { printList(false); });

    const QList<std::pair<const char *, QStyle::StandardPixmap>> icons{
        {"atnEditAdd", QStyle::SP_FileIcon},
        {"atnEditEdit", QStyle::SP_FileDialogDetailedView},
        {"atnEditDelete", QStyle::SP_TrashIcon},
        {"atnDataRefresh", QStyle::SP_BrowserReload},
        {"atnDataFilter", QStyle::SP_FileDialogContentsView},
        {"atnDataCustomView", QStyle::SP_FileDialogListView},
        {"atnFilePrintPrevew", QStyle::SP_FileDialogInfoView},
        {"atnFilePrint", QStyle::SP_DialogSaveButton},
        {"atnDataExportToExcel", QStyle::SP_DialogSaveButton},
    };
    for (const auto &[name, icon] : icons)
        action(QString::fromLatin1(name))->setIcon(s->standardIcon(icon));

    // Needs the named action to exist already, since action() returns null for an unknown name. A
    // button gets the object name "btn" plus the action name (e.g. "btnatnEditAdd") and a 55×35
    // minimum size; the icon text is the button's short label.
    const auto toolButton = [this](const char *name, const QString &text) {
        QAction *a = action(QString::fromLatin1(name));
        m_toolBar->addAction(a);
        if (auto *button = m_toolBar->widgetForAction(a)) {
            button->setObjectName(QStringLiteral("btn") + QString::fromLatin1(name));
            button->setMinimumSize(55, 35);
        }
        a->setIconText(text);
    };
    // The toolbar order is New, Delete, Edit, which differs from the order the actions were
    // created in.
    toolButton("atnEditAdd", QStringLiteral("新建"));
    toolButton("atnEditDelete", QStringLiteral("删除"));
    toolButton("atnEditEdit", QStringLiteral("修改"));
    m_toolBar->addSeparator();
    toolButton("atnDataFilter", QStringLiteral("筛选"));
    toolButton("atnDataRefresh", QStringLiteral("更新"));
    toolButton("atnDataCustomView", QStringLiteral("定义视图"));
    m_toolBar->addSeparator();
    toolButton("atnFilePrintPrevew", QStringLiteral("打印预览"));
    toolButton("atnFilePrint", QStringLiteral("打印"));
    m_toolBar->addSeparator();
    toolButton("atnDataExportToExcel", QStringLiteral("导出"));

    m_editMenu = new QMenu(QStringLiteral("编辑(&E)"), this);
    m_editMenu->setObjectName(QStringLiteral("mniEdit"));
    m_editMenu->menuAction()->setProperty(mergeGroupProperty, 1);
    m_editMenu->addAction(action(QStringLiteral("atnEditAdd")));
    m_editMenu->addAction(action(QStringLiteral("atnEditDelete")));
    m_editMenu->addAction(action(QStringLiteral("atnEditEdit")));
    m_dataMenu = new QMenu(QStringLiteral("数据(&D)"), this);
    m_dataMenu->setObjectName(QStringLiteral("mniData"));
    m_dataMenu->menuAction()->setProperty(mergeGroupProperty, 4);
    m_dataMenu->addAction(action(QStringLiteral("atnDataFilter")));
    m_dataMenu->addAction(action(QStringLiteral("atnDataRefresh")));
    m_dataMenu->addSeparator();
    m_dataMenu->addAction(action(QStringLiteral("atnDataCustomView")));
    m_dataMenu->addSeparator();
    m_dataMenu->addAction(action(QStringLiteral("atnDataExportToExcel")));
    // Only the Data menu's entry is hidden. Its actions stay on the toolbar, and their shortcuts
    // still work because each action was also added to the form.
    m_dataMenu->menuAction()->setVisible(false);
}

// An unknown name gives nullptr.
QAction *TZavoraBrowseForm::action(const QString &name) const
{
    return m_actions.value(name);
}

QList<QMenu *> TZavoraBrowseForm::mergedMenus() const
{
    return {m_editMenu, m_dataMenu};
}

void TZavoraBrowseForm::setDataSource(RowSource *source)
{
    // The same source again returns early, so its event handlers are not added a second time.
    if (source == m_dataSource)
        return;
    if (m_dataSource) {
        // Removes every Qt connection from the old source to this form, the destroyed handler
        // included; its event handlers are taken off by their stored handles.
        disconnect(m_dataSource, nullptr, this, nullptr);
        m_dataSource->events().readFinished.remove(m_readFinished);
        m_dataSource->events().totalsArrived.remove(m_totalsArrived);
    }
    m_dataSource = source;
    m_link.setRowSource(source);
    if (source) {
        m_filterDialog->setDataSource(source);
        m_customViewDialog->setDataSet(source);
        // When the source is destroyed, the form drops it, so m_dataSource never points at a
        // deleted object.
        connect(source, &QObject::destroyed, this, [this] { setDataSource(nullptr); });
        // A list read in chunks shows its count and total once the book gives them, and again from its rows at the end.
        const auto update = [this](RowSource &) {
            // The status panels belong to the one host, so only the active list writes them; a
            // list in the background does not overwrite the active one's count.
            if (isActiveList())
                UpdateStatusBar();
        };
        m_readFinished = source->events().readFinished.add(update);
        m_totalsArrived = source->events().totalsArrived.add(update);
    }
    updateActions();
}

void TZavoraBrowseForm::UpdateOnShow()
{
    // m_maximised makes this happen only on the first show inside an MDI frame; later shows keep
    // whatever size the user chose.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()); frame && !m_maximised) {
        m_maximised = true;
        frame->showMaximized();
    }
}

void TZavoraBrowseForm::setSelectedFields(const QString &fields)
{
    // Unchanged text costs nothing: the dialogs are not told and fields are not touched.
    if (fields == m_selectedFields)
        return;
    m_selectedFields = fields;
    m_filterDialog->setSelectedFields(fields);
    m_customViewDialog->setSelectedFields(fields);
    ApplySelectedFields();
}

void TZavoraBrowseForm::ApplySelectedFields()
{
    // A blank selection leaves every field's visibility as it is; it does not show all fields.
    if (!m_dataSource || m_selectedFields.trimmed().isEmpty())
        return;
    // Each field is set visible exactly when it is named in the selection, and setVisible is
    // called only where the state changes.
    const QList<Field *> shown = m_dataSource->fields().fieldsByNames(m_selectedFields);
    for (const auto &owned : m_dataSource->fields()) {
        Field *field = owned.get();
        const bool visible = shown.contains(field);
        if (field->isVisible() != visible)
            field->setVisible(visible);
    }
}

bool TZavoraBrowseForm::hasChosenRecord() const
{
    // Always true here, so edit and delete depend only on the source having rows.
    return true;
}

void TZavoraBrowseForm::updateActions()
{
    // Add needs only a source, while edit and delete need an open, non-empty one.
    const bool assigned = m_dataSource;
    const bool rows = assigned && m_dataSource->isOpen() && !m_dataSource->isEmpty();
    action(QStringLiteral("atnEditAdd"))->setEnabled(assigned);
    action(QStringLiteral("atnEditEdit"))->setEnabled(rows && hasChosenRecord());
    action(QStringLiteral("atnEditDelete"))->setEnabled(rows && hasChosenRecord());
}

// The rows are read again on the event loop while the list stays as it is;
// the new rows then come in one go, on the same record where it still exists.
void TZavoraBrowseForm::Refresh()
{
    // A closed source is opened for chunked reading instead of being reread. On failure the
    // actions are brought up to date before the exception goes on, but the status bar is not.
    if (m_dataSource) {
        try {
            if (m_dataSource->isOpen()) {
                m_dataSource->rereadInChunks();
                ApplySelectedFields(); // as when the list is opened again
            } else
                m_dataSource->open(RowSource::ReadMode::InChunks);
        } catch (...) {
            updateActions();
            throw;
        }
    }
    updateActions();
    UpdateStatusBar();
}

// The conditions take effect on the rows in memory at once; the count and
// total in the status bar follow.
void TZavoraBrowseForm::Filter()
{
    // The count and total are refreshed only when the dialog reports acceptance and the refresh
    // action is enabled.
    if (m_filterDialog->Execute(this) && action(QStringLiteral("atnDataRefresh"))->isEnabled()) {
        updateActions();
        UpdateStatusBar();
    }
}

void TZavoraBrowseForm::CustomView()
{
    m_customViewDialog->Execute(this);
}

void TZavoraBrowseForm::Delete()
{
    // With no rows to delete, the method returns without asking.
    if (!m_dataSource || !m_dataSource->isOpen() || m_dataSource->isEmpty())
        return;
    if (!Prompter::instance().question(this, QStringLiteral("删除"), QStringLiteral("确实要删除当前记录吗？")))
        return;
    // Removes the current row only; the status bar is not updated here.
    m_dataSource->deleteRecord();
    updateActions();
}

QList<Field *> TZavoraBrowseForm::exportFields() const
{
    // Only visible fields are exported, so the selected fields decide the columns.
    return m_dataSource ? m_dataSource->fields().visibleFields() : QList<Field *>();
}

void TZavoraBrowseForm::ExportToExcel()
{
    if (!m_dataSource)
        return;
    // A window titled "Customers" suggests Customers.xlsx in the Documents folder; an untitled one
    // uses "导出".
    QString name = windowTitle();
    if (name.isEmpty())
        name = QStringLiteral("导出");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = Prompter::instance().saveFileName(
        this, QStringLiteral("导出到 Excel"), QDir(folder).filePath(name + QStringLiteral(".xlsx")),
        QStringLiteral("Excel 工作簿 (*.xlsx);;CSV 文件 (*.csv)"));
    if (path.isEmpty())
        return;
    // A closed source is opened for the export and left open afterwards.
    if (!m_dataSource->isOpen())
        m_dataSource->open();
    QProgressDialog progress(QStringLiteral("正在导出“%1”……").arg(name), QStringLiteral("取消"), 0, 100, this);
    progress.setWindowTitle(QStringLiteral("导出到 Excel"));
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only if the export lasts over 500 ms. Without auto-reset, reaching 100
    // does not reset it before close.
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    const ListExport::Outcome outcome
        = ListExport::write(*m_dataSource, exportFields(), path, [&progress](qint64 done, qint64 total) {
              // For example, 250 of 1000 rows done gives 25, and a total of 0 gives 100.
              // processEvents keeps the cancel button working, and returning false asks the export
              // to stop.
              progress.setValue(total > 0 ? int(done * 100 / total) : 100);
              QApplication::processEvents();
              return !progress.wasCanceled();
          });
    progress.close();
    // An outcome that tests false returns without a warning and without opening the file.
    if (!outcome)
        return;
    if (const QString cut = ListExport::cutRowsMessage(outcome); !cut.isEmpty())
        Prompter::instance().warning(this, QStringLiteral("导出到 Excel"), cut);
    openWithDesktop(path);
}

void TZavoraBrowseForm::showCountAndTotal(const QString &countFormat, const QString &totalField, TotalFormat format)
{
    if (!m_dataSource || !m_dataSource->isOpen())
        return;
    // The count and total are of every row: while a long list is still being
    // read the book gives them on a thread of its own (totalsArrived), and the
    // rows give them again at the end (readFinished), so the first screen is
    // never held up by a sum over rows nobody has seen yet.
    qint64 records = 0;
    Money total;
    // While the source is still reading, the count and sum come from the book; if none are
    // available yet, both panels are cleared. Otherwise they come from the rows in memory.
    if (m_dataSource->isReading()) {
        const std::optional<RowSource::Totals> totals = m_dataSource->bookTotals(totalField);
        if (!totals) {
            showStatusTexts(QString(), QString());
            return;
        }
        records = totals->count;
        total = totals->sum;
    } else {
        records = m_dataSource->recordCount();
        if (!totalField.isEmpty())
            total = SumCurrencyField(*m_dataSource, totalField);
    }
    QString count = countFormat;
    // Every "%d" is replaced, so "%d records" with 42 rows becomes "42 records".
    count.replace(QStringLiteral("%d"), QString::number(records));
    setStatusPanelText(3, count);
    // With no total field, panel 4 is not touched and keeps its earlier text.
    if (totalField.isEmpty())
        return;
    setStatusPanelText(4, QStringLiteral("合计：")
                              + (format == TotalFormat::Currency ? total.toCurrencyString() : total.toDisplayString()));
}

bool TZavoraBrowseForm::isActiveList() const
{
    // Inside an MDI frame the window is active when its frame is the area's active subwindow;
    // otherwise its own window activation decides.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        return frame->mdiArea() && frame->mdiArea()->activeSubWindow() == frame;
    return isActiveWindow();
}

void TZavoraBrowseForm::showStatusTexts(const QString &count, const QString &total)
{
    setStatusPanelText(3, count);
    setStatusPanelText(4, total);
}

// A list window is no dialog: Escape does not close it.
void TZavoraBrowseForm::keyPressEvent(QKeyEvent *event)
{
    // Only a plain Escape is ignored and kept from the base class; with any modifier it goes on to
    // TCustomSaleForm.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    TCustomSaleForm::keyPressEvent(event);
}
