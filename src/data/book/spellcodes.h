#pragma once

#include "book/gbkcharset.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// Pinyin spell codes over one book connection: the initials of a Chinese name
// ("张三" -> "ZS"), read from the book's character table SPinyin, and the
// rebuild of the Spell column of every table of the book.
//
// The character table is read once, on first use, into memory; reset() (or a
// new object) for another book.
class SpellCodes
{
public:
    // The rebuild's progress: the table's title (its Description in
    // USysTables, else its name), the rows done so far and the table's row
    // count. Called at the start and end of each table and between.
    using Progress = std::function<void(const QString &title, int done, int total)>;

    explicit SpellCodes(const QSqlDatabase &db);

    // One character of code per character of text: a character converts to
    // GBK first (one GBK cannot represent becomes "?"); one found in SPinyin
    // becomes the first letter of its PYM as stored (nothing when PYM is
    // empty), any other stays as it is. Throws DatabaseError when SPinyin
    // cannot be read.
    QString makeSpell(const QString &text);

    // makeSpell(text) cut to the width of the Spell column that `table` (a
    // table or view) writes to, so that saving it never fails.
    QString makeSpell(const QString &text, const QString &table);

    // The width of table.Spell as its CHECK (length(Spell) <= N) declares it,
    // following a view to its base table; -1 when there is none.
    int spellWidth(const QString &table);

    // Recomputes Spell in every row of every table listed in USysTables that
    // has the column, from Name, else Description; skips tables whose name
    // begins with "MSys" (in any case). A table that is missing or fails is
    // skipped silently, keeping the rows written before the failure. Rows
    // whose code is already right are not written, and no other column is.
    // Throws DatabaseError when USysTables or SPinyin cannot be read.
    // The whole rebuild is one transaction: when `cancelled` (asked between
    // rows and tables) says so, every code written is rolled back and false is
    // returned; true when the rebuild ran to its end.
    bool rebuildSpells(const Progress &progress = {}, const std::function<bool()> &cancelled = {});

    // The rows of the tables rebuildSpells() works on, to tell a long rebuild from a short one.
    qint64 rebuildRowCount();

    // Forgets the character table and the column widths.
    void reset();

private:
    void loadCharacterTable();
    // The tables rebuildSpells() works on: name, title.
    QList<std::pair<QString, QString>> spellTables();
    // False when cancelled (its writes then stand until the caller's transaction rolls back).
    bool rebuildTable(const QString &table, const QString &title, const Progress &progress,
                      const std::function<bool()> &cancelled);

    QSqlDatabase m_db;
    bool m_loaded = false;
    QHash<char16_t, QString> m_initials; // character -> first letter of PYM, maybe empty
    QHash<QString, int> m_widths; // lower-case table or view name -> Spell width
    GbkCharset m_gbk;
};
