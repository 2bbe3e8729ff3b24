/*
 * Prepares texts for CSV fields and workbook cells. csvText marks formula-like text with an
 * apostrophe before csvField quotes it, and fitCell shortens overlong text to end with cutMark().
 */
#include "spreadsheettext.h"

using namespace Qt::StringLiterals;

namespace SpreadsheetText {

QString cutMark()
{
    return u"……（已截断）"_s;
}

QString csvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

QString csvText(const QString &text)
{
    static const QString formulaStarts = u"=+-@\t\r"_s;
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return csvField(u'\'' + text);
    return csvField(text);
}

QString fitCell(const QString &text, bool *cut)
{
    const bool tooLong = text.size() > CellLimit;
    if (cut)
        *cut = tooLong;
    if (!tooLong)
        return text;
    qsizetype keep = CellLimit - cutMark().size();
    // Example: keep is 32767 minus the 7-unit mark, 32760. If unit 32759 opens a surrogate pair,
    // it is dropped too.
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + cutMark();
}

} // namespace SpreadsheetText
