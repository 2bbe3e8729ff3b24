/*
 * Exports a row source's rows to an .xlsx workbook or a CSV file. `write` picks the writer by
 * extension. `writeXlsx` fetches any rows still being read and fills a temporary file beside the
 * target through `writeXlsxTo` and the `Workbook` wrapper, then renames it into place only when
 * the write finished. `writeCsv` lets QSaveFile do the same and commits only at the end. Both
 * writers decide per column, from `cellKind`, whether to write a number, a date or text, and ask
 * `Progress` every 4096 rows whether to go on.
 */
#include "listexport.h"

#include "spreadsheettext.h"

#include "book/bookfile.h"
#include "book/datetext.h"
#include "book/errors.h"
#include "book/money.h"
#include "rowsource/field.h"
#include "rowsource/rowsource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace ListExport {

namespace {

enum class Cell { Text, Integer, Number, Money, Date, DateTime };

// Integer-like types share one kind, and a DateTime field shown by day is exported as a plain
// date. Any type not listed, including unknown ones, becomes Text.
Cell cellKind(const Field &field)
{
    switch (field.type()) {
    case FieldType::Integer:
    case FieldType::AutoNumber:
    case FieldType::Word:
    case FieldType::SmallInt:
        return Cell::Integer;
    case FieldType::Float:
        return Cell::Number;
    case FieldType::Money:
        return Cell::Money;
    case FieldType::Date:
        return Cell::Date;
    case FieldType::DateTime:
        return field.displayFormat() == DisplayFormat::Day ? Cell::Date : Cell::DateTime;
    default:
        return Cell::Text;
    }
}

// Width of a text in spreadsheet column units: wide (CJK) characters count two.
int textWidth(const QString &text)
{
    // Each UTF-16 unit at or above 0x1100 counts two, so "ab中" is 4 wide.
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x1100 ? 2 : 1;
    return width;
}

// Width of a number as shown, without making its text: digits, sign, and for
// money the grouping commas and two decimals.
int numberWidth(double number, bool grouped)
{
    const double magnitude = std::abs(number);
    // Digits before the point come from log10, and magnitudes below 1 count one digit. For
    // example, 12345.6 grouped is 5 digits + 1 comma + 3 for ".xx" = 9. Ungrouped 12.5 is 2 + 3
    // for its fraction = 5.
    const int digits = magnitude < 1 ? 1 : int(std::log10(magnitude)) + 1;
    const int sign = number < 0 ? 1 : 0;
    return grouped ? digits + (digits - 1) / 3 + 3 + sign : digits + sign + (magnitude != std::floor(magnitude) ? 3 : 0);
}

const qint64 progressStep = 4096;

bool tell(const Progress &progress, qint64 done, qint64 total)
{
    // Without a callback the write always goes on.
    return !progress || progress(done, total);
}

QString failedMessage(const QString &path, const QString &detail)
{
    return QStringLiteral("无法写入文件“%1”，请检查文件夹是否可写、磁盘是否已满或文件是否已被其他程序打开。%2")
        .arg(QDir::toNativeSeparators(path), detail.isEmpty() ? QString() : u"\n详细信息："_s + detail);
}

void moveIntoPlace(const QString &temporary, const QString &path)
{
    // errno is read before QFile::remove can change it, and the temporary is removed before
    // throwing so no stray file is left beside the target.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString detail = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(temporary);
        throw ZavoraError(failedMessage(path, detail));
    }
}

// Owns the libxlsxwriter workbook and its single sheet. If `close` was never reached, because of a
// throw or a cancel, the destructor still closes it.
class Workbook
{
public:
    Workbook(const QString &path, const QString &temporary)
        : m_path(path)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        // Both byte arrays are kept as members so the pointers handed to libxlsxwriter stay valid
        // while the workbook exists. Spill files go into the temporary's own folder.
        m_tmpdir = QFile::encodeName(QFileInfo(temporary).absolutePath());
        options.tmpdir = m_tmpdir.data();
        m_file = QFile::encodeName(temporary);
        m_book = workbook_new_opt(m_file.constData(), &options);
        if (!m_book)
            throw ZavoraError(failedMessage(path, QStringLiteral("workbook")));
        m_sheet = workbook_add_worksheet(m_book, nullptr);
    }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }

    lxw_format *format(const char *numberFormat)
    {
        // Every call adds a new format to the workbook, so formats are made once before the rows
        // are written.
        lxw_format *f = workbook_add_format(m_book);
        format_set_num_format(f, numberFormat);
        return f;
    }
    lxw_worksheet *sheet() const { return m_sheet; }
    void check(lxw_error error) const
    {
        if (error != LXW_NO_ERROR)
            throw ZavoraError(failedMessage(m_path, QString::fromUtf8(lxw_strerror(error))));
    }
    void close()
    {
        // m_book is cleared before checking, so a thrown error does not make the destructor close
        // the workbook a second time.
        const lxw_error error = workbook_close(m_book);
        m_book = nullptr;
        check(error);
    }

private:
    QString m_path;
    QByteArray m_file;
    QByteArray m_tmpdir;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
};

Outcome writeXlsxTo(RowSource &source, const QList<Field *> &fields, const QString &path,
                    const QString &temporary, const Progress &progress)
{
    Outcome outcome;
    Workbook book(path, temporary);
    lxw_worksheet *sheet = book.sheet();
    lxw_format *integer = book.format("0");
    lxw_format *money = book.format("#,##0.00");
    lxw_format *date = book.format("yyyy-mm-dd");
    lxw_format *dateTime = book.format("yyyy-mm-dd hh:mm:ss");

    const int columns = int(fields.size());
    std::vector<Cell> kinds;
    std::vector<int> widths;
    // Writes the header into sheet row 0 and starts each column's width at its label's width.
    for (int c = 0; c < columns; ++c) {
        kinds.push_back(cellKind(*fields[c]));
        const QString label = fields[c]->displayLabel();
        widths.push_back(textWidth(label));
        book.check(worksheet_write_string(sheet, 0, lxw_col_t(c), label.toUtf8().constData(), nullptr));
    }
    // A closed source exports the header only.
    const qint64 rows = source.isOpen() ? source.recordCount() : 0;
    if (!tell(progress, 0, rows))
        return outcome;
    QByteArray utf8;
    for (qint64 row = 0; row < rows; ++row) {
        // Sheet rows are one below record rows because of the header. Constant-memory mode needs
        // rows written in rising order, which this loop keeps.
        const lxw_row_t sheetRow = lxw_row_t(row + 1);
        for (int c = 0; c < columns; ++c) {
            const Field &field = *fields[c];
            const lxw_col_t col = lxw_col_t(c);
            lxw_error error = LXW_NO_ERROR;
            int width = 0;
            switch (kinds[size_t(c)]) {
            case Cell::Integer:
            case Cell::Number:
            case Cell::Money: {
                const QVariant value = source.valueAt(int(row), field);
                // A null number leaves the cell empty and its width 0, so the column keeps its
                // width.
                if (!value.isValid() || value.isNull())
                    break;
                const double number = kinds[size_t(c)] == Cell::Money ? value.value<Money>().toDouble()
                                                                      : value.toDouble();
                // A Number column gets no format, so the spreadsheet's general format shows it.
                lxw_format *f = kinds[size_t(c)] == Cell::Money     ? money
                                : kinds[size_t(c)] == Cell::Integer ? integer
                                                                    : nullptr;
                error = worksheet_write_number(sheet, sheetRow, col, number, f);
                width = numberWidth(number, f == money);
                break;
            }
            case Cell::Date:
            case Cell::DateTime: {
                const QString text = source.displayTextAt(int(row), field);
                // Dates are parsed back from the displayed text. Text that does not parse, or has
                // an invalid date, leaves the cell empty.
                const auto parts = DateText::toDateAndTime(text);
                if (!parts || !parts->date.isValid())
                    break;
                lxw_datetime when{parts->date.year(), parts->date.month(), parts->date.day(),
                                  parts->time.hour(),  parts->time.minute(), double(parts->time.second())};
                const bool withTime = kinds[size_t(c)] == Cell::DateTime;
                error = worksheet_write_datetime(sheet, sheetRow, col, &when, withTime ? dateTime : date);
                // 19 and 10 are the lengths of the two date formats' texts.
                width = withTime ? 19 : 10;
                break;
            }
            case Cell::Text: {
                const QString text = source.displayTextAt(int(row), field);
                if (text.isEmpty())
                    break;
                bool cut = false;
                const QString fitted = SpreadsheetText::fitCell(text, &cut);
                if (cut) {
                    // Rows ascend, so comparing with the last entry is enough to keep a row listed
                    // once when several of its columns are cut.
                    if (outcome.cutRows.isEmpty() || outcome.cutRows.last() != row + 1)
                        outcome.cutRows.append(row + 1);
                    if (!outcome.cutFields.contains(field.displayLabel()))
                        outcome.cutFields.append(field.displayLabel());
                }
                // The byte array is reused across cells, which keeps the UTF-8 alive for the write
                // call.
                utf8 = fitted.toUtf8();
                error = worksheet_write_string(sheet, sheetRow, col, utf8.constData(), nullptr);
                // Only the first 60 characters count, since column widths are capped at 60 anyway.
                width = textWidth(fitted.left(60));
                break;
            }
            }
            book.check(error);
            if (width > widths[size_t(c)])
                widths[size_t(c)] = width;
        }
        // On cancel this returns with `written` false. The workbook's destructor closes the
        // temporary, and `writeXlsx` never moves it into place.
        if ((row + 1) % progressStep == 0 && !tell(progress, row + 1, rows))
            return outcome;
    }
    for (int c = 0; c < columns; ++c)
        book.check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                                        qBound(6, widths[size_t(c)] + 2, 60), nullptr));
    // The workbook file is complete only after closing, so this must come before the outcome says
    // it was written.
    book.close();
    // The last call can still cancel, leaving `written` false.
    outcome.written = tell(progress, rows, rows);
    return outcome;
}

QString csvValue(RowSource &source, int row, const Field &field)
{
    switch (cellKind(field)) {
    case Cell::Integer:
    case Cell::Number:
        // Integers and floats go through QVariant's text, without grouping. A null value gives an
        // empty cell.
        return source.valueAt(row, field).toString();
    case Cell::Money: {
        const QVariant value = source.valueAt(row, field);
        if (!value.isValid() || value.isNull())
            return QString();
        // All four decimals when they are needed, two otherwise.
        QString text = value.value<Money>().toString();
        // Zeros are dropped only while more than two decimals remain. "12.3400" becomes "12.34",
        // and "12.3450" becomes "12.345".
        while (text.endsWith(u'0') && text.indexOf(u'.') < text.size() - 3)
            text.chop(1);
        return text;
    }
    default:
        // Every other kind, dates included, is written as its displayed text, passed through
        // csvText.
        return SpreadsheetText::csvText(source.displayTextAt(row, field));
    }
}

} // namespace

Outcome writeXlsx(RowSource &source, const QList<Field *> &fields, const QString &path,
                  const Progress &progress)
{
    BookFile::checkOutputTarget(path);
    // Fetching everything first makes recordCount cover all rows, not only those read so far.
    if (source.isReading())
        source.fetchAll();
    // The temporary goes with its lock when this returns, however it returns.
    const BookFile::Temporary temporary(path);
    Outcome outcome = writeXlsxTo(source, fields, path, temporary.path(), progress);
    // Only a finished write replaces the target. A cancelled one leaves the target as it was.
    if (outcome)
        moveIntoPlace(temporary.path(), path);
    return outcome;
}

Outcome writeCsv(RowSource &source, const QList<Field *> &fields, const QString &path,
                 const Progress &progress)
{
    BookFile::checkOutputTarget(path);
    if (source.isReading())
        source.fetchAll();
    // QSaveFile writes elsewhere and replaces the target only on commit, so every return before
    // commit, and every throw, leaves the target untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ZavoraError(failedMessage(path, file.errorString()));
    QStringList header;
    for (const Field *field : fields)
        header.append(SpreadsheetText::csvText(field->displayLabel()));
    // The byte order mark lets spreadsheet programs read the Chinese as UTF-8.
    QByteArray buffer = "\xEF\xBB\xBF" + header.join(u',').toUtf8() + "\r\n";
    const qint64 rows = source.isOpen() ? source.recordCount() : 0;
    if (!tell(progress, 0, rows))
        return {}; // QSaveFile drops the temporary file
    QStringList line;
    for (qint64 row = 0; row < rows; ++row) {
        line.clear();
        for (const Field *field : fields)
            line.append(csvValue(source, int(row), *field));
        buffer += line.join(u',').toUtf8();
        buffer += "\r\n";
        // The buffer is flushed once past 1 MiB, which bounds memory on large exports.
        if (buffer.size() > (1 << 20)) {
            if (file.write(buffer) != buffer.size())
                throw ZavoraError(failedMessage(path, file.errorString()));
            buffer.clear();
        }
        if ((row + 1) % progressStep == 0 && !tell(progress, row + 1, rows))
            return {};
    }
    // A short final write or a failed commit throws, and nothing replaces the target.
    if (file.write(buffer) != buffer.size() || !file.commit())
        throw ZavoraError(failedMessage(path, file.errorString()));
    Outcome outcome;
    outcome.written = tell(progress, rows, rows);
    return outcome;
}

QString cutRowsMessage(const Outcome &outcome)
{
    if (outcome.cutRows.isEmpty())
        return QString();
    // At most 20 row numbers are listed. The total count follows when there are more.
    const qsizetype shown = 20;
    QStringList rows;
    for (qsizetype i = 0; i < std::min(shown, outcome.cutRows.size()); ++i)
        rows << QString::number(outcome.cutRows.at(i));
    QString which = rows.join(u"、"_s);
    if (outcome.cutRows.size() > shown)
        which += u" 等 %1 行"_s.arg(outcome.cutRows.size());
    return u"第 %1 行的“%2”超过了 Excel 单元格能容纳的 32,767 个字符：工作簿中只保留了能容纳的部分，"
           "以“%3”标明。要保留全文，请导出为 CSV 文件。"_s.arg(which, outcome.cutFields.join(u"”、“"_s),
                                                                SpreadsheetText::cutMark());
}

bool isExportFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"xlsx"_s || suffix == u"csv"_s;
}

Outcome write(RowSource &source, const QList<Field *> &fields, const QString &path, const Progress &progress)
{
    BookFile::checkOutputTarget(path); // the book itself is refused as such, whatever its name
    if (!isExportFile(path))
        throw ZavoraError(u"只能导出为 Excel 工作簿（.xlsx）或 CSV 文件（.csv），不能写成“%1”。请换一个文件名。"_s.arg(
            QFileInfo(path).fileName()));
    // isExportFile already refused other names, so anything not .csv here is .xlsx.
    if (path.endsWith(u".csv"_s, Qt::CaseInsensitive))
        return writeCsv(source, fields, path, progress);
    return writeXlsx(source, fields, path, progress);
}

} // namespace ListExport
