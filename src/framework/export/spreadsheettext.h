#pragma once

#include <QString>

// Texts as spreadsheet programs read them, for every CSV and workbook the
// program writes (lists and reports alike).
namespace SpreadsheetText {

// The most characters (UTF-16 code units) one workbook cell holds.
constexpr qsizetype CellLimit = 32767;
// The mark that ends a text cut to fit a cell.
QString cutMark();

// One CSV field written as it stands (numbers, money, dates): quoted, with
// its quotes doubled, when it holds a comma, a quote or a line break.
QString csvField(const QString &text);
// One CSV field of text. A text a spreadsheet would take for a formula (one
// beginning with "=", "+", "-", "@", a tab or a carriage return) gets a
// leading apostrophe, so that it shows as text; then as csvField().
QString csvText(const QString &text);

// `text` as a workbook cell holds it: unchanged when it fits, otherwise cut
// (never inside a surrogate pair) so that it ends with cutMark() within
// CellLimit; `cut` tells which.
QString fitCell(const QString &text, bool *cut = nullptr);

} // namespace SpreadsheetText
