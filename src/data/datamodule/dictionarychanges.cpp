/*
 * Edits the book's dictionary tables through one row source per table, made by dictionary() on
 * first use and kept for reuse. The row sources run in batch mode, so add, edit, remove and move
 * work on the current row and only post in memory; apply() writes everything in one transaction.
 * Dictionaries with foreign keys are written before the others. Before a delete, the delete is
 * tried on the book inside a transaction that is always rolled back, so a refusal is shown at once
 * rather than at the final write.
 */
#include "datamodule/dictionarychanges.h"

#include "book/errors.h"
#include "book/guid.h"
#include "book/sqlexec.h"
#include "book/sqltext.h"
#include "book/transaction.h"
#include "datamodule/foreignkeytranslator.h"
#include "rowsource/rowsource.h"

using namespace Qt::StringLiterals;

namespace {

const QString expenseItemsTable = u"SExpenses"_s;
const QString expenseTypesTable = u"SExpenseTypes"_s;
// The column that fixes the order in which entries are shown.
const QString indexField = u"Index"_s;

bool sameTable(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Expense types the reports count visits (1) and promotions (2) by.
bool isFixedExpenseType(const QVariant &key)
{
    // A key that is not a number is never fixed.
    bool ok = false;
    const qlonglong id = key.toLongLong(&ok);
    return ok && (id == 1 || id == 2);
}

} // namespace

DictionaryChanges::DictionaryChanges(const QSqlDatabase &db, std::function<QString(const QString &)> makeSpell)
    : m_db(db)
    , m_makeSpell(std::move(makeSpell))
    , m_references(std::make_unique<ForeignKeyTranslator>(db))
{
}

DictionaryChanges::~DictionaryChanges() = default;

bool DictionaryChanges::isExpenseItems(const QString &table)
{
    return sameTable(table, expenseItemsTable);
}

bool DictionaryChanges::isOrdered(const RowSource &entries)
{
    // Only a real data column counts, so a dictionary without a stored Index keeps no order and
    // move does nothing.
    const Field *index = entries.findField(indexField);
    return index && index->kind() == FieldKind::Data;
}

RowSource &DictionaryChanges::contents(const QString &table)
{
    return *dictionary(table).entries;
}

RowSource &DictionaryChanges::expenseTypes()
{
    return contents(expenseTypesTable);
}

DictionaryChanges::Dictionary &DictionaryChanges::dictionary(const QString &table)
{
    // The cache lookup ignores case, so 'sexpenses' and 'SExpenses' share one row source.
    for (Dictionary &known : m_dictionaries)
        if (sameTable(known.table, table))
            return known;

    // The categories first: the expense items show theirs through a lookup.
    RowSource *categories = isExpenseItems(table) ? &expenseTypes() : nullptr;

    auto entries = std::make_unique<RowSource>(u"adsDictionaryQuery"_s);
    entries->setDatabase(m_db);
    // In batch mode posts stay pending in the row source until applyUpdates, which apply() and
    // deleteRefusal() call.
    entries->setBatchMode(true);
    // Write failures, such as a row still referenced by another table, are turned into messages by
    // the shared ForeignKeyTranslator.
    entries->setErrorTranslator([this](const WriteFailure &failure) { return m_references->translate(failure); });
    entries->setSql(u"SELECT * FROM "_s + SqlText::quoteIdentifier(table));
    if (categories) {
        // Description is declared next to the lookup, which shows the category's Description
        // through ExpenseTypeID.
        entries->addField(u"Description"_s, FieldType::Unknown);
        entries->addLookupField(u"TypeDescription"_s, u"ExpenseTypeID"_s, categories, u"ExpenseTypeID"_s,
                                u"Description"_s)
            .setDisplayLabel(u"分类"_s);
    }
    // Fields exist only once the row source is open, so visibility and labels are set after this.
    entries->open();
    // The grid shows the wording only: the entry's and, for expense items, its category's.
    for (const auto &field : entries->fields())
        field->setVisible(field->name().contains(u"Description"_s, Qt::CaseInsensitive));
    if (Field *description = entries->findField(u"Description"_s))
        description->setDisplayLabel(u"内容"_s);
    // Ordered dictionaries are shown by Index, which add, move and renumber keep in step with row
    // positions.
    if (isOrdered(*entries))
        entries->setSort(indexField);

    Dictionary added;
    added.table = table;
    added.entries = std::move(entries);
    // Any foreign key on the table marks it as one to write first in apply() and in the delete
    // probe.
    added.referencesOthers =
        selectValue(m_db, u"SELECT count(*) FROM pragma_foreign_key_list(?)"_s, {table}).toInt() > 0;
    m_dictionaries.push_back(std::move(added));
    return m_dictionaries.back();
}

DictionaryChanges::Dictionary *DictionaryChanges::find(const RowSource &entries)
{
    for (Dictionary &known : m_dictionaries)
        if (known.entries.get() == &entries)
            return &known;
    return nullptr;
}

namespace {

// The description as stored: trimmed, and refused when the column cannot hold it.
QString checkedDescription(const RowSource &entries, const QString &description)
{
    const QString text = description.trimmed();
    // A size of 0 or less means no known width, and any length passes.
    const int size = entries.field(u"Description"_s).size();
    if (size > 0 && text.size() > size)
        throw ZavoraError(u"内容最多 %1 个字，请缩短后再保存。"_s.arg(size));
    return text;
}

} // namespace

void DictionaryChanges::setDescription(RowSource &entries, const QString &description, const QVariant &expenseType)
{
    entries.setValue(u"Description"_s, description);
    // Spell is filled only when it is a stored column. Without a spell function it is empty, and
    // it is cut to the column's width.
    if (Field *spell = entries.findField(u"Spell"_s); spell && spell->kind() == FieldKind::Data) {
        QString code = m_makeSpell ? m_makeSpell(description) : QString();
        if (spell->size() > 0)
            code.truncate(spell->size());
        entries.setValue(*spell, code);
    }
    // Only expense items carry a category. For other dictionaries expenseType is ignored.
    if (Dictionary *known = find(entries); known && isExpenseItems(known->table))
        entries.setValue(u"ExpenseTypeID"_s, expenseType);
}

void DictionaryChanges::add(RowSource &entries, const QString &description, const QVariant &expenseType)
{
    const QString text = checkedDescription(entries, description);
    const bool ordered = isOrdered(entries);
    // Index of the new entry: the position of the last entry (1-based), so
    // that entries numbered 0…n−1 are followed by n; -1 in an empty
    // dictionary. Should that not be past every Index (gaps after
    // renumbering elsewhere), the next above the highest, so that the new
    // entry still comes last.
    qlonglong index = entries.isEmpty() ? -1 : entries.recordCount();
    // Example: Index values 0, 1, 5 with three rows start at 3; 5 ≥ 3 raises it to 6, so the new
    // entry still sorts last.
    if (ordered) {
        const Field &indexOf = entries.field(indexField);
        for (int row = 0; row < entries.recordCount(); ++row) {
            const QVariant value = entries.valueAt(row, indexOf);
            if (value.isValid() && value.toLongLong() >= index)
                index = value.toLongLong() + 1;
        }
    }
    // From here any failure cancels the appended row, so no half-filled record stays pending.
    entries.append();
    try {
        const QStringList keys = entries.keyFields();
        // A single GUID key gets a fresh value here. Other keys are left for the engine or the
        // column default.
        if (keys.size() == 1 && entries.field(keys.first()).type() == FieldType::Guid)
            entries.setValue(keys.first(), Guid::create().toString());
        setDescription(entries, text, expenseType);
        if (ordered)
            entries.setValue(indexField, index);
        entries.post();
    } catch (...) {
        entries.cancel();
        throw;
    }
    // Re-sorting puts the new entry at its Index position.
    if (ordered)
        resort(entries);
}

void DictionaryChanges::edit(RowSource &entries, const QString &description, const QVariant &expenseType)
{
    if (entries.isEmpty())
        return;
    const QString text = checkedDescription(entries, description);
    // Edit, post and cancel on failure keep the current row from being left in edit mode.
    entries.edit();
    try {
        setDescription(entries, text, expenseType);
        entries.post();
    } catch (...) {
        entries.cancel();
        throw;
    }
}

void DictionaryChanges::remove(RowSource &entries)
{
    if (entries.isEmpty())
        return;
    Dictionary *known = find(entries);
    Q_ASSERT(known);
    // The fixed expense types are refused before any probe, whatever their references.
    if (sameTable(known->table, expenseTypesTable) && isFixedExpenseType(entries.value(u"ExpenseTypeID"_s)))
        throw ZavoraError(u"“%1”是活动和推广所用的开支类别，报表按它统计，不能删除。"_s.arg(
            entries.value(u"Description"_s).toString()));
    const QString refusal = deleteRefusal(*known);
    if (!refusal.isEmpty())
        throw ZavoraError(refusal);
    entries.deleteRecord();
    // Renumbering closes the gap the deleted entry left in Index.
    if (isOrdered(entries) && !entries.isEmpty())
        renumber(entries);
}

void DictionaryChanges::move(RowSource &entries, int delta)
{
    if (!isOrdered(entries) || entries.isEmpty())
        return;
    const int row = entries.currentRow();
    const int other = row + delta;
    // delta is the step in rows, e.g. −1 moves the entry up. A move past either end is ignored.
    if (row < 0 || other < 0 || other >= entries.recordCount())
        return;
    const Field &index = entries.field(indexField);
    QVariant mine = entries.valueAt(row, index);
    QVariant theirs = entries.valueAt(other, index);
    // Two entries without an order between them (equal or empty Index) would
    // swap nothing: number all in the order shown first.
    if (!mine.isValid() || !theirs.isValid() || mine == theirs) {
        renumber(entries);
        // After renumber each row's Index equals its position, so the row numbers are the values
        // to swap.
        mine = row;
        theirs = other;
    }
    // The bookmark brings the cursor back to the moved entry after the neighbour is edited.
    const Bookmark moved = entries.bookmark();
    entries.setCurrentRow(other);
    entries.edit();
    // The swap: with Index 2 at row 2 and delta −1, row 1 takes 2 and row 2 takes 1, and resort
    // then shows the moved entry first.
    entries.setValue(indexField, mine);
    entries.post();
    entries.gotoBookmark(moved);
    entries.edit();
    entries.setValue(indexField, theirs);
    entries.post();
    resort(entries);
}

void DictionaryChanges::renumber(RowSource &entries)
{
    const Field &index = entries.field(indexField);
    // Index is set to the row position: 0, 1, 3 becomes 0, 1, 2. Rows already right are skipped,
    // so they add no pending update.
    const Bookmark current = entries.bookmark();
    for (int row = 0; row < entries.recordCount(); ++row) {
        const QVariant value = entries.valueAt(row, index);
        if (value.isValid() && value.toLongLong() == row)
            continue;
        entries.setCurrentRow(row);
        entries.edit();
        entries.setValue(indexField, row);
        entries.post();
    }
    entries.gotoBookmark(current);
}

void DictionaryChanges::resort(RowSource &entries)
{
    // Setting the same sort again re-sorts the rows after their Index values change.
    entries.setSort(entries.sort());
}

bool DictionaryChanges::hasPendingChanges() const
{
    for (const Dictionary &known : m_dictionaries)
        if (known.entries->hasPendingUpdates())
            return true;
    return false;
}

QString DictionaryChanges::deleteRefusal(Dictionary &dictionary)
{
    RowSource &entries = *dictionary.entries;
    QVariantMap keyValues;
    QVariantList values;
    QStringList conditions;
    for (const QString &key : entries.keyFields()) {
        const QVariant value = entries.value(key);
        // A key that has no value yet means an appended entry that has not been written, so there
        // is nothing in the book to refuse.
        if (!value.isValid())
            return {}; // not in the book yet
        keyValues.insert(key, value);
        values << value;
        conditions << SqlText::quoteIdentifier(key) + u" = ?"_s;
    }
    // With no key columns there is no row to find, so no probe is made.
    if (conditions.isEmpty())
        return {};

    // The delete is tried on the book as it would be after 确定 (the other
    // pending changes written first) and always undone: the write lock is
    // held only for this moment.
    QString refusal;
    // The probe takes the write lock, writes the pending changes in the same order as apply(),
    // tries the delete, and then rolls everything back.
    Transaction probe(m_db);
    for (bool referencing : {true, false})
        for (Dictionary &known : m_dictionaries)
            if (known.referencesOthers == referencing && known.entries->hasPendingUpdates()) {
                try {
                    known.entries->applyUpdates();
                } catch (const std::exception &) {
                    // Fails again at 确定, where it is shown; the probe goes on without it.
                }
            }
    try {
        execSql(m_db,
                u"DELETE FROM "_s + SqlText::quoteIdentifier(dictionary.table) + u" WHERE "_s
                    + conditions.join(u" AND "_s),
                values);
    } catch (const DatabaseError &error) {
        // If the translator has no message for the failure, the engine's own message is used.
        refusal = m_references->translate(WriteFailure{entries, WriteOperation::Delete, keyValues, error.reason()});
        if (refusal.isEmpty())
            refusal = error.message();
    }
    probe.rollback();
    return refusal;
}

void DictionaryChanges::apply()
{
    // With nothing pending, no transaction is begun and the write lock is never taken.
    if (!hasPendingChanges())
        return;
    // If any applyUpdates throws, the transaction's destructor rolls back every dictionary's
    // writes together.
    Transaction transaction(m_db);
    // Entries that point at other dictionaries first, so that an expense item
    // moved away from a category is written before the category is deleted.
    for (bool referencing : {true, false})
        for (Dictionary &known : m_dictionaries)
            if (known.referencesOthers == referencing && known.entries->hasPendingUpdates())
                known.entries->applyUpdates();
    transaction.commit();
}
