/*
 * Saves a report as a PDF, CSV, HTML or Excel file chosen by Format, and maps formats to the save
 * dialog filter and to file extensions. PDF goes to ReportRenderer, while the other three walk the
 * document's logical rows cell by cell. CSV and HTML text is built in memory and written by
 * saveText through QSaveFile. The workbook is streamed by libxlsxwriter into a temporary file
 * beside the target, which is then renamed over it. Any failure throws ZavoraError with the
 * message from cannotWrite.
 */
#include "reportexport.h"

#include "reportrenderer.h"
#include "spreadsheettext.h"

#include "book/bookfile.h"
#include "book/errors.h"
#include "book/money.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Builds the user-facing failure message with the path in native separators; the detail goes on a
// second line only when `why` is non-empty, as when workbook_new_opt fails with no error code.
QString cannotWrite(const QString &path, const QString &why)
{
    const QString sentence = u"无法写入文件“%1”，请检查文件夹是否可写、磁盘是否已满或文件是否已被其他程序打开。"_s.arg(
        QDir::toNativeSeparators(path));
    return why.isEmpty() ? sentence : sentence + u"\n详细信息："_s + why;
}

// Writes `text` whole through QSaveFile, so a failure leaves the old file.
void saveText(const QString &path, const QString &text, bool byteOrderMark)
{
    BookFile::checkOutputTarget(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ZavoraError(cannotWrite(path, file.errorString()));
    // EF BB BF is the UTF-8 encoding of U+FEFF, prepended only when asked for.
    QByteArray bytes = byteOrderMark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    bytes += text.toUtf8();
    // A short write or a failed commit throws, and the uncommitted QSaveFile is discarded with the
    // target left as it was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw ZavoraError(cannotWrite(path, file.errorString()));
}

} // namespace

namespace {

// A number or a sum keeps its sign; a text a spreadsheet would take for a
// formula is guarded.
bool isNumber(const QVariant &value)
{
    // Money is matched by its metatype; apart from it only int, unsigned int, long long and double
    // count, so an invalid QVariant or any other type is treated as text.
    const int type = value.metaType().id();
    return value.metaType() == QMetaType::fromType<Money>() || type == QMetaType::Int || type == QMetaType::LongLong
        || type == QMetaType::Double || type == QMetaType::UInt;
}

} // namespace

void ReportExport::writeCsv(const ReportDocument &document, const QString &path)
{
    QString text;
    for (const LogicalRow &row : document.rows) {
        QStringList fields;
        for (const LogicalCell &cell : row.cells)
            fields << (isNumber(cell.value) ? SpreadsheetText::csvField(cell.text) : SpreadsheetText::csvText(cell.text));
        // Rows end in CRLF, and a document with no rows produces a file holding only the byte
        // order mark.
        text += fields.join(QLatin1Char(',')) + u"\r\n"_s;
    }
    // The byte order mark lets spreadsheet programs read the Chinese as UTF-8.
    saveText(path, text, true);
}

void ReportExport::writeHtml(const ReportDocument &document, const QString &path)
{
    // The title is HTML-escaped before it goes into <title>.
    QString html = u"<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                   "<title>%1</title>\n<style>\nbody { font-family: \"WenQuanYi Micro Hei\", "
                   "sans-serif; }\ntable { border-collapse: collapse; }\n"
                   "td, th { border: 1px solid #999; padding: 2px 6px; }\n"
                   "td.r { text-align: right; }\ntd.c { text-align: center; }\n</style>\n"
                   "</head>\n<body>\n<table>\n"_s.arg(document.title.toHtmlEscaped());
    for (const LogicalRow &row : document.rows) {
        html += u"<tr>"_s;
        const bool heading = row.band == BandKind::ColumnHeader;
        for (const LogicalCell &cell : row.cells) {
            QString escaped = cell.text.toHtmlEscaped();
            // Newlines become <br> only after escaping, so the inserted tags are not escaped
            // themselves.
            escaped.replace(QLatin1Char('\n'), u"<br>"_s);
            const Qt::Alignment h = cell.alignment & Qt::AlignHorizontal_Mask;
            // Right alignment is tested before centre; left or unset alignment gets no class.
            const QString cls = h & Qt::AlignRight ? u" class=\"r\""_s
                : h & Qt::AlignHCenter             ? u" class=\"c\""_s
                                                   : QString();
            // Column-header cells become <th> and carry no alignment class.
            html += heading ? u"<th>%1</th>"_s.arg(escaped) : u"<td%1>%2</td>"_s.arg(cls, escaped);
        }
        html += u"</tr>\n"_s;
    }
    html += u"</table>\n</body>\n</html>\n"_s;
    saveText(path, html, false);
}

// Example: "'A/B' " becomes "'A_B' " after replacement, "'A_B'" after trimming, and "A_B" once the
// apostrophes are stripped; a title made only of spaces gives "Sheet1".
QString ReportExport::sheetName(const QString &title)
{
    QString name = title;
    for (QChar c : u"[]:*?/\\"_s)
        name.replace(c, QLatin1Char('_'));
    name = name.trimmed();
    // Excel will not take a name starting or ending with an apostrophe.
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    name = name.left(31);
    return name.isEmpty() ? u"Sheet1"_s : name;
}

void ReportExport::writeXlsx(const ReportDocument &document, const QString &path)
{
    BookFile::checkOutputTarget(path);
    const QFileInfo target(path);
    // The workbook goes next to the target under a name of its own, then takes
    // its place; the temporary goes when this returns, however it returns.
    const BookFile::Temporary temporary(path);
    // libxlsxwriter takes a C path, so the temporary's name is encoded for the file system.
    const QByteArray temporaryName = QFile::encodeName(temporary.path());

    lxw_workbook_options options {};
    // Constant-memory mode streams each row to disk as it is finished, instead of holding the
    // whole sheet in memory.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(temporaryName.constData(), &options);
    if (!workbook)
        throw ZavoraError(cannotWrite(path, QString()));
    // The workbook is closed before throwing, so its file is released before the temporary is
    // removed.
    auto fail = [&](lxw_error error) {
        workbook_close(workbook);
        throw ZavoraError(cannotWrite(path, QString::fromUtf8(lxw_strerror(error))));
    };

    lxw_worksheet *sheet
        = workbook_add_worksheet(workbook, sheetName(document.title).toUtf8().constData());
    if (!sheet)
        fail(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format *money = workbook_add_format(workbook);
    format_set_num_format(money, "#,##0.00");
    lxw_format *date = workbook_add_format(workbook);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *dateTime = workbook_add_format(workbook);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");

    // Constant-memory mode writes rows in order and loses a write to an
    // earlier row without a word: every return is checked.
    lxw_row_t r = 0;
    for (const LogicalRow &row : document.rows) {
        lxw_col_t c = 0;
        const bool heading = row.band == BandKind::ColumnHeader;
        for (const LogicalCell &cell : row.cells) {
            lxw_error error = LXW_NO_ERROR;
            const QVariant &value = cell.value;
            const int type = value.metaType().id();
            // Money is tested before isNumber, which also accepts it, so money cells get the
            // two-decimal "#,##0.00" format.
            if (value.metaType() == QMetaType::fromType<Money>()) {
                error = worksheet_write_number(sheet, r, c, value.value<Money>().toDouble(), money);
            } else if (isNumber(value)) {
                error = worksheet_write_number(sheet, r, c, value.toDouble(), nullptr);
            } else if (type == QMetaType::QDate && value.toDate().isValid()) {
                const QDate d = value.toDate();
                lxw_datetime when { d.year(), d.month(), d.day(), 0, 0, 0 };
                error = worksheet_write_datetime(sheet, r, c, &when, date);
            } else if (type == QMetaType::QDateTime && value.toDateTime().isValid()) {
                const QDateTime dt = value.toDateTime();
                // Only whole seconds are kept, so milliseconds are dropped.
                lxw_datetime when {
                    dt.date().year(), dt.date().month(),  dt.date().day(),
                    dt.time().hour(), dt.time().minute(), double(dt.time().second())
                };
                error = worksheet_write_datetime(sheet, r, c, &when, dateTime);
            } else if (!cell.text.isEmpty()) {
                // fitCell cuts the text to what a worksheet cell holds; column headers are written
                // bold.
                error = worksheet_write_string(sheet, r, c, SpreadsheetText::fitCell(cell.text).toUtf8().constData(),
                                               heading ? bold : nullptr);
            }
            if (error != LXW_NO_ERROR)
                fail(error);
            ++c;
        }
        ++r;
    }
    // Closing the workbook writes the file, so its error is checked separately from the per-cell
    // errors.
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR)
        throw ZavoraError(cannotWrite(path, QString::fromUtf8(lxw_strerror(closed))));
    // rename() replaces the target in one step.
    if (std::rename(temporaryName.constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData())
        != 0)
        throw ZavoraError(cannotWrite(path, QString::fromLocal8Bit(std::strerror(errno))));
}

void ReportExport::write(const ReportDocument &document, const QString &path, Format format)
{
    switch (format) {
    case Format::Pdf:
        // PDF is drawn from the laid-out pages rather than from the logical rows.
        ReportRenderer::writePdf(document, path);
        break;
    case Format::Csv:
        writeCsv(document, path);
        break;
    case Format::Html:
        writeHtml(document, path);
        break;
    case Format::Xlsx:
        writeXlsx(document, path);
        break;
    }
}

QString ReportExport::fileFilter()
{
    // The entries are in the same order as the Format enumerators.
    return u"PDF 文件 (*.pdf);;CSV 文本 (*.csv);;HTML 网页 (*.html *.htm);;Excel 工作簿 (*.xlsx)"_s;
}

QString ReportExport::extension(Format format)
{
    switch (format) {
    case Format::Pdf:
        return u"pdf"_s;
    case Format::Csv:
        return u"csv"_s;
    case Format::Html:
        return u"html"_s;
    case Format::Xlsx:
        return u"xlsx"_s;
    }
    // Reached only when a value outside the four enumerators is passed in.
    return QString();
}

std::optional<ReportExport::Format> ReportExport::formatFor(const QString &path)
{
    // The suffix is compared case-insensitively, so "a.HTM" gives Html, while a name with no
    // suffix or an unknown one gives nullopt.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"pdf")
        return Format::Pdf;
    if (suffix == u"csv")
        return Format::Csv;
    if (suffix == u"html" || suffix == u"htm")
        return Format::Html;
    if (suffix == u"xlsx")
        return Format::Xlsx;
    return std::nullopt;
}
