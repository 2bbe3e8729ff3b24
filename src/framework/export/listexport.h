#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Field;
class RowSource;

// Writes the rows of a row source, in its current order (sort and record
// filter applied), to a file: a header row of the fields' display labels,
// then one row per record. The file is written under a temporary name beside
// the target and moved into place at the end (rows still being read are read
// first), so a failure or a cancel leaves
// no half file under the chosen name (and an older file as it was).
namespace ListExport {

// Told the rows written so far and the total; returns false to cancel.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// What a write did. True when the file was written to the end, false when
// cancelled; `cutRows` are the rows (1 for the first row under the header)
// holding a text longer than a workbook cell, written cut with a mark, and
// `cutFields` the labels of the columns where that happened.
struct Outcome
{
    bool written = false;
    QList<qint64> cutRows;
    QStringList cutFields;

    explicit operator bool() const { return written; }
};

// The Chinese sentence telling which rows were cut; empty when none were.
QString cutRowsMessage(const Outcome &outcome);

// An .xlsx workbook of one sheet, written with libxlsxwriter in constant-memory
// mode: numbers and money as numbers with a number format, dates and
// date-times as dates, everything else as text exactly as shown (a leading
// zero or "=" stays text), a text longer than a cell cut with a mark (see
// SpreadsheetText::fitCell); columns as wide as their texts. Throws
// ZavoraError with a Chinese message when the file cannot be written.
Outcome writeXlsx(RowSource &source, const QList<Field *> &fields, const QString &path,
               const Progress &progress = {});
// UTF-8 text with a byte order mark (so that spreadsheet programs do not take
// it for the local code page), comma-separated, quoted where needed, with a
// header row; texts kept whole and guarded against being read as formulas
// (SpreadsheetText::csvText); numbers without grouping, money with its
// decimals, dates in ISO form.
Outcome writeCsv(RowSource &source, const QList<Field *> &fields, const QString &path,
              const Progress &progress = {});
// Whether `path` ends in .xlsx or .csv, the files these writers make.
bool isExportFile(const QString &path);
// By the file's extension: ".csv" writes CSV, ".xlsx" a workbook; any other
// name is refused with a Chinese ZavoraError before anything is written.
Outcome write(RowSource &source, const QList<Field *> &fields, const QString &path,
           const Progress &progress = {});

} // namespace ListExport
