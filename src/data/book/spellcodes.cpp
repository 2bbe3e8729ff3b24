/*
 * Builds the Spell text of a row's name and rewrites the Spell columns of a book. makeSpell checks
 * each character against GBK and then maps it to a one-letter initial, loaded once from SPinyin.
 * spellWidth reads the limit a table's CHECK constraint puts on Spell and caches it. rebuildSpells
 * walks the tables listed in USysTables inside one transaction, reading each table whole and then
 * updating it row by row. reset drops the loaded table and the cached widths, so the next call
 * reads them again.
 */
#include "book/spellcodes.h"

#include "book/errors.h"
#include "book/transaction.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringView>

#include <vector>

namespace {

const QChar gbkReplacement = QLatin1Char('?');

// A name the program owns, quoted for SQL text.
QString quoted(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\""))
        + QLatin1Char('"');
}

DatabaseError queryError(const QSqlQuery &query)
{
    return DatabaseError::fromEngine(query.lastError());
}

} // namespace

SpellCodes::SpellCodes(const QSqlDatabase &db)
    : m_db(db)
{
}

void SpellCodes::reset()
{
    m_loaded = false;
    m_initials.clear();
    m_widths.clear();
}

void SpellCodes::loadCharacterTable()
{
    if (m_loaded)
        return;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT HZ, PYM FROM SPinyin")))
        throw queryError(query);
    QHash<char16_t, QString> initials;
    while (query.next()) {
        // Text converted to GBK is looked up one character at a time, so a
        // longer HZ can never match.
        const QString hz = query.value(0).toString();
        // The first row for a character wins; later rows for the same character are skipped.
        if (hz.size() != 1 || initials.contains(hz[0].unicode()))
            continue;
        const QString pym = query.value(1).toString();
        // Only the first letter of PYM is kept, both halves of a surrogate pair when it starts
        // with one. An empty PYM maps the character to an empty string, so makeSpell drops that
        // character.
        const qsizetype letterSize = !pym.isEmpty() && pym[0].isHighSurrogate() ? 2 : 1;
        initials.insert(hz[0].unicode(), pym.left(letterSize));
    }
    query.finish();
    // The members change only after the whole table is read, so a failing exec leaves the object
    // unloaded.
    m_initials = std::move(initials);
    m_loaded = true;
}

QString SpellCodes::makeSpell(const QString &text)
{
    loadCharacterTable();
    QString spell;
    spell.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t character = text[i].unicode();
        // A valid surrogate pair is read as one character. canEncode rejects it as beyond U+FFFF,
        // so it becomes a single "?"; a lone surrogate also becomes "?".
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const QChar converted
            = m_gbk.canEncode(character) ? QChar(char16_t(character)) : gbkReplacement;
        const auto found = m_initials.constFind(converted.unicode());
        // A character with no entry in SPinyin is kept as it is, and so is the "?" put in for one
        // outside GBK, unless SPinyin lists "?".
        if (found != m_initials.cend())
            spell += *found;
        else
            spell += converted;
    }
    return spell;
}

QString SpellCodes::makeSpell(const QString &text, const QString &table)
{
    const QString spell = makeSpell(text);
    const int width = spellWidth(table);
    // A width of -1 means no limit was found, and the spell is returned whole.
    return width >= 0 ? spell.left(width) : spell;
}

int SpellCodes::spellWidth(const QString &table)
{
    const QString key = table.toLower();
    const auto cached = m_widths.constFind(key);
    if (cached != m_widths.cend())
        return *cached;

    // The table the Spell column comes from (a view's base table).
    QString baseTable = table;
    {
        QSqlQuery query(m_db);
        // LIMIT 0 reads no rows but still yields the result's fields, whose table name, as the
        // driver reports it, may name the table behind a view. If the query fails, the given name
        // is used.
        if (query.exec(QStringLiteral("SELECT Spell FROM %1 LIMIT 0").arg(quoted(table)))) {
            const QString origin = query.record().field(0).tableName();
            if (!origin.isEmpty())
                baseTable = origin;
        }
    }

    int width = -1;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    query.addBindValue(baseTable);
    if (query.exec() && query.next()) {
        static const QRegularExpression check(
            QStringLiteral(
                R"(CHECK\s*\(\s*length\s*\(\s*["`\[]?Spell["`\]]?\s*\)\s*(<=?)\s*(\d+)\s*\))"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = check.match(query.value(0).toString());
        if (match.hasMatch())
            width = match.captured(2).toInt() - (match.captured(1) == QLatin1String("<") ? 1 : 0);
    }
    // Misses are cached too, so a table without a limit is looked up only once until reset.
    m_widths.insert(key, width);
    return width;
}

QList<std::pair<QString, QString>> SpellCodes::spellTables()
{
    QList<std::pair<QString, QString>> tables; // name, title
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT Name, Description FROM USysTables")))
        throw queryError(query);
    while (query.next()) {
        const QString name = query.value(0).toString();
        const QString title = query.value(1).toString();
        // Names that start with MSys in any letter case are skipped, and an empty Description
        // falls back to the name.
        if (name.isEmpty() || name.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive))
            continue;
        tables.append({ name, title.isEmpty() ? name : title });
    }
    return tables;
}

qint64 SpellCodes::rebuildRowCount()
{
    qint64 rows = 0;
    for (const auto &[name, title] : spellTables()) {
        if (m_db.record(name).indexOf(QStringLiteral("Spell")) < 0)
            continue;
        QSqlQuery query(m_db);
        if (query.exec(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(name))) && query.next())
            rows += query.value(0).toLongLong();
    }
    return rows;
}

bool SpellCodes::rebuildSpells(const Progress &progress, const std::function<bool()> &cancelled)
{
    // A book without a readable character table is an error to report, not a
    // table to skip: otherwise every table would fail silently.
    loadCharacterTable();

    const QList<std::pair<QString, QString>> tables = spellTables();
    Transaction transaction(m_db);
    for (const auto &[name, title] : tables) {
        try {
            // Errors derived from ZavoraError, DatabaseError included, move on to the next table.
            // A false return means the rebuild was cancelled and leaves before the commit.
            if (!rebuildTable(name, title, progress, cancelled))
                return false; // rolled back: the book is as it was
        } catch (const ZavoraError &) {
            // A missing or failing table is skipped; see the header.
        }
    }
    transaction.commit();
    return true;
}

bool SpellCodes::rebuildTable(const QString &table, const QString &title, const Progress &progress,
                              const std::function<bool()> &cancelled)
{
    const auto stop = [&cancelled] { return cancelled && cancelled(); };
    const QSqlRecord columns = m_db.record(table);
    // A table without a Spell column or a source column is skipped, but a pending cancel is still
    // reported.
    if (columns.indexOf(QStringLiteral("Spell")) < 0)
        return !stop();
    QString source;
    for (const QString &candidate : { QStringLiteral("Name"), QStringLiteral("Description") }) {
        if (columns.indexOf(candidate) >= 0) {
            source = candidate;
            break;
        }
    }
    if (source.isEmpty())
        return !stop();

    struct Row
    {
        qint64 rowId;
        QString spell;
    };
    std::vector<Row> changed;
    int total = 0;
    {
        // Read everything first, so that no read is open while writing.
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT rowid, %1, Spell FROM %2")
                            .arg(quoted(source), quoted(table))))
            throw queryError(query);
        const int width = spellWidth(table);
        while (query.next()) {
            // Cancelling is checked every 4096 rows read, when the low twelve bits of the count
            // are zero.
            if ((++total & 4095) == 0 && stop())
                return false;
            QString spell = makeSpell(query.value(1).toString());
            if (width >= 0)
                spell.truncate(width);
            const QVariant old = query.value(2);
            // Only rows whose Spell is null or differs are queued, so rebuilding an up-to-date
            // table writes nothing.
            if (old.isNull() || old.toString() != spell)
                changed.push_back({ query.value(0).toLongLong(), std::move(spell) });
        }
    }

    if (progress)
        progress(title, 0, total);
    if (stop())
        return false;
    Transaction transaction(m_db);
    QSqlQuery update(m_db);
    update.prepare(QStringLiteral("UPDATE %1 SET Spell = ? WHERE rowid = ?").arg(quoted(table)));
    // Progress counts rows read; only changed rows are written.
    const auto reportEvery = std::max<size_t>(1, changed.size() / 100);
    // Progress and cancelling are checked about a hundred times. With 250 changed rows and 1000
    // read, they are checked on every second row, and row 100 reports 100*1000/250 = 400 of 1000.
    for (size_t i = 0; i < changed.size(); ++i) {
        update.bindValue(0, changed[i].spell);
        update.bindValue(1, changed[i].rowId);
        // The error then reaches rebuildSpells, which moves on to the next table with this table's
        // earlier rows kept.
        if (!update.exec()) {
            // Keep what is written: the failing row changed nothing.
            const DatabaseError error = queryError(update);
            update.finish();
            transaction.commit();
            throw error;
        }
        if (i % reportEvery == 0) {
            if (progress)
                progress(title, int(i * total / changed.size()), total);
            if (stop()) {
                update.finish();
                // Returns without committing this table's writes.
                return false;
            }
        }
    }
    update.finish();
    transaction.commit();
    if (progress)
        progress(title, total, total);
    return !stop();
}
