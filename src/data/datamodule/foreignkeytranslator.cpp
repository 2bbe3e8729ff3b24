#include "datamodule/foreignkeytranslator.h"

#include "rowsource/fieldvalue.h"
#include "rowsource/rowsource.h"
#include "book/sqlexec.h"
#include "book/sqltext.h"

using namespace Qt::StringLiterals;

namespace {

bool isForeignKeyRefusal(const QString &message)
{
    // Only this generic engine text is recognised; any other message makes translate() return
    // empty, so the engine's wording stays.
    return message.contains(u"FOREIGN KEY constraint failed"_s, Qt::CaseInsensitive);
}

// The value of `name` in `keys`, matched without regard to case.
QVariant keyValue(const QVariantMap &keys, const QString &name, bool *found)
{
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            *found = true;
            return it.value();
        }
    }
    *found = false;
    return {};
}

// True when the row being posted carries another key than the one it was read with.
bool keyChanged(const WriteFailure &failure)
{
    const RowSource &source = failure.source;
    // Only a row in edit can carry a changed key; an insert or delete always counts as unchanged
    // here.
    if (source.state() != RowSourceState::Edit)
        return false;
    for (auto it = failure.keyValues.cbegin(); it != failure.keyValues.cend(); ++it) {
        // Each key column is compared with the current value of the field of that name; a key
        // column with no such field is skipped and cannot make the key count as changed.
        const Field *field = source.findField(it.key());
        if (field && source.value(*field) != it.value())
            return true;
    }
    return false;
}

} // namespace

ForeignKeyTranslator::ForeignKeyTranslator(const QSqlDatabase &db)
    : m_db(db)
{
}

QString ForeignKeyTranslator::translate(const WriteFailure &failure)
{
    if (!isForeignKeyRefusal(failure.engineMessage))
        return {};
    // An insert, or a change that keeps the key, is refused for a reference of
    // its own: a key that points at a row that is not there (any more).
    if (failure.operation == WriteOperation::Insert
        || (failure.operation == WriteOperation::Update && !keyChanged(failure))) {
        const QString parent = missingParent(failure);
        // No broken reference was found for the row, so the engine's message stays.
        if (parent.isEmpty())
            return {};
        // The missing parent is named by its title, or by its table name when USysTables gives
        // none (orName true).
        return u"在 %1 中找不到该记录引用的记录（可能已被其他用户删除），不能保存该记录。请重新选择后再保存。"_s.arg(
            titleOf(parent, true));
    }
    // What remains is a delete, or an update that changes the key: the row's old key values are
    // sought in the tables that reference this one.
    const QString child = referencingTable(failure.source.updateTable(), failure.keyValues, failure.operation);
    if (child.isEmpty())
        return {};
    const QString title = titleOf(child, false);
    // Unlike the missing-parent case, a referencing table without a title leaves the engine's
    // message in place.
    if (title.isEmpty())
        return {};
    return u"由于在 %1 中包含了相关记录，不能删除该记录。"_s.arg(title);
}

QString ForeignKeyTranslator::titleOf(const QString &table, bool orName)
{
    const QString title =
        selectValue(m_db, u"SELECT Description FROM USysTables WHERE Name = ? COLLATE NOCASE"_s, {table}).toString();
    return title.isEmpty() && orName ? table : title;
}

QString ForeignKeyTranslator::missingParent(const WriteFailure &failure)
{
    // A negative storeRow gives no stored values to read, so no reference can be checked.
    if (failure.storeRow < 0)
        return {};
    loadReferences();
    const RowSource &source = failure.source;
    // A row source over a view is checked against the references of the view's underlying table.
    const QString child = baseTable(source.updateTable());
    for (const Reference &reference : std::as_const(m_references)) {
        if (reference.child.compare(child, Qt::CaseInsensitive) != 0)
            continue;
        QVariantList values;
        QStringList conditions;
        bool complete = true;
        for (int i = 0; i < reference.childColumns.size() && complete; ++i) {
            const Field *field = source.findField(reference.childColumns[i]);
            const QVariant value = field ? source.storeValue(failure.storeRow, *field) : QVariant();
            // A reference with an empty column points nowhere and is not checked.
            complete = value.isValid() && !value.isNull();
            conditions << SqlText::quoteIdentifier(reference.parentColumns.value(i)) + u" = ?"_s;
            values << FieldValue::toSql(value);
        }
        if (!complete)
            continue;
        const QString probe = u"SELECT 1 FROM %1 WHERE %2 LIMIT 1"_s.arg(SqlText::quoteIdentifier(reference.parent),
                                                                        conditions.join(u" AND "_s));
        // An invalid result means no parent row matches every column, so this reference is the
        // broken one. Example: a child row with AreaID 7 and no parent row holding 7 returns that
        // parent table.
        if (!selectValue(m_db, probe, values).isValid())
            return reference.parent;
    }
    return {};
}

QString ForeignKeyTranslator::referencingTable(const QString &table, const QVariantMap &keys,
                                              WriteOperation operation)
{
    loadReferences();
    const QString parent = baseTable(table);
    for (const Reference &reference : std::as_const(m_references)) {
        if (reference.parent.compare(parent, Qt::CaseInsensitive) != 0)
            continue;
        // A reference whose action for this kind of write does not block it could not have caused
        // the refusal, so it is not probed.
        if (!(operation == WriteOperation::Delete ? reference.blocksDelete : reference.blocksUpdate))
            continue;
        QVariantList values;
        QStringList conditions;
        bool complete = true;
        for (int i = 0; i < reference.parentColumns.size() && complete; ++i) {
            // keyValue() clears complete when the keys lack one of the parent columns, which skips
            // the reference.
            const QVariant value = keyValue(keys, reference.parentColumns[i], &complete);
            conditions << SqlText::quoteIdentifier(reference.childColumns.value(i)) + u" = ?"_s;
            values << FieldValue::toSql(value);
        }
        if (!complete)
            continue;
        const QString probe = u"SELECT 1 FROM %1 WHERE %2 LIMIT 1"_s.arg(SqlText::quoteIdentifier(reference.child),
                                                                        conditions.join(u" AND "_s));
        if (selectValue(m_db, probe, values).isValid())
            return reference.child;
    }
    return {};
}

void ForeignKeyTranslator::loadReferences()
{
    // The references are read once per translator and reused by every later call.
    if (m_loaded)
        return;
    const QStringList tables = [this] {
        QStringList names;
        // Tables are read in name order, which fixes the order in which references are tried and
        // so which table a search reports.
        QSqlQuery query = execSql(m_db, u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"_s);
        while (query.next())
            names << query.value(0).toString();
        return names;
    }();
    for (const QString &child : tables) {
        QSqlQuery query = execSql(
            m_db, u"SELECT id, \"table\", \"from\", \"to\", on_update, on_delete FROM pragma_foreign_key_list(?) "
                  "ORDER BY id, seq"_s,
            {child});
        int lastId = -1;
        while (query.next()) {
            const int id = query.value(0).toInt();
            if (id != lastId) {
                const auto blocks = [](const QVariant &action) {
                    const QString a = action.toString().toUpper();
                    // NO ACTION and RESTRICT refuse the write; any other action changes the child
                    // rows instead.
                    return a == u"NO ACTION"_s || a == u"RESTRICT"_s;
                };
                // In Reference's field order: child, childColumns, parent, parentColumns, then
                // on_delete (column 5) for blocksDelete and on_update (column 4) for blocksUpdate.
                m_references.append({child, {}, query.value(1).toString(), {}, blocks(query.value(5)),
                                     blocks(query.value(4))});
                lastId = id;
            }
            m_references.last().childColumns << query.value(2).toString();
            m_references.last().parentColumns << query.value(3).toString();
        }
    }
    m_loaded = true;
}

QString ForeignKeyTranslator::baseTable(const QString &name)
{
    const QString sql =
        selectValue(m_db, u"SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ? COLLATE NOCASE"_s, {name})
            .toString();
    // A name that is not a view comes back unchanged; for a view, the first table after FROM in
    // its SQL stands for it.
    return sql.isEmpty() ? name : SqlText::firstTableAfterFrom(sql);
}
