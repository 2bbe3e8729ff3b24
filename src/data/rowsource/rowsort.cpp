#include "rowsource/rowsort.h"

#include "book/errors.h"
#include "rowsource/field.h"
#include "rowsource/rowsource.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>
#include <utility>

namespace {

constexpr qint64 NullRank = std::numeric_limits<qint64>::min();

// A double as an integer of the same order.
qint64 orderedBits(double value)
{
    const qint64 bits = std::bit_cast<qint64>(value);
    return bits ^ ((bits >> 63) & std::numeric_limits<qint64>::max());
}

// Ranks texts in Chinese collation: equal texts share a rank; each distinct
// text is collated once. `textOf(row, &text)` gives false for a null.
template<typename TextOf>
void rankTexts(const std::vector<int> &rows, std::vector<qint64> &ranks, TextOf textOf)
{
    QHash<QString, int> distinct;
    std::vector<QString> texts;
    std::vector<int> textOfRow(rows.size(), -1);
    QString text;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!textOf(rows[i], &text))
            continue;
        const auto found = distinct.constFind(text);
        if (found != distinct.cend()) {
            textOfRow[i] = *found;
        } else {
            textOfRow[i] = int(texts.size());
            distinct.insert(text, int(texts.size()));
            texts.push_back(text);
        }
    }
    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (const QString &t : texts)
        keys.push_back(collator.sortKey(t));
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = keys[a].compare(keys[b]);
        return c != 0 ? c < 0 : texts[a] < texts[b];
    });
    std::vector<qint64> rankOfText(texts.size());
    for (size_t i = 0; i < order.size(); ++i)
        rankOfText[order[i]] = qint64(i);
    for (size_t i = 0; i < rows.size(); ++i)
        ranks[rows[i]] = textOfRow[i] < 0 ? NullRank : rankOfText[textOfRow[i]];
}

// Ranks `rows` by `less` (a strict order on row indexes 0..n-1 of `rows`):
// rows that tie share a rank; rows `isNull` says are null rank first.
template<typename Less, typename IsNull>
void rankByOrder(const std::vector<int> &rows, std::vector<qint64> &ranks, Less less, IsNull isNull)
{
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), less);
    qint64 rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && less(order[i - 1], order[i]))
            ++rank;
        ranks[rows[order[i]]] = isNull(order[i]) ? NullRank : rank;
    }
}

// Ranks computed values by QVariant's order (text by collation).
void rankValues(const RowSource &source, const Field &field, const std::vector<int> &rows,
                std::vector<qint64> &ranks)
{
    if (isTextType(field.type())) {
        rankTexts(rows, ranks, [&](int row, QString *text) {
            const QVariant value = source.storeValue(row, field);
            if (!value.isValid())
                return false;
            *text = value.toString();
            return true;
        });
        return;
    }
    std::vector<QVariant> values(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        values[i] = source.storeValue(rows[i], field);
    rankByOrder(
        rows, ranks,
        [&](int a, int b) {
            if (values[a].isValid() != values[b].isValid())
                return !values[a].isValid();
            return QVariant::compare(values[a], values[b]) == QPartialOrdering::Less;
        },
        [&](int i) { return !values[i].isValid(); });
}

// Sorts `rows` by `ranks[row]`, keeping tied rows in their order: a least
// significant digit radix sort on the rank's bits, 16 at a time, skipping the
// digits in which all ranks agree (a lookup's ranks or a column of dates vary
// in a few low digits only). Linear in the rows, where a comparison sort of
// ten million rows takes seconds.
void sortByRank(std::vector<int> &rows, const std::vector<qint64> &ranks)
{
    const std::size_t n = rows.size();
    // Signed ranks in unsigned order: flip the sign bit.
    std::vector<quint64> keys(n);
    for (std::size_t i = 0; i < n; ++i)
        keys[i] = quint64(ranks[rows[i]]) ^ (quint64(1) << 63);
    // The bits in which every key agrees with the first.
    quint64 same = ~quint64(0);
    for (std::size_t i = 1; i < n; ++i)
        same &= ~(keys[i] ^ keys[0]);
    std::vector<int> otherRows(n);
    std::vector<quint64> otherKeys(n);
    std::vector<std::size_t> counts(std::size_t(1) << 16);
    for (int shift = 0; shift < 64; shift += 16) {
        if (((same >> shift) & 0xffff) == 0xffff)
            continue; // every rank has the same digit here
        std::fill(counts.begin(), counts.end(), 0);
        for (quint64 k : keys)
            ++counts[(k >> shift) & 0xffff];
        std::size_t start = 0;
        for (std::size_t &c : counts)
            start += std::exchange(c, start);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t to = counts[(keys[i] >> shift) & 0xffff]++;
            otherRows[to] = rows[i];
            otherKeys[to] = keys[i];
        }
        rows.swap(otherRows);
        keys.swap(otherKeys);
    }
}

} // namespace

std::vector<RowSort::Term> RowSort::parse(const RowSource &source, const QString &sort)
{
    std::vector<Term> terms;
    const QStringList parts = sort.split(u',', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QStringList words = part.simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        bool descending = false;
        if (words.size() > 1) {
            const QString direction = words.takeLast();
            if (direction.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
                descending = true;
            else if (direction.compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0)
                throw ZavoraError(QStringLiteral("%1: cannot sort by '%2'").arg(source.name(), part.trimmed()));
        }
        terms.push_back({&source.field(words.join(u' ')), descending});
    }
    return terms;
}

std::vector<qint64> RowSort::ranks(const RowSource &source, const Field &field, const std::vector<int> &rows)
{
    std::vector<qint64> ranks(source.m_store.rowCount(), NullRank);
    const ColumnStore &store = source.m_store;
    const int column = field.column();
    if (field.kind() == FieldKind::Lookup) {
        // The rank of the shown text: rank the lookup list's rows once, then
        // give each row the rank of the list row its key finds.
        const RowSource *list = field.lookupSource();
        if (!list || !list->isOpen())
            return ranks;
        list->readAll();
        const Field &result = list->field(field.lookupResultField());
        const std::vector<qint64> listRanks = RowSort::ranks(*list, result, list->m_view.aliveRows());
        const RowSource::LookupLink *link = source.lookupLink(field);
        if (!link)
            return ranks;
        const auto rankOf = [&](int row) {
            const int found = source.listRowOf(*link, row);
            return found >= 0 ? listRanks[found] : NullRank;
        };
        const int key = link->cellKeyColumn;
        if (key >= 0 && store.hasCodes(key)) {
            // A key held by dictionary is found in the list once per distinct key.
            constexpr qint64 Unknown = NullRank + 1;
            std::vector<qint64> rankOfCode(store.codeCount(key), Unknown);
            for (int row : rows) {
                if (store.isNull(key, row))
                    continue;
                qint64 &known = rankOfCode[store.codeAt(key, row)];
                if (known == Unknown)
                    known = rankOf(row);
                ranks[row] = known;
            }
            return ranks;
        }
        for (int row : rows)
            ranks[row] = rankOf(row);
        return ranks;
    }
    if (field.kind() != FieldKind::Data || column < 0) {
        rankValues(source, field, rows, ranks);
        return ranks;
    }
    switch (storageKind(store.type(column))) {
    case StorageKind::Int64:
        for (int row : rows)
            ranks[row] = store.isNull(column, row) ? NullRank : store.int64At(column, row);
        break;
    case StorageKind::Double:
        for (int row : rows)
            ranks[row] = store.isNull(column, row) ? NullRank : orderedBits(store.doubleAt(column, row));
        break;
    case StorageKind::Text:
        rankTexts(rows, ranks, [&](int row, QString *text) {
            if (store.isNull(column, row))
                return false;
            *text = store.textAt(column, row).toString();
            return true;
        });
        break;
    default:
        rankByOrder(
            rows, ranks, [&](int a, int b) { return store.compare(column, rows[a], rows[b]) < 0; },
            [&](int i) { return store.isNull(column, rows[i]); });
        break;
    }
    return ranks;
}

void RowSort::sort(const RowSource &source, std::vector<int> &rows, const std::vector<Term> &terms)
{
    if (terms.empty() || rows.size() < 2)
        return;
    std::vector<std::vector<qint64>> keys;
    keys.reserve(terms.size());
    for (const Term &term : terms) {
        std::vector<qint64> ranks = RowSort::ranks(source, *term.field, rows);
        if (term.descending)
            for (int row : rows)
                ranks[row] = ~ranks[row]; // reverses the order, nulls included
        keys.push_back(std::move(ranks));
    }
    if (keys.size() == 1) {
        sortByRank(rows, keys[0]);
        return;
    }
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        for (const auto &k : keys)
            if (k[a] != k[b])
                return k[a] < k[b];
        return false;
    });
}
