#pragma once

#include <QList>
#include <QString>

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

// An .xlsx workbook of one sheet, written with libxlsxwriter in constant-memory
// mode: numbers and money as numbers with a number format, dates and
// date-times as dates, everything else as text exactly as shown (a leading
// zero or "=" stays text); columns as wide as their texts. Returns false when
// cancelled; throws ZavoraError with a Chinese message when the file cannot be written.
bool writeXlsx(RowSource &source, const QList<Field *> &fields, const QString &path,
               const Progress &progress = {});
// UTF-8 text, comma-separated, quoted where needed, with a header row;
// numbers without grouping, money with its decimals, dates in ISO form.
bool writeCsv(RowSource &source, const QList<Field *> &fields, const QString &path,
              const Progress &progress = {});
// By the file's extension: ".csv" writes CSV, anything else a workbook.
bool write(RowSource &source, const QList<Field *> &fields, const QString &path,
           const Progress &progress = {});

} // namespace ListExport
