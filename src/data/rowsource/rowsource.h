#pragma once

#include "book/money.h"
#include "rowsource/bookmark.h"
#include "rowsource/changelog.h"
#include "rowsource/columnstore.h"
#include "rowsource/fieldlist.h"
#include "rowsource/lookupindex.h"
#include "rowsource/rowsourceevents.h"
#include "rowsource/rowsourcestate.h"
#include "rowsource/rowview.h"
#include "rowsource/updatetarget.h"
#include "rowsource/writefailure.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class BackgroundQuery;
class RecordRef;
class RowSourceLink;
class EngineStatement;

// A row source: the rows of a table, view or statement of the book, read whole
// into memory, with a cursor, edit states, events, a client-side sort and
// record filter, bookmarks and a batch mode. Windows bind to it through
// RowSourceLink; the data module hangs its rules on events().
//
// Rows are numbered in the current order (sort and record filter applied),
// from 0. Values are QVariants in the canonical forms of FieldValue.
// Fields the caller declares before opening keep their order, labels and
// visibility across reopening; result columns no field was declared for get
// hidden fields of their own (visible ones when nothing was declared at all),
// so `SELECT *` keeps working when the book grows columns.
class RowSource : public QObject
{
    Q_OBJECT
public:
    enum LocateOption { PartialKey = 0x1, CaseInsensitive = 0x2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)
    using RecordFilter = std::function<bool(const RecordRef &)>;

    explicit RowSource(const QString &name = QString(), QObject *parent = nullptr);
    ~RowSource() override;

    const QString &name() const { return m_name; }

    // ---- What to read and where to write
    // The connection (by default the application's default connection).
    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    QSqlDatabase database() const;
    // Opens a table or view whole, optionally ordered by "A;B" (program-owned names).
    void setTableName(const QString &table, const QString &orderBy = QString());
    const QString &tableName() const { return m_table; }
    // Opens a statement; ":Name" parameters are bound from setParameter().
    // Changing the source closes the row source and drops the fields made for unknown columns.
    void setSql(const QString &statement);
    const QString &sql() const { return m_sql; }
    QString selectStatement() const;
    // The table or view posts write to: by default the table opened, or the
    // first table or view after FROM of the statement.
    void setUpdateTable(const QString &name) { m_updateTable = name; }
    QString updateTable() const;
    // The fields that find a row in the update target ("A;B"); by default the
    // target's primary key (a view has none: set them).
    void setKeyFields(const QString &names) { m_keyFieldNames = names; }
    QStringList keyFields() const;
    // A parameter, named with or without its colon; an unset one binds null.
    // Takes effect at the next open or requery.
    void setParameter(const QString &name, const QVariant &value);
    QVariant parameter(const QString &name) const;
    // Batch mode keeps posted and deleted rows in memory until applyUpdates().
    void setBatchMode(bool batch) { m_batch = batch; }
    bool batchMode() const { return m_batch; }
    // Gets the engine's message of a refused write and may rewrite it.
    void setErrorTranslator(ErrorTranslator translator) { m_translator = std::move(translator); }

    // ---- Fields
    FieldList &fields() { return m_fields; }
    const FieldList &fields() const { return m_fields; }
    // Throws "Field '%s' not found".
    Field &field(const QString &name) const { return m_fields.field(name); }
    Field *findField(const QString &name) const { return m_fields.find(name); }
    Field &addField(const QString &name, FieldType type);
    // Shows `resultField` of the row of `source` whose `lookupKeyFields` equal this row's `keyFields`.
    Field &addLookupField(const QString &name, const QString &keyFields, RowSource *source,
                          const QString &lookupKeyFields, const QString &resultField,
                          FieldType type = FieldType::Text);
    Field &addCalculatedField(const QString &name, FieldType type, Field::Calculation calculation);

    // ---- Open and close
    enum class ReadMode {
        // open() returns with every row read.
        Whole,
        // open() returns with the first rows (a screenful and more) and reads
        // the rest on the event loop in short slices, told to links as rows
        // inserted at the end; the program answers input meanwhile. Whatever
        // needs every row (sort, filter, locate, lookups into this source, sums,
        // moving past the rows read, editing, a write on the connection) reads
        // the rest first. A sort or filter set before opening reads whole.
        InChunks
    };
    // Reads the rows (throws DatabaseError with the engine's message) and
    // goes to the first. Does nothing when open.
    void open(ReadMode mode = ReadMode::Whole);
    // Rows remain to be read (ReadMode::InChunks); recordCount() counts those read so far.
    bool isReading() const { return m_pending != nullptr; }
    // Reads the rows that remain now.
    void fetchAll();
    // Cancels a pending edit, drops the rows, the pending batch and the sort.
    void close();
    bool isOpen() const { return m_state != RowSourceState::Inactive; }
    void setActive(bool active) { active ? open() : close(); }
    // Closes and opens again (with the current parameters), on the first row.
    void requery();
    // Requery that returns to the current row when it still exists.
    void refresh();
    // A refresh that never holds the program up: the rows are read again on
    // the event loop in short slices while the rows read before stay shown
    // and usable (sort, filter, locate, print and export work on them). When
    // the last row is in, the new rows take their place in one reset, the sort
    // and record filter apply to them, the cursor returns to its record when
    // it still exists (else the first row) and readFinished runs. Returns after
    // the first slice; a pending edit is posted first. Editing, deleting and
    // any write on the connection take the new rows first (read at once then).
    // A row source still on its first read starts it again on its first row;
    // one that lives in memory, holds unapplied batch changes or whose result
    // columns changed refreshes at once.
    void rereadInChunks();
    bool isRereading() const { return m_reread != nullptr; }

    // The number of rows and the exact sum of a money field (zero when
    // `moneyField` is empty) over the whole result, as the book gives them:
    // while rows remain to be read (isReading()) these are asked once, on a
    // thread of their own over a second connection, and are empty until they
    // arrive (events().totalsArrived runs then). Empty as well when they
    // cannot be asked: not reading, a record filter set, no statement of a
    // book file. Once every row is read, recordCount() and sumMoney() say it.
    struct Totals
    {
        qint64 count = 0;
        Money sum;
    };
    std::optional<Totals> bookTotals(const QString &moneyField);
    RowSourceState state() const { return m_state; }

    // ---- Cursor (moves post a pending edit first)
    int recordCount() const { return m_view.size(); }
    bool isEmpty() const { return m_view.empty(); }
    // -1 when there is no row.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    void first();
    void last();
    void next();
    void prior();
    // Moves up to n rows (negative: back); returns how many it moved.
    int moveBy(int n);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }

    // ---- Values of the current row
    QVariant value(const QString &fieldName) const;
    QVariant value(const Field &field) const;
    bool isNull(const QString &fieldName) const { return !value(fieldName).isValid(); }
    QString displayText(const QString &fieldName) const;
    // Only in edit or insert. A lookup field sets its key fields to the key of
    // the lookup row showing `value` (null keys when none does).
    void setValue(const QString &fieldName, const QVariant &value);
    void setValue(Field &field, const QVariant &value);
    // Any row, for grids, printing and export.
    QVariant valueAt(int row, const Field &field) const;
    QString displayTextAt(int row, const Field &field) const;
    // The exact sum of a money field over the rows in the current order.
    Money sumMoney(const QString &fieldName) const;

    // ---- Locate and lookup
    // Goes to the first row (in the current order) whose fields "A;B" equal
    // `values`; PartialKey matches the leading part of text fields. Returns
    // false and stays put when none matches.
    bool locate(const QString &fieldNames, const QVariantList &values, LocateOptions options = {});
    bool locate(const QString &fieldName, const QVariant &value, LocateOptions options = {})
    {
        return locate(fieldName, QVariantList{value}, options);
    }
    // `resultField` of the row whose `keyFieldNames` equal `keyValues`, without
    // moving; a hash index makes it constant time.
    QVariant lookup(const QString &keyFieldNames, const QVariantList &keyValues,
                    const QString &resultField) const;

    // ---- Bookmarks
    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark &bookmark) const;
    // Returns false and stays put when the row is gone or filtered out.
    bool gotoBookmark(const Bookmark &bookmark);

    // ---- Editing
    void append();
    // A new row before the current one.
    void insert();
    // On an empty row source this appends, as users expect of "edit".
    void edit();
    // Runs beforePost, checks required fields, writes (or logs in batch mode).
    // On failure the row stays in edit or insert with its values.
    void post();
    // Posts like post(). Should the caller's transaction then roll back, the
    // row returns to the edit or insert it was posted from, with the values as
    // posted, instead of being undone: a window that saves a record and its
    // details in one transaction keeps the user's input when a later write of
    // that transaction fails. Without a transaction it is post().
    void postKeepingInput();
    void cancel();
    void deleteRecord();

    // ---- Batch mode
    bool hasPendingUpdates() const { return !m_log.isEmpty(); }
    int pendingUpdateCount() const { return m_log.count(); }
    // Writes the pending changes in order with prepared statements inside one
    // Transaction, nested in the caller's when there is one. On failure nothing
    // is written, the log stays and keys assigned in the attempt are undone.
    // The log is cleared when the outermost transaction commits; should it roll
    // back, the assigned keys are undone and the log stays.
    void applyUpdates();
    // Drops the pending changes and shows the rows as they were read.
    void cancelUpdates();

    // ---- Sort and record filter
    // "Field", "Field DESC", "A, B DESC"; text sorts in Chinese (pinyin)
    // order, and a lookup field by the text it shows (see RowSort). Links are
    // told orderAboutToChange/orderChanged, so grids keep their selection.
    // While rows remain to be read (isReading()) the new order, and a record
    // filter set or switched meanwhile, wait for the last row: the rows read
    // so far stay in the order read, and whatever needs every row (fetchAll(),
    // locate, sums, printing) reads the rest and orders them first.
    // Cleared by close().
    void setSort(const QString &sort);
    const QString &sort() const { return m_sort; }
    void setRecordFilter(RecordFilter filter);
    const RecordFilter &recordFilter() const { return m_filter; }
    void setFiltered(bool filtered);
    bool isFiltered() const { return m_filtered; }

    // ---- Links and events
    void addLink(RowSourceLink *link);
    void removeLink(RowSourceLink *link);
    // Nests; links hear nothing until the matching enableControls(), which sends one reset.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }
    RowSourceEvents &events() { return m_events; }

    // ---- For RecordRef, Field and friends: rows by store number
    QVariant storeValue(int storeRow, const Field &field) const;
    QString storeDisplayText(int storeRow, const Field &field) const;
    int storeRow(int row) const { return m_view.storeRow(row); }
    // The position of a store row in the current order, -1 when it is not
    // shown; constant time.
    int positionOfStoreRow(int storeRow) const { return m_view.position(storeRow); }
    const ColumnStore &columnStore() const { return m_store; }
    // Fields are about to change / have changed (Field and FieldList call these).
    void notifyFieldsAboutToChange();
    void notifyFieldsChanged();

protected:
    // Makes the store's columns for the fields and reads the rows, or, when
    // `firstRows` > 0, that many and leaves the statement pending.
    virtual void fetchRows(int firstRows);
    // False for row sources that live in memory only.
    virtual bool writesToBook() const { return true; }
    ColumnStore &store() { return m_store; }
    // Gives the declared data fields columns of their own (for sources with no result set).
    void addColumnsForDeclaredFields();

private:
    friend class RowSort;
    friend class RowWriter;
    struct Probe;

    void checkActive() const;
    void checkBrowseMode();
    void setState(RowSourceState state);
    int currentStoreRow() const { return m_current >= 0 ? m_view.storeRow(m_current) : -1; }
    void moveTo(int row, bool forceScroll = false);
    void dropAutomaticFields();
    void rebuildView(bool keepCurrent);
    bool passesFilter(int storeRow) const;
    // Reads up to `maxRows` pending rows for about `budgetMs` (no limit when
    // negative); true when none remain.
    bool readPendingRows(int maxRows, int budgetMs);
    void continueReading();
    void endReading();
    // An order set while reading, applied once every row is read.
    void applyWaitingOrder();
    // The re-read of rereadInChunks(): its statement, result map and new rows.
    struct Reread;
    std::unique_ptr<Reread> startReread();
    void continueRereading();
    // Reads a slice of the re-read (as readPendingRows) and shows the new rows once none remain.
    void readRereadRows(int maxRows, int budgetMs);
    // Reads the rest of a re-read and shows its rows; false when the record
    // the cursor was on is gone from them.
    bool finishReread();
    bool takeRereadRows();
    void dropReread();
    // Editing on rows being re-read: the new rows come first; throws when the
    // record the cursor was on (`needRecord`) is no longer among them.
    void settleReread(bool needRecord);
    // The position of a bookmark's row in the current order, -1 when it is not shown.
    int positionOfBookmark(const Bookmark &mark) const;
    // fetchAll() for the operations that need every row, const ones included.
    void readAll() const;
    // Shows the store rows read from `firstStoreRow` on, as rows inserted at the end.
    void showReadRows(int firstStoreRow);
    void reorder(const std::function<void()> &change);
    void insertRow(int position);
    void startNewRow(int position);
    void removeFromView(int position);
    int findRow(const QList<Field *> &fields, const QVariantList &values, LocateOptions options) const;
    int findStoreRow(const Field &field, const QVariant &value) const;
    // What a lookup field of this row source needs to find its row, resolved
    // once and kept while the list is unchanged.
    struct LookupLink
    {
        QList<Field *> keys;
        std::shared_ptr<LookupIndex> index;
        quint64 listVersion = 0;
        const Field *result = nullptr;
        // The store column of a single key hashed as stored, else -1.
        int cellKeyColumn = -1;
    };
    LookupIndex &lookupIndex(const QString &keyFieldNames) const;
    std::shared_ptr<LookupIndex> sharedLookupIndex(const QString &keyFieldNames) const;
    const LookupLink *lookupLink(const Field &lookupField) const;
    int listRowOf(const LookupLink &link, int storeRow) const;
    // The store row of the lookup list that `lookupField` shows for `storeRow`, or -1.
    int lookupStoreRow(int storeRow, const Field &lookupField) const;
    QVariant lookupValue(int storeRow, const Field &field) const;
    QList<Field *> identityFields() const;
    QList<Field *> keyFieldList() const;
    void undoAssignedKeys(const std::vector<int> &rows);
    // A non-batch write inside a transaction is undone here too when that
    // transaction rolls back, so the rows shown stay the rows of the book.
    void postRow(bool keepInputOnRollback);
    void undoOnRollback(ChangeLog::Kind kind, int storeRow, std::vector<QVariant> original,
                        bool keepInput = false);
    void undoPostedRow(ChangeLog::Kind kind, int storeRow, const std::vector<QVariant> &original);
    // Shows the rows after changes were undone in the store: one reset.
    void resetAfterUndo();

    template<typename Notify>
    void notify(Notify notifyLink);

    QString m_name;
    QSqlDatabase m_db;
    QString m_table;
    QString m_orderBy;
    QString m_sql;
    QString m_updateTable;
    QString m_keyFieldNames;
    QVariantMap m_parameters;
    bool m_batch = false;
    ErrorTranslator m_translator;

    FieldList m_fields;
    ColumnStore m_store;
    RowView m_view;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    RowSourceState m_state = RowSourceState::Inactive;
    std::vector<QVariant> m_editSnapshot;
    // Counts readings (opens) and data changes, for bookmarks and lookup indexes.
    quint64 m_reading = 0;
    quint64 m_version = 0;
    // Indexes of this row source as a lookup list, by the key names asked for.
    mutable QHash<QString, std::shared_ptr<LookupIndex>> m_lookupIndexes;
    // This row source's lookup fields and the lists they read.
    mutable QHash<const Field *, LookupLink> m_lookupLinks;

    QString m_sort;
    RecordFilter m_filter;
    bool m_filtered = false;

    UpdateTarget m_target;
    ChangeLog m_log;

    // The statement of a read in chunks, positioned on its next row, and its
    // result column → store column map.
    std::unique_ptr<EngineStatement> m_pending;
    std::vector<int> m_pendingColumns;
    bool m_orderWaiting = false;
    std::unique_ptr<Reread> m_reread;
    // The count and sum the book gave for the reading in progress.
    std::unique_ptr<BackgroundQuery> m_totalsQuery;
    QString m_totalsField;
    std::optional<Totals> m_totals;

    QList<RowSourceLink *> m_links;
    int m_disableCount = 0;
    bool m_opening = false;
    bool m_missedNotification = false;
    bool m_missedActiveChange = false;
    RowSourceEvents m_events;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RowSource::LocateOptions)
