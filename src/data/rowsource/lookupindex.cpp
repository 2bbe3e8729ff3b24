/*
 * Builds and probes a key-to-row index over a row source. A single data key with an open column of
 * integer, text or UUID storage is hashed by CellIndex straight from the column store. Any other
 * key is joined into text from keyText() parts and kept in a QHash. find() converts probe values
 * with fromInput(), so equal values given in another form still match.
 */
#include "rowsource/lookupindex.h"

#include "book/errors.h"
#include "rowsource/columnstore.h"
#include "rowsource/fieldvalue.h"
#include "rowsource/rowsource.h"

namespace {

QString joinedKey(const QStringList &parts)
{
    // U+001F, the ASCII unit separator, keeps "A"+"BC" apart from "AB"+"C" as long as neither part
    // contains it.
    return parts.join(QChar(0x1f));
}

} // namespace

void LookupIndex::build(const RowSource &source, const QString &keyFieldNames, const std::vector<int> &rows,
                        quint64 version)
{
    m_version = version;
    // Throws ZavoraError when a key name is unknown. Everything is cleared below only after that
    // check, including the cached result fields.
    m_keys = source.fields().fieldsByNames(keyFieldNames);
    m_cells.clear();
    m_rows.clear();
    m_results.clear();
    const Field *single = m_keys.size() == 1 ? m_keys.first() : nullptr;
    const StorageKind kind = single ? storageKind(single->type()) : StorageKind::Variant;
    // Lookup or calculated keys, closed columns and double, bytes or variant storage all take the
    // text path instead.
    if (single && single->kind() == FieldKind::Data && single->column() >= 0
        && (kind == StorageKind::Int64 || kind == StorageKind::Text || kind == StorageKind::Uuid)) {
        m_cells.build(source.columnStore(), single->column(), rows);
        return;
    }
    m_rows.reserve(int(rows.size()));
    // Backwards, so that the first of repeated keys is the one kept.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        QStringList parts;
        for (const Field *key : std::as_const(m_keys))
            parts.append(FieldValue::keyText(source.storeValue(*it, *key)));
        // QHash::insert replaces an existing key. Walking backwards means the earliest row is
        // inserted last and so is the one kept.
        m_rows.insert(joinedKey(parts), *it);
    }
}

int LookupIndex::find(const QVariantList &values) const
{
    // A count mismatch, such as two values for one key, matches nothing.
    if (m_keys.size() != values.size())
        return -1;
    try {
        if (m_cells.isBuilt()) {
            // The value goes into a one-row store of the key's type, to be hashed as a stored cell.
            const Field *key = m_keys.first();
            ColumnStore probe;
            probe.appendRow();
            probe.setValue(probe.addColumn(key->type()), 0, FieldValue::fromInput(key->type(), values.first(), key->name()));
            return m_cells.find(probe, 0, 0);
        }
        QStringList parts;
        for (int i = 0; i < m_keys.size(); ++i)
            parts.append(FieldValue::keyText(FieldValue::fromInput(m_keys[i]->type(), values[i], m_keys[i]->name())));
        // A key missing from the hash gives -1.
        return m_rows.value(joinedKey(parts), -1);
    } catch (const ZavoraError &) {
        return -1; // a value the key cannot hold matches no row
    }
}

const Field &LookupIndex::result(const RowSource &source, const QString &name)
{
    // The cache compares the name exactly. "Name" and "name" resolve to the same field but are
    // cached twice.
    for (const auto &[given, field] : m_results)
        if (given == name)
            return *field;
    // Throws when there is no such field, and nothing is cached then.
    const Field &field = source.field(name);
    m_results.emplace_back(name, &field);
    return field;
}
