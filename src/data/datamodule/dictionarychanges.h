#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class ForeignKeyTranslator;
class RowSource;

// The entries of the book's dictionaries as the dictionary window edits them.
// Each dictionary is read once, into a row source of its own that keeps every
// add, rename, delete and move pending in memory; nothing touches the book
// until apply() writes all of them in one short transaction. So the book is
// never held locked while the window is open, and discarding (destroying the
// object without apply) leaves it as it was.
//
// Entries of a dictionary with an "Index" column are shown in Index order and
// can be moved; adding puts an entry last. Expense items (SExpenses) carry
// their category, shown by the field "TypeDescription" from the expense types
// as edited here; expense types 1 (visits) and 2 (promotions) cannot be deleted.
class DictionaryChanges
{
public:
    // `makeSpell` makes the spell code of a new or renamed entry of a
    // dictionary with a Spell column.
    DictionaryChanges(const QSqlDatabase &db, std::function<QString(const QString &)> makeSpell);
    ~DictionaryChanges();
    DictionaryChanges(const DictionaryChanges &) = delete;
    DictionaryChanges &operator=(const DictionaryChanges &) = delete;

    // The entries of the dictionary `table` (a table name as the book lists it,
    // any case), read on first use and kept with their pending changes. Throws
    // DatabaseError when the table cannot be read.
    RowSource &contents(const QString &table);
    // The expense categories as edited here (the list an expense item chooses from).
    RowSource &expenseTypes();

    static bool isExpenseItems(const QString &table);
    // The entries have an order of their own ("Index") and can be moved.
    static bool isOrdered(const RowSource &entries);

    // A new last entry with `description` (blanks trimmed) and, for expense
    // items, the category `expenseType` (null for none). Throws ZavoraError for
    // a description longer than the dictionary holds.
    void add(RowSource &entries, const QString &description, const QVariant &expenseType = {});
    // Renames the current entry (and sets an expense item's category). Does
    // nothing on an empty dictionary.
    void edit(RowSource &entries, const QString &description, const QVariant &expenseType = {});
    // Deletes the current entry unless the book would refuse it (it is in use:
    // ZavoraError "由于在 %s 中包含了相关记录，不能删除该记录。"; a fixed expense
    // type), then numbers the remaining entries 0…n−1 in the order shown. The
    // next entry becomes current. Does nothing on an empty dictionary.
    void remove(RowSource &entries);
    // Swaps the current entry with the one before (-1) or after (+1); the
    // entry stays current. Nothing happens at either end.
    void move(RowSource &entries, int delta);

    bool hasPendingChanges() const;
    // Writes every pending change in one transaction. On failure nothing is
    // written, the changes stay pending and the error is thrown.
    void apply();

private:
    struct Dictionary
    {
        QString table;
        std::unique_ptr<RowSource> entries;
        bool referencesOthers = false;
    };

    Dictionary &dictionary(const QString &table);
    Dictionary *find(const RowSource &entries);
    void setDescription(RowSource &entries, const QString &description, const QVariant &expenseType);
    // Index := position in the order shown, for every entry whose Index differs.
    void renumber(RowSource &entries);
    void resort(RowSource &entries);
    // The book's refusal of deleting the current entry, with every pending
    // change taken into account; empty when the book would allow it.
    QString deleteRefusal(Dictionary &dictionary);

    QSqlDatabase m_db;
    std::function<QString(const QString &)> m_makeSpell;
    std::unique_ptr<ForeignKeyTranslator> m_references;
    std::vector<Dictionary> m_dictionaries;
};
