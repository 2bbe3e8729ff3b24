#pragma once

#include <QString>

#include <vector>

class Field;
class RowSource;

// Puts a row source's rows in the order of a sort text ("Field", "A, B DESC").
// Each term becomes one 64-bit rank per row, made once per sort: the stored
// integer for numbers, money, dates and yes/no; the rank of the text in
// Chinese (pinyin) collation for text, each distinct text collated once; for a
// lookup field, the rank of the text it shows, collated once per row of the
// lookup list. Nulls come first; DESC reverses the whole order. Rows that tie
// on every term keep the order they had, so a sort is stable.
class RowSort
{
public:
    struct Term
    {
        const Field *field;
        bool descending;
    };

    // The terms of `sort`; throws for an unknown field or a word other than ASC/DESC.
    static std::vector<Term> parse(const RowSource &source, const QString &sort);
    // Sorts `rows` (store rows of `source`) by `terms`.
    static void sort(const RowSource &source, std::vector<int> &rows, const std::vector<Term> &terms);
    // One rank per store row of `source` for `field` (entries of rows not in `rows` unset).
    static std::vector<qint64> ranks(const RowSource &source, const Field &field, const std::vector<int> &rows);
};
