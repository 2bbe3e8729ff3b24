#pragma once

#include "reportdocument.h"

#include <QString>

#include <optional>

// Saves a report as a file. PDF is the printed pages; CSV, HTML and Excel are
// the report's logical rows (each printed band one row, its texts left to
// right; page headers and footers and repeated column headers left out), so
// a list exports as its title, column titles and rows. Numbers and sums are
// stored as numbers; CSV texts are guarded against being read as formulas
// and workbook texts cut to what a cell holds (see SpreadsheetText). Every file is written
// under a temporary name and takes the target's place only when complete;
// failures throw ZavoraError with a Chinese message.
namespace ReportExport {

enum class Format { Pdf, Csv, Html, Xlsx };

void write(const ReportDocument &document, const QString &path, Format format);
void writeCsv(const ReportDocument &document, const QString &path);
void writeHtml(const ReportDocument &document, const QString &path);
void writeXlsx(const ReportDocument &document, const QString &path);

// The filter of the save dialog ("PDF 文件 (*.pdf);;…") and the format of a
// chosen file by its extension (nothing for another extension).
QString fileFilter();
std::optional<Format> formatFor(const QString &path);
QString extension(Format format);

// An Excel sheet name from a title: at most 31 characters, none of []:*?/\, not empty.
QString sheetName(const QString &title);

} // namespace ReportExport
