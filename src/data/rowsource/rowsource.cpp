/*
 * Reads a statement's result into a column store and shows it through a view of store rows, with a
 * cursor, edit states, bookmarks, lookups, sorting and filtering on top. Opening runs fetchRows,
 * which maps result columns to fields and store columns, then reads either everything or a first
 * chunk; the rest arrives through continueReading on the event loop, or all at once through
 * fetchAll when PendingReads asks before a write on the same connection. Rereading fills a second
 * store in the background and swaps it in with takeRereadRows. m_version changes with every change
 * to rows or values and invalidates lookup indexes and links, while m_reading changes with each
 * new set of store rows and tells bookmarks and rollback callbacks whether their store row numbers
 * still hold. Every change is told to the attached links through notify, which only records a
 * missed change while controls are disabled.
 */
#include "rowsource/rowsource.h"

#include "book/backgroundquery.h"
#include "book/datetext.h"
#include "book/errors.h"
#include "book/pendingreads.h"
#include "book/bookengine.h"
#include "book/sqltext.h"
#include "book/transaction.h"
#include "rowsource/fieldvalue.h"
#include "rowsource/recordref.h"
#include "rowsource/rowsort.h"
#include "rowsource/rowsourcelink.h"
#include "rowsource/rowwriter.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <numeric>
#include <optional>

namespace {

// Trims the name, drops one leading colon and lowercases it, so ":Name", "name " and "NAME" all
// set and read the same parameter.
QString normalParameterName(const QString &name)
{
    QString n = name.trimmed();
    if (n.startsWith(u':'))
        n.remove(0, 1);
    return n.toLower();
}

// The type of an expression column, from the kind of its first value.
FieldType typeOfValue(const EngineStatement &statement, int column)
{
    // Reads the cell type on the row the statement stands on, so callers must have stepped onto a
    // row first; a null first value gives Unknown.
    switch (statement.cellType(column)) {
    case EngineStatement::CellType::Integer:
        return FieldType::Integer;
    case EngineStatement::CellType::Real:
        return FieldType::Float;
    case EngineStatement::CellType::Text:
        return FieldType::Text;
    case EngineStatement::CellType::Blob:
        return FieldType::Binary;
    case EngineStatement::CellType::Null:
        break;
    }
    return FieldType::Unknown;
}

// Stores rows of `query`, which stands on a row not yet stored, into `store`
// through the result column → store column map, up to `maxRows` rows or for
// about `budgetMs` (no limit when negative). True when no row remains.
bool readRows(EngineStatement &query, const std::vector<int> &columns, ColumnStore &store, int maxRows,
              int budgetMs)
{
    // The query already stands on an unstored row, so each pass stores that row before stepping; a
    // failed step means the stored row was the last. With maxRows 500 and more rows left, the loop
    // returns false after storing the 500th row, with the query on the 501st. A negative maxRows
    // never equals n, so it sets no limit.
    QElapsedTimer clock;
    clock.start();
    const int columnCount = int(columns.size());
    for (int n = 1;; ++n) {
        const int row = store.appendRow();
        for (int i = 0; i < columnCount; ++i)
            if (columns[i] >= 0)
                store.setFromStatement(columns[i], row, query, i);
        if (!query.step())
            return true;
        // The clock is read only on every 256th row, so the time check costs little per row; a
        // budget is therefore overrun by up to 255 rows.
        if (n == maxRows || (budgetMs >= 0 && (n & 255) == 0 && clock.elapsed() >= budgetMs))
            return false;
    }
}

} // namespace

// A second result read beside the rows shown; its store has the same column types and indexes as
// the current one, so fields keep their columns when takeRereadRows swaps it in.
struct RowSource::Reread
{
    std::unique_ptr<EngineStatement> statement; // null once no row remains
    std::vector<int> columns;
    ColumnStore store;
};

// A search value made ready for comparing with one field's cells.
struct RowSource::Probe
{
    // The field whose cells this value is compared with.
    const Field *field;
    // The value converted to the field's type, or to text for a text field.
    QVariant canonical;
    QString text;
    bool partial = false;
    // Partial and case-insensitive matching apply only to text fields; other fields compare the
    // canonical value exactly.
    Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive;
};

RowSource::RowSource(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_fields(this)
{
    // FieldValue::registerTypes runs on each construction.
    setObjectName(name);
    FieldValue::registerTypes();
}

RowSource::~RowSource()
{
    // Removed from PendingReads first, so no pending callback reaches a destroyed row source.
    PendingReads::remove(this);
    // The links are copied and the list cleared first; each link's m_source is set to null before
    // it hears rowSourceDestroyed, so it sees itself already detached.
    const auto links = m_links;
    m_links.clear();
    for (RowSourceLink *link : links) {
        link->m_source = nullptr;
        link->rowSourceDestroyed();
    }
}

QSqlDatabase RowSource::database() const
{
    // Without a connection set here, the default connection is used, asked for without being
    // opened.
    return m_db.isValid() ? m_db : QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
}

void RowSource::setTableName(const QString &table, const QString &orderBy)
{
    // Nothing happens only when table and order are unchanged and no statement is set; otherwise
    // the row source closes and loses the fields made for the old result's columns.
    if (table == m_table && orderBy == m_orderBy && m_sql.isEmpty())
        return;
    close();
    m_table = table;
    m_orderBy = orderBy;
    m_sql.clear();
    dropAutomaticFields();
}

void RowSource::setSql(const QString &statement)
{
    // Setting a statement clears the table and its order, since the statement takes their place.
    if (statement == m_sql && m_table.isEmpty())
        return;
    close();
    m_sql = statement;
    m_table.clear();
    m_orderBy.clear();
    dropAutomaticFields();
}

// A statement set with setSql wins over the table. The table's order is a list of column names
// separated by semicolons; each is trimmed and quoted by SqlText::quoteIdentifier and joined with
// commas after ORDER BY. Empty parts are skipped, so an order of only separators adds no ORDER BY.
QString RowSource::selectStatement() const
{
    if (!m_sql.isEmpty())
        return m_sql;
    if (m_table.isEmpty())
        throw ZavoraError(QStringLiteral("%1: no table or statement to open").arg(m_name));
    QString statement = QStringLiteral("SELECT * FROM ") + SqlText::quoteIdentifier(m_table);
    const QStringList order = m_orderBy.split(u';', Qt::SkipEmptyParts);
    if (!order.isEmpty()) {
        QStringList quoted;
        for (const QString &column : order)
            quoted.append(SqlText::quoteIdentifier(column.trimmed()));
        statement += QStringLiteral(" ORDER BY ") + quoted.join(QLatin1String(", "));
    }
    return statement;
}

// The table written to: an explicit update table first, then the first table after FROM in the
// statement, then the table name.
QString RowSource::updateTable() const
{
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    if (!m_sql.isEmpty())
        return SqlText::firstTableAfterFrom(m_sql);
    return m_table;
}

QStringList RowSource::keyFields() const
{
    QStringList names;
    for (const Field *f : keyFieldList())
        names.append(f->name());
    return names;
}

// Named key fields win. Otherwise the target's primary key is used, but only when every key column
// has a data field; one missing or non-data field gives no key at all rather than part of it.
QList<Field *> RowSource::keyFieldList() const
{
    if (!m_keyFieldNames.trimmed().isEmpty())
        return m_fields.fieldsByNames(m_keyFieldNames);
    QList<Field *> keys;
    for (const QString &column : m_target.primaryKey()) {
        Field *f = m_fields.find(column);
        if (!f || f->kind() != FieldKind::Data)
            return {};
        keys.append(f);
    }
    return keys;
}

void RowSource::setParameter(const QString &name, const QVariant &value)
{
    m_parameters.insert(normalParameterName(name), value);
}

QVariant RowSource::parameter(const QString &name) const
{
    return m_parameters.value(normalParameterName(name));
}

// ---- Fields

Field &RowSource::addField(const QString &name, FieldType type)
{
    // Fields added through these calls are declared, so dropAutomaticFields keeps them and
    // fetchRows throws when a declared data field finds no column.
    return m_fields.add(std::make_unique<Field>(this, name, type, FieldKind::Data, true));
}

Field &RowSource::addLookupField(const QString &name, const QString &keyFields, RowSource *source,
                                 const QString &lookupKeyFields, const QString &resultField,
                                 FieldType type)
{
    auto field = std::make_unique<Field>(this, name, type, FieldKind::Lookup, true);
    field->setLookup(keyFields, source, lookupKeyFields, resultField);
    return m_fields.add(std::move(field));
}

Field &RowSource::addCalculatedField(const QString &name, FieldType type, Field::Calculation calculation)
{
    auto field = std::make_unique<Field>(this, name, type, FieldKind::Calculated, true);
    field->setCalculation(std::move(calculation));
    return m_fields.add(std::move(field));
}

// Fields are gathered first and removed afterwards, so removal does not run while m_fields is
// being iterated.
void RowSource::dropAutomaticFields()
{
    QList<Field *> automatic;
    for (const auto &f : m_fields)
        if (!f->isDeclared())
            automatic.append(f.get());
    for (Field *f : automatic)
        m_fields.remove(f);
}

// ---- Open and close

namespace {

// A read in chunks returns with this many rows: several screenfuls.
constexpr int FirstRows = 500;
// Each later slice reads for about this long before the program answers input again.
constexpr int SliceMs = 25;

} // namespace

void RowSource::open(ReadMode mode)
{
    if (isOpen())
        return;
    // beforeOpen runs before anything is cleared, so a handler that throws leaves the closed row
    // source as it was.
    m_events.beforeOpen.run(*this);
    notify([](RowSourceLink *link) { link->aboutToReset(); });
    m_store.clear();
    m_view.clear();
    m_lookupIndexes.clear();
    m_lookupLinks.clear();
    for (const auto &f : m_fields)
        f->setColumn(-1);
    try {
        // m_opening makes notifyFieldsAboutToChange and notifyFieldsChanged silent while fields
        // are made for the result.
        m_opening = true;
        // A sort or filter needs every row before the first is shown.
        const bool inChunks = mode == ReadMode::InChunks && m_sort.trimmed().isEmpty() && !(m_filtered && m_filter);
        // FirstRows rows are read now when reading in chunks; 0 reads every row before open
        // returns.
        fetchRows(inChunks ? FirstRows : 0);
        m_opening = false;
    } catch (...) {
        m_opening = false;
        endReading();
        m_store.clear();
        for (const auto &f : m_fields)
            f->setColumn(-1);
        notify([](RowSourceLink *link) { link->reset(); });
        throw;
    }
    // Every stored row goes into the view in the order read.
    m_view.appendRead(m_store.rowCount());
    // A new reading makes earlier bookmarks fall back to matching by field values and makes
    // rollback callbacks of earlier reads do nothing.
    ++m_reading;
    ++m_version;
    m_state = RowSourceState::Browse;
    // rebuildView reads every remaining row, so it runs only when the whole result is already
    // held.
    if (!m_pending) // rows read in chunks come unsorted and unfiltered, in the order read
        rebuildView(false);
    m_current = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    // While controls are disabled the active change is remembered, so enableControls tells links
    // of it later.
    if (m_disableCount > 0)
        m_missedActiveChange = true;
    notify([](RowSourceLink *link) { link->activeChanged(true); });
    notify([](RowSourceLink *link) { link->reset(); });
    notify([this](RowSourceLink *link) {
        link->stateChanged(m_state);
        link->currentChanged(m_current);
    });
    m_events.stateChanged.run(*this, m_state);
    m_events.afterOpen.run(*this);
    // afterScroll runs only when there is a current record.
    if (m_current >= 0)
        m_events.afterScroll.run(*this);
}

void RowSource::fetchRows(int firstRows)
{
    // m_target describes the table written to; its primary key, auto-number column and text widths
    // are used below and by keyFieldList.
    const QSqlDatabase db = database();
    const QString target = updateTable();
    if (!target.isEmpty())
        m_target.load(db, target);
    else
        m_target.clear();

    // Read cell by cell in the engine's types: QSqlQuery would make a QVariant of every cell.
    std::unique_ptr<EngineStatement> statement = BookEngine::of(db)->prepare(selectStatement());
    EngineStatement &query = *statement;
    for (int i = 1; i <= query.parameterCount(); ++i)
        query.bind(i, FieldValue::toSql(parameter(query.parameterName(i))));

    // Stepping before the columns are mapped lets a column with no declared type take its type
    // from the first row's value.
    const bool hasRow = query.step();
    bool anyDeclared = false;
    // When any field is declared, fields made here are hidden, so only declared fields show by
    // default.
    for (const auto &f : m_fields)
        anyDeclared = anyDeclared || f->isDeclared();

    // Result column → store column (-1: not kept).
    std::vector<int> columns(query.columnCount(), -1);
    QStringList seen;
    for (int i = 0; i < query.columnCount(); ++i) {
        const QString name = query.columnName(i);
        // Only the first of several columns with the same name, case ignored, is kept; later ones
        // stay unmapped.
        if (seen.contains(name, Qt::CaseInsensitive))
            continue;
        seen.append(name);
        Field *f = m_fields.find(name);
        const auto columnType = [&] {
            FieldType type = fieldTypeFromDeclaration(query.declaredType(i));
            if (type == FieldType::Unknown && hasRow)
                type = typeOfValue(query, i);
            // An integer column named as the target's auto-number column becomes AutoNumber, for
            // example an Id column assigned by the database.
            if (type == FieldType::Integer && name.compare(m_target.autoNumberColumn(), Qt::CaseInsensitive) == 0)
                type = FieldType::AutoNumber;
            return type;
        };
        if (!f) {
            f = &m_fields.add(std::make_unique<Field>(this, name, columnType(), FieldKind::Data, false));
            f->setVisible(!anyDeclared);
        } else if (f->kind() == FieldKind::Data && f->type() == FieldType::Unknown) {
            // A field declared for its label alone takes the column's type.
            f->setType(columnType());
        }
        // A calculated or lookup field that shares a column's name takes no store column; the
        // column is not kept.
        if (f->kind() != FieldKind::Data)
            continue;
        // A text field with no size takes the width the target table gives its column.
        if (f->size() == 0 && isTextType(f->type()))
            f->setSize(m_target.textWidth(name));
        columns[i] = m_store.addColumn(f->type());
        f->setColumn(columns[i]);
    }
    // Fields made for columns the result no longer has go; declared ones are an error.
    QList<Field *> gone;
    for (const auto &f : m_fields) {
        if (f->kind() != FieldKind::Data || f->column() >= 0)
            continue;
        if (f->isDeclared())
            throw ZavoraError(QStringLiteral("Field '%1' not found").arg(f->name()));
        gone.append(f.get());
    }
    for (Field *f : gone)
        m_fields.remove(f);

    if (!hasRow)
        return; // finalized on the way out: no read lock stays
    m_pending = std::move(statement);
    m_pendingColumns = std::move(columns);
    // A firstRows of 0 becomes -1, meaning no row limit and no time limit.
    readPendingRows(firstRows > 0 ? firstRows : -1, -1);
    // m_pending is already null when every row was read.
    if (!m_pending)
        return;
    // The rest comes on the event loop; a write on this connection first reads it all.
    PendingReads::add(db.connectionName(), this, [this] { fetchAll(); });
    // A zero timer lets the first chunk be shown before the next slice is read.
    QTimer::singleShot(0, this, &RowSource::continueReading);
}

bool RowSource::readPendingRows(int maxRows, int budgetMs)
{
    // With nothing pending every row is already held, so the answer is true.
    if (!m_pending)
        return true;
    // A false answer leaves the statement and its column map in place for the next slice.
    if (!readRows(*m_pending, m_pendingColumns, m_store, maxRows, budgetMs))
        return false;
    endReading();
    return true;
}

// Ends a chunked read: the statement is finalized, the connection leaves PendingReads and
// background totals are dropped, since the rows now held answer for count and sum.
void RowSource::endReading()
{
    if (!m_pending)
        return;
    PendingReads::remove(this);
    m_pending.reset(); // finalized: the read lock goes with it
    m_pendingColumns.clear();
    // The rows read answer for the count and total from now on.
    m_totalsQuery.reset();
    m_totals.reset();
    m_totalsField.clear();
}

void RowSource::applyWaitingOrder()
{
    // The flag is cleared even when the row source has closed, so a later open does not reorder on
    // its account.
    if (!std::exchange(m_orderWaiting, false) || !isOpen())
        return;
    reorder([this] { rebuildView(true); });
}

// The timer can fire after a close, or after a read that fetchAll finished; then there is nothing
// to do.
void RowSource::continueReading()
{
    if (!m_pending || !isOpen())
        return;
    const int before = m_store.rowCount();
    bool done = false;
    try {
        done = readPendingRows(-1, SliceMs);
    } catch (const std::exception &error) {
        // The rows read stay; the rest cannot be had now.
        endReading();
        qWarning("%s: reading the rest of the rows failed: %s", qPrintable(m_name), error.what());
        done = true;
    }
    // Rows read before a failure are still shown before the read ends.
    showReadRows(before);
    if (!done) {
        QTimer::singleShot(0, this, &RowSource::continueReading);
        return;
    }
    // The order or filter set while reading is applied once, after the last row.
    applyWaitingOrder();
    m_events.readFinished.run(*this);
}

// Reads every remaining row at once. On failure the rows read are still shown and the waiting
// order applied before the error goes on; readFinished runs only after a full read.
void RowSource::fetchAll()
{
    if (!m_pending)
        return;
    const int before = m_store.rowCount();
    try {
        readPendingRows(-1, -1);
    } catch (...) {
        endReading();
        showReadRows(before);
        applyWaitingOrder();
        throw;
    }
    showReadRows(before);
    applyWaitingOrder();
    m_events.readFinished.run(*this);
}

void RowSource::readAll() const
{
    // Reading the rest changes what is held, not what the row source is.
    if (m_pending)
        const_cast<RowSource *>(this)->fetchAll();
}

// Appends the store rows from firstStoreRow on to the end of the view. With 500 rows shown and 300
// read, links hear of positions 500 to 799 inserted.
void RowSource::showReadRows(int firstStoreRow)
{
    const int added = m_store.rowCount() - firstStoreRow;
    if (added <= 0)
        return;
    const int first = m_view.size();
    const int last = first + added - 1;
    notify([first, last](RowSourceLink *link) { link->rowsAboutToBeInserted(first, last); });
    m_view.appendRead(added);
    ++m_version;
    notify([first, last](RowSourceLink *link) { link->rowsInserted(first, last); });
}

// Gives every data field a new store column of its type.
void RowSource::addColumnsForDeclaredFields()
{
    for (const auto &f : m_fields)
        if (f->kind() == FieldKind::Data)
            f->setColumn(m_store.addColumn(f->type()));
}

void RowSource::close()
{
    if (!isOpen())
        return;
    // A pending edit or insert is cancelled, not posted, so closing drops unposted input.
    if (m_state == RowSourceState::Edit || m_state == RowSourceState::Insert)
        cancel();
    // beforeClose runs after the cancel and before anything is cleared.
    m_events.beforeClose.run(*this);
    endReading();
    dropReread();
    m_orderWaiting = false;
    notify([](RowSourceLink *link) { link->aboutToReset(); });
    m_state = RowSourceState::Inactive;
    m_store.clear();
    m_view.clear();
    m_lookupIndexes.clear();
    m_lookupLinks.clear();
    // The sort is cleared with the rows, so a later open shows rows in read order until a sort is
    // set again.
    m_log.clear();
    m_sort.clear();
    m_target.clear();
    m_current = -1;
    m_bof = m_eof = true;
    for (const auto &f : m_fields)
        f->setColumn(-1);
    ++m_version;
    if (m_disableCount > 0)
        m_missedActiveChange = true;
    notify([](RowSourceLink *link) { link->reset(); });
    notify([](RowSourceLink *link) { link->activeChanged(false); });
    notify([](RowSourceLink *link) { link->stateChanged(RowSourceState::Inactive); });
    m_events.stateChanged.run(*this, m_state);
    m_events.afterClose.run(*this);
}

void RowSource::requery()
{
    // Unlike close, requery posts a pending edit first; a failing post stops it.
    checkBrowseMode();
    close();
    open();
}

// Reopens and goes back to the record that was current. The new reading differs from the
// bookmark's, so it is found by its identity field values; when it is gone the cursor stays on the
// first row.
void RowSource::refresh()
{
    checkBrowseMode();
    const Bookmark mark = bookmark();
    close();
    open();
    if (mark.isValid() && !isEmpty())
        gotoBookmark(mark);
}

// Reads the rows again while the old ones stay shown, then swaps them in. It falls back to refresh
// when the source does not write to the book, when batch changes are logged or when the result no
// longer fills the same fields.
void RowSource::rereadInChunks()
{
    checkActive();
    checkBrowseMode();
    // A first read still in progress holds an open statement, so the read simply starts over.
    if (m_pending) {
        // Still on its first read: read from the start again.
        close();
        open(ReadMode::InChunks);
        return;
    }
    dropReread();
    std::unique_ptr<Reread> reread;
    // Logged batch changes name store rows of the current store; a new store would leave them
    // naming other rows, so a batch with changes is refreshed instead.
    if (writesToBook() && m_log.isEmpty())
        reread = startReread();
    if (!reread) {
        refresh();
        // readFinished runs here too, so callers hear of the end either way.
        m_events.readFinished.run(*this);
        return;
    }
    m_reread = std::move(reread);
    // A write on this connection must not run beside the half-read statement: it takes the new rows first.
    PendingReads::add(database().connectionName(), this, [this] { finishReread(); });
    // The first FirstRows rows are read now; if more remain, readRereadRows goes on through the
    // event loop.
    readRereadRows(FirstRows, -1);
}

// Prepares the same statement with the current parameters and maps its columns onto the current
// fields' store columns. It gives null when a column has no field, when a data field has no column
// or a column of another type, or when the result fills fewer data fields than are held; for
// example a table that gained a column returns null at the new name, and one that lost a column
// fails the count.
std::unique_ptr<RowSource::Reread> RowSource::startReread()
{
    auto reread = std::make_unique<Reread>();
    reread->statement = BookEngine::of(database())->prepare(selectStatement());
    EngineStatement &query = *reread->statement;
    for (int i = 1; i <= query.parameterCount(); ++i)
        query.bind(i, FieldValue::toSql(parameter(query.parameterName(i))));
    const bool hasRow = query.step();
    // The new store copies the current column types in order, so a field's column index means the
    // same in both stores.
    for (int c = 0; c < m_store.columnCount(); ++c)
        reread->store.addColumn(m_store.type(c));
    // The result must fill the same fields as before; anything else is a new open.
    reread->columns.assign(query.columnCount(), -1);
    QStringList seen;
    int matched = 0;
    for (int i = 0; i < query.columnCount(); ++i) {
        const QString name = query.columnName(i);
        if (seen.contains(name, Qt::CaseInsensitive))
            continue;
        seen.append(name);
        const Field *f = m_fields.find(name);
        if (!f)
            return nullptr;
        if (f->kind() != FieldKind::Data)
            continue;
        if (f->column() < 0 || m_store.type(f->column()) != f->type())
            return nullptr;
        reread->columns[i] = f->column();
        ++matched;
    }
    const int dataFields = int(std::count_if(m_fields.begin(), m_fields.end(), [](const auto &f) {
        return f->kind() == FieldKind::Data && f->column() >= 0;
    }));
    if (matched != dataFields)
        return nullptr;
    if (!hasRow)
        reread->statement.reset();
    return reread;
}

void RowSource::continueRereading()
{
    readRereadRows(-1, SliceMs);
}

// Reads a slice into the reread store and swaps it in when done, or schedules the next slice.
void RowSource::readRereadRows(int maxRows, int budgetMs)
{
    if (!m_reread)
        return;
    bool done = true;
    try {
        if (m_reread->statement)
            done = readRows(*m_reread->statement, m_reread->columns, m_reread->store, maxRows, budgetMs);
    } catch (const std::exception &error) {
        // The rows shown stay as they were read before.
        qWarning("%s: reading the rows again failed: %s", qPrintable(m_name), error.what());
        // On failure the reread is dropped and the rows already shown stay in place.
        dropReread();
        return;
    }
    if (done)
        takeRereadRows();
    else
        QTimer::singleShot(0, this, &RowSource::continueRereading);
}

// Reads every remaining row of a reread at once and swaps it in. It gives true when there is no
// reread or the current record is found again, false when it is gone.
bool RowSource::finishReread()
{
    if (!m_reread)
        return true;
    try {
        if (m_reread->statement)
            readRows(*m_reread->statement, m_reread->columns, m_reread->store, -1, -1);
    } catch (...) {
        dropReread();
        throw;
    }
    return takeRereadRows();
}

// Swaps the reread store in for the current one and rebuilds the view with the current sort and
// filter. The bookmark is taken before the swap; the reading then changes, so the bookmark is
// found by identity values in the new rows. The answer is false only when there was a current
// record and it cannot be found again.
bool RowSource::takeRereadRows()
{
    std::unique_ptr<Reread> reread = std::move(m_reread);
    PendingReads::remove(this);
    // The statement is finalized before the old store is replaced.
    reread->statement.reset();
    const Bookmark mark = bookmark();
    notify([](RowSourceLink *link) { link->aboutToReset(); });
    m_store = std::move(reread->store);
    reread.reset();
    m_view.clear();
    m_view.appendRead(m_store.rowCount());
    m_lookupIndexes.clear();
    m_lookupLinks.clear();
    // Store rows now mean other records, so the reading changes along with the version.
    ++m_reading;
    ++m_version;
    rebuildView(false);
    const int position = mark.isValid() ? positionOfBookmark(mark) : -1;
    // A record that is gone leaves the cursor on the first row, or nowhere when the view is empty.
    m_current = position >= 0 ? position : (m_view.empty() ? -1 : 0);
    m_bof = m_current <= 0;
    m_eof = m_view.empty();
    notify([](RowSourceLink *link) { link->reset(); });
    notify([this](RowSourceLink *link) { link->currentChanged(m_current); });
    // Back on the same record, what follows it (details) has nothing new to follow.
    const bool sameRecord = mark.isValid() && position >= 0;
    if (m_current >= 0 && !sameRecord)
        m_events.afterScroll.run(*this);
    m_events.readFinished.run(*this);
    return !mark.isValid() || position >= 0;
}

void RowSource::dropReread()
{
    if (!m_reread)
        return;
    PendingReads::remove(this);
    m_reread.reset();
}

// Finishes any reread before a change to the rows. With needRecord, losing the current record in
// the reread throws, since the change was meant for that record; without it, the new rows are
// simply taken.
void RowSource::settleReread(bool needRecord)
{
    if (m_reread && !finishReread() && needRecord)
        throw ZavoraError(QStringLiteral("当前记录已被其他用户删除或修改，列表已重新读取。请重新选择记录。"));
}

// Asks the database for the row count and the sum of a money field while rows are still being read
// in chunks, unfiltered, from the book. The answer is cached per field: the same field gives the
// totals once they arrive and nothing while the query runs. Any other case, and every call that
// starts a query, gives nothing; totalsArrived runs when the result comes.
std::optional<RowSource::Totals> RowSource::bookTotals(const QString &moneyField)
{
    if (!m_pending || (m_filtered && m_filter) || !writesToBook())
        return std::nullopt;
    if (m_totalsField == moneyField && (m_totals || m_totalsQuery))
        return m_totals;
    m_totalsQuery.reset();
    m_totals.reset();
    m_totalsField = moneyField;
    const QSqlDatabase db = database();
    if (!BackgroundQuery::supported(db))
        return std::nullopt;
    // With no money field the sum column is the literal 0, so only the count matters.
    QString sum = QStringLiteral("0");
    if (!moneyField.isEmpty()) {
        const Field &f = field(moneyField);
        // Only a money data field can be summed in the database; any other field gives nothing.
        if (f.kind() != FieldKind::Data || f.type() != FieldType::Money)
            return std::nullopt;
        sum = QStringLiteral("sum(%1)").arg(SqlText::quoteIdentifier(f.name()));
    }
    QVariantMap parameters;
    for (auto it = m_parameters.cbegin(); it != m_parameters.cend(); ++it)
        parameters.insert(it.key(), FieldValue::toSql(it.value()));
    // For the statement SELECT * FROM t and a money field Amount, this runs SELECT count(*), sum
    // of the quoted Amount, FROM (SELECT * FROM t), so the count and sum follow the same rows,
    // order and parameters as the read.
    const QString statement = QStringLiteral("SELECT count(*), %1 FROM (%2)").arg(sum, selectStatement());
    m_totalsQuery = std::make_unique<BackgroundQuery>(db, statement, parameters, this, [this](const QVariantList &row) {
        // The sum comes back as a scaled integer, the form money is stored in; a null sum reads as
        // 0.
        m_totals = Totals{row.value(0).toLongLong(), Money::fromScaled(row.value(1).toLongLong())};
        m_events.totalsArrived.run(*this);
    });
    return std::nullopt;
}

// ---- State helpers

void RowSource::checkActive() const
{
    if (!isOpen())
        throw ZavoraError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(m_name));
}

void RowSource::checkBrowseMode()
{
    // Leaving edit means posting, and a failed post throws, so a cursor move or reorder never
    // skips past an unsaved record.
    if (m_state == RowSourceState::Edit || m_state == RowSourceState::Insert)
        post();
}

void RowSource::setState(RowSourceState state)
{
    // Links and handlers hear only of a real change of state.
    if (state == m_state)
        return;
    m_state = state;
    notify([state](RowSourceLink *link) { link->stateChanged(state); });
    m_events.stateChanged.run(*this, state);
}

template<typename Notify>
void RowSource::notify(Notify notifyLink)
{
    // While controls are disabled nothing is sent; enableControls later sends a full reset in
    // place of every missed notification.
    if (m_disableCount > 0) {
        m_missedNotification = true;
        return;
    }
    // The list is copied, so a link added or removed while notified does not change the loop.
    const auto links = m_links;
    for (RowSourceLink *link : links)
        notifyLink(link);
}

void RowSource::notifyFieldsAboutToChange()
{
    if (m_opening)
        return; // fields made while opening come with the reset of the open
    notify([](RowSourceLink *link) { link->fieldsAboutToChange(); });
}

void RowSource::notifyFieldsChanged()
{
    // Fields came, went or changed: resolve lookup keys and results again.
    m_lookupIndexes.clear();
    m_lookupLinks.clear();
    if (m_opening)
        return;
    notify([](RowSourceLink *link) { link->fieldsChanged(); });
}

void RowSource::addLink(RowSourceLink *link)
{
    if (link->m_source == this)
        return;
    // A link belongs to one row source at a time; joining this one removes it from the last.
    if (link->m_source)
        link->m_source->removeLink(link);
    link->m_source = this;
    m_links.append(link);
}

void RowSource::removeLink(RowSourceLink *link)
{
    if (m_links.removeAll(link) > 0)
        link->m_source = nullptr;
}

void RowSource::disableControls()
{
    ++m_disableCount;
}

void RowSource::enableControls()
{
    // Only the enable that balances the first disable acts, and only when a notification was
    // missed: two disables and one enable leave the count at 1 and do nothing.
    if (m_disableCount == 0 || --m_disableCount > 0 || !m_missedNotification)
        return;
    m_missedNotification = false;
    const bool activeChanged = std::exchange(m_missedActiveChange, false);
    const auto links = m_links;
    // Each link gets one full replay: active state if it changed, then a reset, the state and the
    // current row.
    for (RowSourceLink *link : links) {
        if (activeChanged)
            link->activeChanged(isOpen());
        link->aboutToReset();
        link->reset();
        link->stateChanged(m_state);
        link->currentChanged(m_current);
    }
}

// ---- Cursor

void RowSource::moveTo(int row, bool forceScroll)
{
    // Clamps the position into the view and notifies only when the current store row changes. With
    // 10 rows shown, 15 becomes 9; with no rows the cursor becomes -1. A reorder that keeps the
    // same record under the cursor therefore notifies nothing unless forceScroll is set.
    const int before = currentStoreRow();
    m_current = m_view.empty() ? -1 : std::clamp(row, 0, m_view.size() - 1);
    const int after = currentStoreRow();
    if (after == before && !forceScroll)
        return;
    notify([this](RowSourceLink *link) { link->currentChanged(m_current); });
    if (m_current >= 0)
        m_events.afterScroll.run(*this);
}

void RowSource::setCurrentRow(int row)
{
    checkActive();
    checkBrowseMode();
    // A position beyond the rows held reads the rest first, so the clamp uses the whole result.
    if (row >= m_view.size())
        readAll();
    m_bof = m_eof = m_view.empty();
    moveTo(row);
}

void RowSource::first()
{
    checkActive();
    checkBrowseMode();
    m_bof = true;
    m_eof = m_view.empty();
    moveTo(0);
}

void RowSource::last()
{
    checkActive();
    checkBrowseMode();
    // The last row is known only once every row is read.
    readAll();
    m_eof = true;
    m_bof = m_view.empty();
    moveTo(m_view.size() - 1);
}

void RowSource::next()
{
    moveBy(1);
}

void RowSource::prior()
{
    moveBy(-1);
}

// Moves by n rows and gives the number actually moved. With 10 rows, current 8 and n of 3, the
// target 11 sets eof, the cursor stops at 9 and the answer is 1. bof is set only by a backward
// move past the first row, eof only by a forward move past the last.
int RowSource::moveBy(int n)
{
    checkActive();
    checkBrowseMode();
    if (m_view.empty()) {
        m_bof = m_eof = true;
        return 0;
    }
    // A move past the rows read so far reads the rest before the target is clamped.
    if (m_current + n >= m_view.size())
        readAll();
    const int target = m_current + n;
    const int last = m_view.size() - 1;
    m_bof = n < 0 && target < 0;
    m_eof = n > 0 && target > last;
    const int from = m_current;
    moveTo(std::clamp(target, 0, last));
    return m_current - from;
}

// ---- Values

QVariant RowSource::storeValue(int storeRow, const Field &field) const
{
    // A store row of -1, the cursor on an empty view, gives an invalid value.
    if (storeRow < 0)
        return {};
    switch (field.kind()) {
    case FieldKind::Data:
        return field.column() >= 0 ? m_store.value(field.column(), storeRow) : QVariant();
    case FieldKind::Calculated:
        // A calculated field without a calculation gives an invalid value.
        return field.calculation() ? field.calculation()(RecordRef(*this, storeRow)) : QVariant();
    case FieldKind::Lookup:
        break;
    }
    return lookupValue(storeRow, field);
}

namespace {

// Whether cells of the two types hold equal keys exactly when the code values
// they convert to are equal, so one can be hashed and compared as the other.
bool sameKeyKind(FieldType a, FieldType b)
{
    // The integer types convert to the same code values, as do the text types, so either side's
    // cells hash and compare as the other's.
    const auto integer = [](FieldType t) {
        return t == FieldType::Integer || t == FieldType::AutoNumber || t == FieldType::Word || t == FieldType::SmallInt;
    };
    return a == b || (integer(a) && integer(b)) || (isTextType(a) && isTextType(b));
}

} // namespace

// Finds, for a lookup field, the index in its list and how this row source's keys reach it, cached
// per field. Key fields are resolved once until fields change; the index and result field are
// resolved again whenever the list's version moves on. It gives null when the list is missing or
// closed.
const RowSource::LookupLink *RowSource::lookupLink(const Field &field) const
{
    RowSource *list = field.lookupSource();
    if (!list || !list->isOpen())
        return nullptr;
    LookupLink &link = m_lookupLinks[&field];
    if (link.keys.isEmpty())
        link.keys = m_fields.fieldsByNames(field.keyFields());
    if (!link.index || link.listVersion != list->m_version || link.index->version() != list->m_version) {
        link.index = list->sharedLookupIndex(field.lookupKeyFields());
        link.listVersion = list->m_version;
        link.result = &link.index->result(*list, field.lookupResultField());
        // The usual case, one key of the same kind on both sides: the stored
        // cell is looked up as it is, with no QVariant or text made for it.
        const Field *key = link.keys.size() == 1 ? link.keys.first() : nullptr;
        // The stored cell is hashed directly only when there is one data key with a column, the
        // index hashes cells and both sides' keys are of the same kind; otherwise cellKeyColumn is
        // -1 and keys go through QVariant values.
        link.cellKeyColumn = key && key->kind() == FieldKind::Data && key->column() >= 0 && link.index->hashesCells()
                                     && sameKeyKind(key->type(), link.index->keys().first()->type())
                                 ? key->column()
                                 : -1;
    }
    return &link;
}

int RowSource::lookupStoreRow(int storeRow, const Field &field) const
{
    const LookupLink *link = lookupLink(field);
    return link ? listRowOf(*link, storeRow) : -1;
}

int RowSource::listRowOf(const LookupLink &link, int storeRow) const
{
    // A null key cell finds no list row.
    if (link.cellKeyColumn >= 0)
        return m_store.isNull(link.cellKeyColumn, storeRow) ? -1
                                                            : link.index->findCell(m_store, link.cellKeyColumn, storeRow);
    QVariantList values;
    for (const Field *key : link.keys) {
        const QVariant value = storeValue(storeRow, *key);
        // Any null key among several means no match.
        if (!value.isValid())
            return -1;
        values.append(value);
    }
    return link.index->find(values);
}

QVariant RowSource::lookupValue(int storeRow, const Field &field) const
{
    const LookupLink *link = lookupLink(field);
    const int found = link ? listRowOf(*link, storeRow) : -1;
    return found >= 0 ? field.lookupSource()->storeValue(found, *link->result) : QVariant();
}

QString RowSource::storeDisplayText(int storeRow, const Field &field) const
{
    // A date-time data field is formatted from the stored date and time directly, with no QVariant
    // made; the Day format shows the date alone.
    if (storeRow >= 0 && field.kind() == FieldKind::Data && field.type() == FieldType::DateTime && field.column() >= 0) {
        if (m_store.isNull(field.column(), storeRow))
            return {};
        const auto [date, time] = m_store.dateAndTimeAt(field.column(), storeRow);
        return field.displayFormat() == DisplayFormat::Day ? DateText::fromDate(date)
                                                          : DateText::fromDateAndTime(date, time);
    }
    return field.displayText(storeValue(storeRow, field));
}

QVariant RowSource::value(const QString &fieldName) const
{
    return value(field(fieldName));
}

QVariant RowSource::value(const Field &field) const
{
    return storeValue(currentStoreRow(), field);
}

QString RowSource::displayText(const QString &fieldName) const
{
    return storeDisplayText(currentStoreRow(), field(fieldName));
}

QVariant RowSource::valueAt(int row, const Field &field) const
{
    // The row is a view position; it is turned into a store row through the shown rows.
    return storeValue(m_view.shown().at(row), field);
}

QString RowSource::displayTextAt(int row, const Field &field) const
{
    return storeDisplayText(m_view.shown().at(row), field);
}

void RowSource::setValue(const QString &fieldName, const QVariant &value)
{
    setValue(field(fieldName), value);
}

void RowSource::setValue(Field &field, const QVariant &value)
{
    checkActive();
    // Values change only in Edit or Insert state; a lookup writes its key fields, and a calculated
    // or read-only field throws.
    if (m_state != RowSourceState::Edit && m_state != RowSourceState::Insert)
        throw ZavoraError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(m_name));
    if (field.isReadOnly() || field.kind() == FieldKind::Calculated)
        throw ZavoraError(QStringLiteral("Field '%1' cannot be modified").arg(field.displayLabel()));
    const int row = currentStoreRow();
    // A lookup value is set through its keys: the list row whose result equals the value is found
    // and its key values are written into this row source's key fields, in order. A value not
    // found, or an invalid one, sets every key field to null.
    if (field.kind() == FieldKind::Lookup) {
        const QList<Field *> keys = m_fields.fieldsByNames(field.keyFields());
        RowSource *source = field.lookupSource();
        const Field *result = source ? source->findField(field.lookupResultField()) : nullptr;
        const int found = result && value.isValid() ? source->findStoreRow(*result, value) : -1;
        const QList<Field *> sourceKeys = source ? source->m_fields.fieldsByNames(field.lookupKeyFields()) : QList<Field *>();
        for (int i = 0; i < keys.size(); ++i) {
            const QVariant key = found >= 0 && i < sourceKeys.size() ? source->storeValue(found, *sourceKeys[i]) : QVariant();
            // Each key goes through FieldValue::fromInput, so a value the key field cannot hold
            // throws here.
            m_store.setValue(keys[i]->column(), row, FieldValue::fromInput(keys[i]->type(), key, keys[i]->displayLabel()));
        }
    } else {
        m_store.setValue(field.column(), row, FieldValue::fromInput(field.type(), value, field.displayLabel()));
    }
    // The version changes, so lookup indexes on this row source rebuild before they are next used.
    ++m_version;
    notify([this](RowSourceLink *link) { link->rowsChanged(m_current, m_current); });
}

// Sums a field over the rows shown, after a filter, with every row read first. A money data field
// adds its stored scaled integers directly; any other field converts each non-null value as money
// input, which throws for a value money cannot hold.
Money RowSource::sumMoney(const QString &fieldName) const
{
    readAll();
    const Field &f = field(fieldName);
    Money total;
    if (f.kind() == FieldKind::Data && f.type() == FieldType::Money && f.column() >= 0) {
        for (int row : m_view.shown())
            if (!m_store.isNull(f.column(), row))
                total += Money::fromScaled(m_store.int64At(f.column(), row));
        return total;
    }
    for (int row : m_view.shown()) {
        const QVariant value = storeValue(row, f);
        if (value.isValid())
            total += FieldValue::fromInput(FieldType::Money, value, f.name()).value<Money>();
    }
    return total;
}

// ---- Locate and lookup

int RowSource::findRow(const QList<Field *> &fields, const QVariantList &values, LocateOptions options) const
{
    readAll();
    if (fields.size() != values.size())
        throw ZavoraError(QStringLiteral("%1: %2 fields but %3 values to locate")
                              .arg(m_name).arg(fields.size()).arg(values.size()));
    std::vector<Probe> probes;
    for (int i = 0; i < fields.size(); ++i) {
        Probe probe{fields[i], {}, {}, false, Qt::CaseSensitive};
        // Text fields take their value as text and are the only ones that honour PartialKey and
        // CaseInsensitive; an invalid value for a text field is converted as the field's own type.
        if (isTextType(fields[i]->type()) && values[i].isValid()) {
            probe.text = FieldValue::fromInput(FieldType::Text, values[i], fields[i]->name()).toString();
            probe.canonical = probe.text;
            probe.partial = options.testFlag(PartialKey);
            probe.caseSensitivity = options.testFlag(CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        } else {
            try {
                probe.canonical = FieldValue::fromInput(fields[i]->type(), values[i], fields[i]->name());
            } catch (const ZavoraError &) {
                return -1; // a value the field cannot hold matches no row
            }
        }
        probes.push_back(probe);
    }
    // Data columns are compared in the store: the search values go into a
    // one-row store of the same types once, so each row costs a typed comparison.
    ColumnStore probeStore;
    // Probe i is held in column i of this one-row store, and compareAcross uses that index.
    probeStore.appendRow();
    for (const Probe &probe : probes)
        probeStore.setValue(probeStore.addColumn(probe.field->type()), 0, probe.canonical);

    const auto matches = [&](int row) {
        for (int i = 0; i < int(probes.size()); ++i) {
            const Probe &probe = probes[i];
            const Field &f = *probe.field;
            const bool inStore = f.kind() == FieldKind::Data && f.column() >= 0;
            // Partial or case-insensitive text compares as text: a stored column reads its text in
            // place, any other field converts its value to a string. A null stored cell never
            // matches.
            if (probe.partial || probe.caseSensitivity == Qt::CaseInsensitive) {
                const QString computed = inStore ? QString() : storeValue(row, f).toString();
                if (inStore && m_store.isNull(f.column(), row))
                    return false;
                const QStringView cell = inStore ? m_store.textAt(f.column(), row) : QStringView(computed);
                const bool ok = probe.partial ? cell.startsWith(probe.text, probe.caseSensitivity)
                                              : cell.compare(probe.text, probe.caseSensitivity) == 0;
                if (!ok)
                    return false;
            } else if (inStore) {
                // An exact probe on a stored column is compared by type in the store, with no
                // QVariant made for the row.
                if (m_store.compareAcross(f.column(), row, probeStore, i, 0) != 0)
                    return false;
            } else if (storeValue(row, f) != probe.canonical) {
                return false;
            }
        }
        return true;
    };
    // Only shown rows are searched, in view order, so a filter hides rows from locate.
    for (int position = 0; position < m_view.size(); ++position)
        if (matches(m_view.storeRow(position)))
            return position;
    return -1;
}

bool RowSource::locate(const QString &fieldNames, const QVariantList &values, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    const int position = findRow(m_fields.fieldsByNames(fieldNames), values, options);
    if (position < 0)
        return false;
    // A found record clears both bof and eof.
    m_bof = m_eof = false;
    moveTo(position);
    return true;
}

// Gives the store row, not a view position, of the first live row whose field value equals the
// converted value, searched in store order. Rows hidden by a filter are found too; deleted rows
// are not. A value the field cannot hold gives -1.
int RowSource::findStoreRow(const Field &field, const QVariant &value) const
{
    readAll();
    QVariant canonical;
    try {
        canonical = FieldValue::fromInput(field.type(), value, field.name());
    } catch (const ZavoraError &) {
        return -1;
    }
    for (int row : m_view.aliveRows())
        if (storeValue(row, field) == canonical)
            return row;
    return -1;
}

LookupIndex &RowSource::lookupIndex(const QString &keyFieldNames) const
{
    return *sharedLookupIndex(keyFieldNames);
}

std::shared_ptr<LookupIndex> RowSource::sharedLookupIndex(const QString &keyFieldNames) const
{
    readAll();
    // Callers name the same keys the same way, so the text is the index's name as given.
    std::shared_ptr<LookupIndex> &index = m_lookupIndexes[keyFieldNames];
    // An index built at the current version is reused; any change to rows or values makes it
    // stale.
    if (index && index->version() == m_version)
        return index;
    // Built aside: a computed key may look up in this row source meanwhile.
    auto built = std::make_shared<LookupIndex>();
    built->build(*this, keyFieldNames, m_view.aliveRows(), m_version);
    // The map is indexed again rather than written through index, since a build that runs lookups
    // here may add entries meanwhile.
    m_lookupIndexes[keyFieldNames] = built;
    return built;
}

QVariant RowSource::lookup(const QString &keyFieldNames, const QVariantList &keyValues,
                           const QString &resultField) const
{
    // A closed row source answers every lookup with an invalid value.
    if (!isOpen())
        return {};
    LookupIndex &index = lookupIndex(keyFieldNames);
    const int row = index.find(keyValues);
    return row >= 0 ? storeValue(row, index.result(*this, resultField)) : QVariant();
}

// ---- Bookmarks

QList<Field *> RowSource::identityFields() const
{
    // The key fields identify a record when there are any; otherwise every stored data field
    // except binary ones does.
    QList<Field *> keys = keyFieldList();
    if (!keys.isEmpty())
        return keys;
    for (const auto &f : m_fields)
        if (f->kind() == FieldKind::Data && f->column() >= 0 && f->type() != FieldType::Binary)
            keys.append(f.get());
    return keys;
}

// A bookmark holds the reading and the store row for use within the same read, and the identity
// field names and values for use after a new read. With no current record it is invalid.
Bookmark RowSource::bookmark() const
{
    Bookmark mark;
    const int row = currentStoreRow();
    if (row < 0)
        return mark;
    mark.reading = m_reading;
    mark.row = row;
    for (const Field *f : identityFields()) {
        mark.fields.append(f->name());
        mark.values.append(storeValue(row, *f));
    }
    return mark;
}

bool RowSource::bookmarkValid(const Bookmark &mark) const
{
    if (!isOpen() || !mark.isValid())
        return false;
    readAll();
    // Within the same reading the store row must still be shown; a filtered-out or deleted row is
    // no longer valid.
    if (mark.reading == m_reading)
        return m_view.position(mark.row) >= 0;
    if (mark.fields.isEmpty())
        return false;
    QList<Field *> fields;
    for (const QString &name : mark.fields) {
        Field *f = m_fields.find(name);
        if (!f)
            return false;
        fields.append(f);
    }
    return findRow(fields, mark.values, {}) >= 0;
}

bool RowSource::gotoBookmark(const Bookmark &mark)
{
    checkActive();
    checkBrowseMode();
    if (!mark.isValid())
        return false;
    readAll();
    const int position = positionOfBookmark(mark);
    if (position < 0)
        return false;
    m_bof = m_eof = false;
    moveTo(position);
    return true;
}

// Gives the view position of a bookmark, or -1. It does not read remaining rows itself, so callers
// that need the whole result call readAll first.
int RowSource::positionOfBookmark(const Bookmark &mark) const
{
    if (mark.reading == m_reading)
        return m_view.position(mark.row);
    if (mark.fields.isEmpty())
        return -1;
    QList<Field *> fields;
    for (const QString &name : mark.fields) {
        Field *f = m_fields.find(name);
        if (!f)
            return -1;
        fields.append(f);
    }
    return findRow(fields, mark.values, {});
}

// ---- Sort and filter

bool RowSource::passesFilter(int storeRow) const
{
    // Every row passes while filtering is off or no filter is set.
    return !m_filtered || !m_filter || m_filter(RecordRef(*this, storeRow));
}

// Builds the shown rows from live store rows, keeping new rows and dropping deleted ones, then
// applies the filter and the sort. The sort text is parsed before the view changes, so an unknown
// field throws and leaves the shown rows as they were. With keepCurrent the cursor follows its
// store row, or goes to the first row when that row is filtered out; otherwise callers set the
// cursor.
void RowSource::rebuildView(bool keepCurrent)
{
    readAll();
    const int before = currentStoreRow();
    const std::vector<RowSort::Term> terms = RowSort::parse(*this, m_sort);
    std::vector<int> rows = m_view.aliveRows();
    if (m_filtered && m_filter)
        std::erase_if(rows, [this](int row) { return !passesFilter(row); });
    RowSort::sort(*this, rows, terms);
    m_view.setShown(std::move(rows));
    if (keepCurrent) {
        const int position = m_view.position(before);
        m_current = position >= 0 ? position : (m_view.empty() ? -1 : 0);
    }
}

// A new order of the same rows: links hear of it as a layout change, so a
// grid keeps its selection and current row where they are still shown.
void RowSource::reorder(const std::function<void()> &change)
{
    const int before = currentStoreRow();
    notify([](RowSourceLink *link) { link->orderAboutToChange(); });
    try {
        change();
    } catch (...) {
        // Links hear orderChanged even on failure, so each orderAboutToChange has its pair.
        notify([](RowSourceLink *link) { link->orderChanged(); });
        throw;
    }
    notify([](RowSourceLink *link) { link->orderChanged(); });
    notify([this](RowSourceLink *link) { link->currentChanged(m_current); });
    // afterScroll runs when the reorder put another record under the cursor, for example when the
    // current one is filtered out.
    if (currentStoreRow() != before && m_current >= 0)
        m_events.afterScroll.run(*this);
}

void RowSource::setSort(const QString &sort)
{
    // A closed row source only keeps the sort text; open applies it.
    if (!isOpen()) {
        m_sort = sort;
        return;
    }
    checkBrowseMode();
    // While rows still arrive in chunks the sort waits, and applyWaitingOrder uses it after the
    // last row.
    if (m_pending) {
        // Ordering needs every row: it comes with the last one.
        m_sort = sort;
        m_orderWaiting = true;
        return;
    }
    const QString previous = m_sort;
    reorder([&] {
        m_sort = sort;
        try {
            rebuildView(true);
        } catch (...) {
            // A sort that fails restores the previous text, so the stored sort keeps matching the
            // rows shown.
            m_sort = previous;
            throw;
        }
    });
}

void RowSource::setRecordFilter(RecordFilter filter)
{
    m_filter = std::move(filter);
    // The view is rebuilt only while filtering is on; setSort rebuilds the filter along with the
    // order.
    if (isOpen() && m_filtered)
        setSort(m_sort);
}

void RowSource::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    // Turning filtering on or off rebuilds the view through setSort, which also waits while a
    // chunked read is in progress.
    m_filtered = filtered;
    if (isOpen())
        setSort(m_sort);
}

// ---- Editing

void RowSource::insertRow(int position)
{
    // A new store row is always appended at the end of the store but can appear at any view
    // position.
    const int row = m_store.appendRow();
    notify([position](RowSourceLink *link) { link->rowsAboutToBeInserted(position, position); });
    m_view.insertNew(position, row);
    notify([position](RowSourceLink *link) { link->rowsInserted(position, position); });
}

void RowSource::removeFromView(int position)
{
    notify([position](RowSourceLink *link) { link->rowsAboutToBeRemoved(position, position); });
    m_view.removeShown(position);
    notify([position](RowSourceLink *link) { link->rowsRemoved(position, position); });
}

void RowSource::append()
{
    checkActive();
    checkBrowseMode();
    // Reading every row first makes the new row come after the real last row.
    readAll();
    // A reread is finished first, since swapping its store in later would drop the new row.
    settleReread(false);
    startNewRow(m_view.size());
}

void RowSource::insert()
{
    checkActive();
    checkBrowseMode();
    readAll();
    settleReread(false);
    startNewRow(std::max(m_current, 0));
}

// Inserts a new row at a view position and enters Insert state. The state is set directly so links
// and handlers hear of it once, after newRecord. When newRecord throws, the row is marked dead,
// taken out of the view, the state goes back to Browse and the cursor returns to its old position,
// clamped to the rows left.
void RowSource::startNewRow(int position)
{
    const int previous = m_current;
    insertRow(position);
    m_editSnapshot.clear();
    m_current = position;
    m_bof = m_eof = false;
    m_state = RowSourceState::Insert;
    try {
        m_events.newRecord.run(*this);
    } catch (...) {
        m_view.setAlive(m_view.storeRow(position), false);
        removeFromView(position);
        m_state = RowSourceState::Browse;
        m_current = m_view.empty() ? -1 : std::clamp(previous, 0, m_view.size() - 1);
        throw;
    }
    ++m_version;
    notify([this](RowSourceLink *link) {
        link->stateChanged(m_state);
        link->currentChanged(m_current);
    });
    m_events.stateChanged.run(*this, m_state);
    m_events.afterScroll.run(*this);
    m_events.afterInsert.run(*this);
}

void RowSource::edit()
{
    checkActive();
    // Being in Edit or Insert already is not an error; edit then does nothing.
    if (m_state == RowSourceState::Edit || m_state == RowSourceState::Insert)
        return;
    readAll();
    // A reread is finished first; when it lost the current record, edit throws rather than editing
    // another record.
    settleReread(true);
    // An empty view is edited by appending a row.
    if (m_view.empty()) {
        append();
        return;
    }
    // The snapshot is what cancel restores and what an update names as the original record.
    m_editSnapshot = m_store.snapshot(currentStoreRow());
    setState(RowSourceState::Edit);
}

void RowSource::post()
{
    postRow(false);
}

void RowSource::postKeepingInput()
{
    postRow(true);
}

// Posts the current row: required fields are checked, then a batch logs the change, a book source
// writes it at once, and any other source keeps it in the store only. Any failure throws before
// the state changes, so the row stays in edit. With keepInputOnRollback, a rolled-back transaction
// puts the row back into edit rather than undoing it.
void RowSource::postRow(bool keepInputOnRollback)
{
    checkActive();
    if (m_state != RowSourceState::Edit && m_state != RowSourceState::Insert)
        return;
    m_events.beforePost.run(*this);
    const int row = currentStoreRow();
    // Each required field must hold a valid value, including calculated and lookup fields.
    for (const auto &f : m_fields)
        if (f->isRequired() && !storeValue(row, *f).isValid())
            throw ZavoraError(QStringLiteral("“%1”必须填写，不能为空。请填写后再保存。").arg(f->displayLabel()));
    const bool inserting = m_state == RowSourceState::Insert;
    if (m_batch) {
        if (inserting)
            m_log.recordInsert(row);
        else if (m_store.snapshot(row) != m_editSnapshot)
            m_log.recordUpdate(row, m_editSnapshot);
    } else if (writesToBook()) {
        if (inserting) {
            std::vector<int> assigned;
            RowWriter(*this).insert(row, &assigned);
            undoOnRollback(ChangeLog::Kind::Insert, row, {}, keepInputOnRollback);
        } else {
            RowWriter(*this).update(row, m_editSnapshot);
            undoOnRollback(ChangeLog::Kind::Update, row, m_editSnapshot, keepInputOnRollback);
        }
    }
    m_editSnapshot.clear();
    ++m_version;
    notify([this](RowSourceLink *link) { link->rowsChanged(m_current, m_current); });
    setState(RowSourceState::Browse);
    m_events.afterPost.run(*this);
}

void RowSource::cancel()
{
    checkActive();
    // Edit restores the row from its snapshot.
    if (m_state == RowSourceState::Edit) {
        m_store.restore(currentStoreRow(), m_editSnapshot);
        m_editSnapshot.clear();
        ++m_version;
        notify([this](RowSourceLink *link) { link->rowsChanged(m_current, m_current); });
        setState(RowSourceState::Browse);
    } else if (m_state == RowSourceState::Insert) {
        const int position = m_current;
        m_view.setAlive(m_view.storeRow(position), false);
        // A link may move the cursor while the row goes (a grid's current row
        // follows the removal); that move must not post the row being dropped,
        // so the row source browses already while links hear of it.
        m_state = RowSourceState::Browse;
        removeFromView(position);
        // Insert is set back before setState, so setState sees a real change and links and
        // handlers hear Browse.
        m_state = RowSourceState::Insert;
        ++m_version;
        // The removed position no longer names a row; the cursor is cleared before moveTo sets it
        // again.
        m_current = -1;
        setState(RowSourceState::Browse);
        m_bof = m_eof = m_view.empty();
        // The cursor stays at the same position, or on the new last row when the new row was last.
        moveTo(std::min(position, m_view.size() - 1), true);
    }
}

void RowSource::deleteRecord()
{
    checkActive();
    // Deleting an unposted new row only drops it.
    if (m_state == RowSourceState::Insert) {
        cancel();
        return;
    }
    readAll();
    settleReread(true);
    if (m_view.empty())
        throw ZavoraError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(m_name));
    // A pending edit is cancelled first, so the deleted record's snapshot holds its stored values,
    // not unposted input.
    if (m_state == RowSourceState::Edit)
        cancel();
    m_events.beforeDelete.run(*this);
    const int row = currentStoreRow();
    if (m_batch)
        m_log.recordDelete(row, m_store.snapshot(row));
    else if (writesToBook()) {
        RowWriter(*this).remove(m_store.snapshot(row));
        undoOnRollback(ChangeLog::Kind::Delete, row, m_store.snapshot(row));
    }
    // The store row stays but is marked dead, so later view rebuilds leave it out and undo can
    // bring it back.
    m_view.setAlive(row, false);
    ++m_version;
    const int position = m_current;
    removeFromView(position);
    m_current = -1;
    m_bof = m_eof = m_view.empty();
    m_events.afterDelete.run(*this);
    // The cursor stays at the same position; deleting position 4 of 5 rows moves it to position 3,
    // the new last row.
    moveTo(std::min(position, m_view.size() - 1), true);
}

// ---- Writing

void RowSource::undoAssignedKeys(const std::vector<int> &rows)
{
    Field *autoKey = m_target.autoNumberColumn().isEmpty() ? nullptr : m_fields.find(m_target.autoNumberColumn());
    if (!autoKey || autoKey->column() < 0 || rows.empty())
        return;
    for (int row : rows)
        m_store.setValue(autoKey->column(), row, QVariant());
    ++m_version;
    notify([](RowSourceLink *link) { link->aboutToReset(); });
    notify([](RowSourceLink *link) { link->reset(); });
}

// Registers with the connection's current transaction, if any, a callback that undoes the posted
// row when the transaction rolls back. The callback does nothing once the row source is destroyed
// or its rows read again, since the store row would then name another record.
void RowSource::undoOnRollback(ChangeLog::Kind kind, int storeRow, std::vector<QVariant> original, bool keepInput)
{
    Transaction *transaction = Transaction::current(database());
    if (!transaction)
        return;
    const QPointer<RowSource> self(this);
    const quint64 reading = m_reading;
    transaction->onRollback([self, reading, kind, storeRow, original = std::move(original), keepInput] {
        if (!self || self->m_reading != reading)
            return;
        // Still on the posted row and nothing pending: back to the edit it came from.
        if (keepInput && self->m_state == RowSourceState::Browse && self->currentStoreRow() == storeRow
            && self->m_view.isAlive(storeRow)) {
            if (kind == ChangeLog::Kind::Insert)
                self->undoAssignedKeys({storeRow});
            self->m_editSnapshot = kind == ChangeLog::Kind::Insert ? std::vector<QVariant>() : original;
            ++self->m_version;
            self->setState(kind == ChangeLog::Kind::Insert ? RowSourceState::Insert : RowSourceState::Edit);
            return;
        }
        self->undoPostedRow(kind, storeRow, original);
    });
}

// Undoes a posted row outside the transaction: a pending edit is cancelled, an insert is marked
// dead, an update or delete restores the original values and brings the row back, and the view is
// rebuilt.
void RowSource::undoPostedRow(ChangeLog::Kind kind, int storeRow, const std::vector<QVariant> &original)
{
    if (m_state == RowSourceState::Edit || m_state == RowSourceState::Insert)
        cancel();
    if (kind == ChangeLog::Kind::Insert) {
        m_view.setAlive(storeRow, false);
    } else {
        m_store.restore(storeRow, original);
        m_view.setAlive(storeRow, true);
    }
    resetAfterUndo();
}

// Writes the logged batch changes in one transaction, in the order logged. The log is cleared only
// when the transaction commits, and auto-number keys assigned are cleared again if it rolls back,
// both only while the same rows are held. A source that does not write to the book just drops its
// log.
void RowSource::applyUpdates()
{
    checkActive();
    checkBrowseMode();
    readAll();
    if (m_log.isEmpty())
        return;
    if (!writesToBook()) {
        m_log.clear();
        return;
    }
    Transaction transaction(database());
    std::vector<int> assigned;
    RowWriter writer(*this);
    try {
        for (const ChangeLog::Entry &entry : m_log.entries()) {
            switch (entry.kind) {
            case ChangeLog::Kind::Insert:
                writer.insert(entry.row, &assigned);
                break;
            case ChangeLog::Kind::Update:
                writer.update(entry.row, entry.original);
                break;
            case ChangeLog::Kind::Delete:
                writer.remove(entry.original);
                break;
            }
        }
    } catch (...) {
        // Keys assigned by inserts before the failure are cleared, since the rows they were
        // written to will not be kept.
        undoAssignedKeys(assigned);
        throw; // the transaction rolls back as it goes
    }
    const QPointer<RowSource> self(this);
    const quint64 reading = m_reading;
    transaction.onCommit([self, reading] {
        if (self && self->m_reading == reading)
            self->m_log.clear();
    });
    transaction.onRollback([self, reading, assigned] {
        if (self && self->m_reading == reading)
            self->undoAssignedKeys(assigned);
    });
    transaction.commit();
}

// Undoes every logged batch change and rebuilds the view; a pending edit or insert is cancelled
// first.
void RowSource::cancelUpdates()
{
    checkActive();
    if (m_state == RowSourceState::Edit || m_state == RowSourceState::Insert)
        cancel();
    if (m_log.isEmpty())
        return;
    const auto &entries = m_log.entries();
    // Entries are undone newest first, so a row updated twice ends with the original of its first
    // update: the later entry restores the middle values, the earlier one the values before either
    // edit.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->kind == ChangeLog::Kind::Insert) {
            m_view.setAlive(it->row, false);
        } else {
            m_store.restore(it->row, it->original);
            m_view.setAlive(it->row, true);
        }
    }
    m_log.clear();
    resetAfterUndo();
}

// Rebuilds the view after rows came back or went, keeping the cursor on its store row where it is
// still shown and telling links of a full reset.
void RowSource::resetAfterUndo()
{
    ++m_version;
    const int before = currentStoreRow();
    notify([](RowSourceLink *link) { link->aboutToReset(); });
    rebuildView(true);
    m_bof = m_eof = m_view.empty();
    notify([](RowSourceLink *link) { link->reset(); });
    notify([this](RowSourceLink *link) { link->currentChanged(m_current); });
    if (currentStoreRow() != before && m_current >= 0)
        m_events.afterScroll.run(*this);
}
