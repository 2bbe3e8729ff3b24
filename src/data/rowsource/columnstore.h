#pragma once

#include "book/datetext.h"
#include "rowsource/columncodes.h"
#include "rowsource/fieldtype.h"
#include "rowsource/valuedictionary.h"

#include <QByteArray>
#include <QStringView>
#include <QUuid>
#include <QVariant>

#include <vector>

class EngineStatement;

// The rows of a row source, held by column in typed vectors with a null mask
// of a bit per cell, so a million rows cost bytes per cell rather than a
// QVariant each. Values go in and out in the canonical forms of FieldValue;
// QVariants are made only for the cells asked for. Rows are numbered from 0 in
// the order they were added and never move; a row source marks removed rows
// rather than erasing them.
//
// Integer and GUID columns (keys, dates, money) start by dictionary: each
// distinct value held once, each row a code of 1, 2 or 4 bytes, so that the
// employee, hospital or dictionary key of a million visits costs a byte or
// two per row. A column whose values hardly repeat (a row's own key) is
// turned to one value per row once its distinct values are many.
class ColumnStore
{
public:
    // Drops every column and row.
    void clear();
    // Adds an empty column (null in every existing row); returns its index.
    int addColumn(FieldType type);
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_rows; }
    FieldType type(int column) const { return m_columns[column].type; }

    void reserve(int rows);
    // Adds a row with every cell null; returns its index.
    int appendRow();

    bool isNull(int column, int row) const
    {
        return (m_columns[column].nulls[std::size_t(row) >> 6] >> (row & 63)) & 1;
    }
    // The canonical value of a cell (invalid when null).
    QVariant value(int column, int row) const;
    // Stores a canonical value (see FieldValue::fromInput); an invalid QVariant stores null.
    void setValue(int column, int row, const QVariant &value);
    // Stores column `index` of the statement's current row as the book holds
    // it: ISO text for dates, the integer of ten-thousandths for money, text
    // for GUIDs (malformed text reads as null). Text goes from the engine's
    // UTF-8 straight into the column's buffer.
    void setFromStatement(int column, int row, const EngineStatement &statement, int index);

    // Typed reads without a QVariant, for sorting, locating and summing.
    qint64 int64At(int column, int row) const { return intOf(m_columns[column], row); }
    double doubleAt(int column, int row) const { return m_columns[column].doubles[row]; }
    QStringView textAt(int column, int row) const;
    const QUuid &uuidAt(int column, int row) const { return uuidOf(m_columns[column], row); }
    // A date-time cell as its date and time of day, without the QDateTime
    // (which looks up the local time zone) that value() makes.
    DateText::DateAndTime dateAndTimeAt(int column, int row) const;

    // Coded columns (see above): whether the column is held by dictionary,
    // the code of a row's value, and one past the largest code. Rows with
    // equal codes hold equal values, so work per distinct value (a sort rank,
    // a lookup) can be done once per code.
    bool hasCodes(int column) const { return m_columns[column].coded; }
    quint32 codeAt(int column, int row) const { return m_columns[column].codes.at(std::size_t(row)); }
    std::size_t codeCount(int column) const
    {
        const Column &c = m_columns[column];
        return c.kind == StorageKind::Uuid ? c.uuidDictionary.size() : c.intDictionary.size();
    }

    // A hash of a non-null cell that depends on its value alone: equal cells
    // of columns held the same way (StorageKind) hash alike.
    std::size_t hashAt(int column, int row) const;

    // Orders two cells of one column by type; nulls come first.
    int compare(int column, int rowA, int rowB) const { return compareAcross(column, rowA, *this, column, rowB); }
    // The same for a cell of another store whose column has the same type.
    int compareAcross(int column, int row, const ColumnStore &other, int otherColumn, int otherRow) const;

    // All cells of a row, to restore it after a cancelled edit.
    std::vector<QVariant> snapshot(int row) const;
    void restore(int row, const std::vector<QVariant> &values);

private:
    struct Column
    {
        FieldType type;
        StorageKind kind;
        std::vector<quint64> nulls; // a bit per row, set when null; set beyond the last row
        // Int64 and Uuid columns: by dictionary (codes per row) or one value per row.
        bool coded = false;
        ColumnCodes codes;
        ValueDictionary<qint64> intDictionary;
        ValueDictionary<QUuid> uuidDictionary;
        std::vector<qint64> ints;
        std::vector<double> doubles;
        // Text: all characters of the column in one buffer; a cell is a start and a length.
        // An edit appends the new text, so earlier cells never move.
        std::vector<char16_t> chars;
        std::vector<qsizetype> starts;
        std::vector<int> lengths;
        std::vector<QUuid> uuids;
        std::vector<QByteArray> bytes;
        std::vector<QVariant> variants;
    };
    static qint64 intOf(const Column &c, int row)
    {
        return c.coded ? c.intDictionary[c.codes.at(std::size_t(row))] : c.ints[row];
    }
    static const QUuid &uuidOf(const Column &c, int row)
    {
        return c.coded ? c.uuidDictionary[c.codes.at(std::size_t(row))] : c.uuids[row];
    }
    static void setNull(Column &c, int row, bool null);
    void setInt(Column &c, int row, qint64 value);
    void setUuid(Column &c, int row, const QUuid &value);
    // Turns a coded column into one value per row when its values hardly repeat.
    void keepCodedWorthwhile(Column &c, std::size_t distinct);
    void setText(Column &c, int row, QStringView text);
    void setUtf8Text(Column &c, int row, const char *text, int bytes);
    void resizeColumn(Column &c, int rows);

    std::vector<Column> m_columns;
    int m_rows = 0;
};
