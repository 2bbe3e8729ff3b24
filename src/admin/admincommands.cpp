/*
 * Implements each zavora-admin command as a function over a logged-in AdminSession, and registers
 * the commands in the table that adminCommands returns. Each command reads its options through the
 * session and writes results with session.out and warnings or failures with session.err. Each
 * returns an AdminExit code. A command line found wrong while running is thrown as
 * AdminUsageError. The commands that copy the whole book or one unit check the copy rights against
 * the session's guarder before writing. Output paths are made absolute before use, and report
 * validates its period options through readPeriod.
 */
#include "admincommand.h"

#include "adminsession.h"
#include "book/bookfile.h"
#include "book/sqlexec.h"
#include "datamodule/copyrights.h"
#include "datamodule/listviews.h"
#include "expensereportkinds.h"
#include "listexport.h"
#include "replication.h"
#include "reportexport.h"
#include "reportlayout.h"
#include "reportrenderer.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Integrity and references: prints "完好", or each problem and fails.
int check(AdminSession &session)
{
    const QSqlDatabase db = session.data().connection();
    QStringList problems;
    {
        // SQLite answers with a single row "ok" when the file is sound, and otherwise with one row
        // per problem; only the non-"ok" rows are kept.
        QSqlQuery query = execSql(db, u"PRAGMA integrity_check"_s);
        while (query.next()) {
            const QString line = query.value(0).toString();
            if (line != u"ok"_s)
                problems << u"完整性：%1"_s.arg(line);
        }
    }
    {
        // Each row returned is one violating row: column 0 is the table, column 1 its rowid and
        // column 2 the referenced table, so any row is a problem.
        QSqlQuery query = execSql(db, u"PRAGMA foreign_key_check"_s);
        while (query.next())
            problems << u"引用：表 %1 的第 %2 行引用了 %3 中不存在的记录"_s.arg(
                query.value(0).toString(), query.value(1).toString(), query.value(2).toString());
    }
    // Problems go to stdout one per line, and the count with the advice goes to stderr; the exit
    // code is Failed even for one problem.
    if (problems.isEmpty()) {
        session.out(u"完好"_s);
        return AdminExit::Ok;
    }
    for (const QString &problem : std::as_const(problems))
        session.out(problem);
    session.err(u"账簿有 %1 处问题。请从备份恢复账簿，或联系管理员。"_s.arg(problems.size()));
    return AdminExit::Failed;
}

// A consistent copy of the book while other programs keep writing.
int backup(AdminSession &session)
{
    // The rights are checked before anything is copied.
    CopyRights::requireWholeBook(session.data().connection(), session.guarder());
    const QString target = QFileInfo(session.option(u"out"_s)).absoluteFilePath();
    BookFile::backup(session.bookPath(), target, true);
    // The size is rounded up to whole KB: 1 025 bytes gives (1025 + 1023) / 1024 = 2, and an empty
    // file gives 0.
    session.out(u"已将账簿备份到 %1（%2 KB）。"_s.arg(QDir::toNativeSeparators(target))
                    .arg((QFileInfo(target).size() + 1023) / 1024));
    return AdminExit::Ok;
}

// A list as its window exports it: the window's default view, to .xlsx or,
// for a name ending in .csv, UTF-8 CSV.
int exportList(AdminSession &session)
{
    // An unknown list name is a usage error whose message lists every known name, joined with "、".
    const QString list = session.argument();
    const ListView *view = findListView(list);
    if (!view) {
        QStringList names;
        for (const ListView &known : listViews())
            names << known.name;
        throw AdminUsageError(u"没有列表“%1”。可以导出的列表：%2。"_s.arg(list, names.join(u"、"_s)));
    }
    const QString target = QFileInfo(session.option(u"out"_s)).absoluteFilePath();
    BookFile::checkOutputTarget(target); // the book itself is refused as such, whatever its name
    // The extension is checked only after the target itself has been accepted.
    if (!ListExport::isExportFile(target))
        throw AdminUsageError(u"--out 的文件名应以 .xlsx 或 .csv 结尾，而不是“%1”。"_s.arg(session.option(u"out"_s)));
    RowSource *source = session.data().rowSource(view->sourceName);
    // The source must be open before its fields and record count are read.
    source->open();
    // The columns the list window shows: the fields of its default view, each
    // once, in the row source's field order (the window only shows and hides).
    QList<Field *> fields = source->fields().visibleFields();
    if (!view->selectedFields.isEmpty()) {
        const QList<Field *> chosen = source->fields().fieldsByNames(view->selectedFields);
        fields.clear();
        for (const auto &field : source->fields())
            if (chosen.contains(field.get()))
                fields << field.get();
    }
    // A non-empty message about cut rows goes to stderr, and the exit code stays Ok; the count
    // printed is the source's record count.
    const ListExport::Outcome outcome = ListExport::write(*source, fields, target);
    session.out(u"已将 %1 条记录导出到 %2。"_s.arg(source->recordCount()).arg(QDir::toNativeSeparators(target)));
    if (const QString cut = ListExport::cutRowsMessage(outcome); !cut.isEmpty())
        session.err(cut);
    return AdminExit::Ok;
}

// Whether the replica's --out may be written: an existing file only with --force.
bool mayWriteReplica(AdminSession &session, const QString &target)
{
    // Returning false makes the caller exit with Failed, not Usage.
    if (session.hasFlag(u"force"_s) || !QFileInfo::exists(target))
        return true;
    session.err(u"文件 %1 已经存在，没有被覆盖。要替换它，请加上 --force。"_s.arg(
        QDir::toNativeSeparators(target)));
    return false;
}

// The unit named by --unit: its name (one unit of that name) or its key.
QString unitKey(AdminSession &session)
{
    // The text is compared with Name as given and with DepartmentID after upper-casing, so a key
    // typed in lower case still matches a key stored in upper case.
    const QString unit = session.option(u"unit"_s);
    QSqlQuery query = execSql(session.data().connection(),
                              u"SELECT DepartmentID FROM Departments WHERE Name = ? OR DepartmentID = ?"_s,
                              { unit, unit.toUpper() });
    QStringList keys;
    while (query.next())
        keys << query.value(0).toString();
    if (keys.isEmpty())
        throw ZavoraError(u"账簿中没有名为“%1”的部门或办事处。"_s.arg(unit));
    // For example, two departments both named by the --unit text give this error, and the user
    // must then pass the key.
    if (keys.size() > 1)
        throw ZavoraError(u"账簿中有 %1 个名为“%2”的部门或办事处，请用它的编号（GUID）指定。"_s.arg(keys.size()).arg(unit));
    return keys.first();
}

// The office database of one unit: the book's filters for the unit and every unit below it.
int officeDatabase(AdminSession &session)
{
    const QString target = QFileInfo(session.option(u"out"_s)).absoluteFilePath();
    // The unit is resolved and the rights are checked before the target file is looked at, so a
    // refused user gets no message about the file.
    const QString unit = unitKey(session);
    CopyRights::requireUnit(session.data().connection(), session.guarder(), *Guid::fromString(unit));
    if (!mayWriteReplica(session, target))
        return AdminExit::Failed;
    Replication::ReplicaOptions options;
    options.replace = session.hasFlag(u"force"_s);
    // The description uses the --unit text exactly as typed, not the resolved key.
    options.description = session.option(u"unit"_s) + u"的副本"_s;
    // A partial replica carries the book's stored filters, restricted to the departments in the
    // unit's scope, with the unit as its own department.
    options.partial = true;
    options.filters = Replication::storedFilters(session.bookPath());
    options.departments = Replication::departmentScope(session.bookPath(), unit);
    options.ownDepartment = unit;
    Replication::createReplica(session.bookPath(), target, options);
    session.out(u"成功创建了%1的数据库：%2。"_s.arg(session.option(u"unit"_s), QDir::toNativeSeparators(target)));
    return AdminExit::Ok;
}

int fullReplica(AdminSession &session)
{
    // A full replica needs rights over the whole book and takes no filters or department scope.
    CopyRights::requireWholeBook(session.data().connection(), session.guarder());
    const QString target = QFileInfo(session.option(u"out"_s)).absoluteFilePath();
    if (!mayWriteReplica(session, target))
        return AdminExit::Failed;
    Replication::ReplicaOptions options;
    options.description = u"Description"_s;
    options.replace = session.hasFlag(u"force"_s);
    Replication::createReplica(session.bookPath(), target, options);
    session.out(u"成功创建副本：%1。"_s.arg(QDir::toNativeSeparators(target)));
    return AdminExit::Ok;
}

// import brings the other book's changes in, export sends this book's out, both does both.
int syncBooks(AdminSession &session)
{
    // The mode must be one of the three map keys, compared case-sensitively, so "Import" is a
    // usage error.
    const QString mode = session.option(u"mode"_s);
    const QMap<QString, Replication::SyncMode> modes = { { u"import"_s, Replication::SyncMode::Import },
                                                         { u"export"_s, Replication::SyncMode::Export },
                                                         { u"both"_s, Replication::SyncMode::Both } };
    if (!modes.contains(mode))
        throw AdminUsageError(u"--mode 只能是 import、export 或 both。"_s);
    const QString target = QFileInfo(session.option(u"with"_s)).absoluteFilePath();
    const Replication::SyncResult result = Replication::synchronize(session.bookPath(), target, modes.value(mode));
    session.out(u"资料更新成功完成：收到 %1 行，送出 %2 行，记录冲突 %3 个。"_s.arg(result.rowsIn)
                    .arg(result.rowsOut)
                    .arg(result.conflicts));
    // The refused-rows line is printed only when some rows were refused; it goes to stdout and
    // does not change the exit code.
    if (result.refused > 0)
        session.out(u"办事处数据库送来了不属于它的记录：%1 行未被采用，已记入完整账套的冲突列表。"_s.arg(result.refused));
    return AdminExit::Ok;
}

// The period options of a report (--year, --quarter, --month, --from/--to)
// into `period`; the message of a usage error when one is missing, impossible
// or not the report's.
std::optional<QString> readPeriod(const AdminSession &session, const ExpenseReportKind &kind,
                                  ReportPeriodChoice &period)
{
    // Each period kind names exactly the options it needs; every other period option must be
    // absent.
    QStringList needed;
    switch (kind.period) {
    case ReportPeriodKind::Year:
        needed = { u"year"_s };
        break;
    case ReportPeriodKind::Quarter:
        needed = { u"year"_s, u"quarter"_s };
        break;
    case ReportPeriodKind::Month:
        needed = { u"year"_s, u"month"_s };
        break;
    case ReportPeriodKind::DateRange:
        needed = { u"from"_s, u"to"_s };
        break;
    }
    // Options are checked in the order year, quarter, month, from, to, and the first mismatch is
    // returned. A month report given --quarter 2 gets "不用选项 --quarter（它需要 --year 和 --month）".
    for (const QString &option : { u"year"_s, u"quarter"_s, u"month"_s, u"from"_s, u"to"_s }) {
        const bool given = !session.option(option).isEmpty();
        if (given && !needed.contains(option))
            return u"报表 %1 不用选项 --%2（它需要 --%3）。"_s.arg(kind.name, option, needed.join(u" 和 --"_s));
        if (!given && needed.contains(option))
            return u"报表 %1 需要选项 --%2。"_s.arg(kind.name, option);
    }
    // Non-numeric text and out-of-range values both give nullopt; --month 13 or --month x fails
    // the 1–12 check alike.
    auto number = [&](const QString &option, int low, int high) -> std::optional<int> {
        bool ok = false;
        const int value = session.option(option).toInt(&ok);
        return ok && value >= low && value <= high ? std::optional(value) : std::nullopt;
    };
    // Only 10-character text is parsed, so "2024-2-9" is rejected even though ISO parsing might
    // accept it.
    auto date = [&](const QString &option) {
        const QString text = session.option(option);
        return text.size() == 10 ? QDate::fromString(text, Qt::ISODate) : QDate();
    };
    if (needed.contains(u"year"_s)) {
        const std::optional<int> year = number(u"year"_s, 1000, 9999);
        if (!year)
            return u"--year 应是四位数的年份（如 2024），而不是“%1”。"_s.arg(session.option(u"year"_s));
        period.year = *year;
    }
    if (needed.contains(u"quarter"_s)) {
        const std::optional<int> quarter = number(u"quarter"_s, 1, 4);
        if (!quarter)
            return u"--quarter 应是 1 到 4 的季度，而不是“%1”。"_s.arg(session.option(u"quarter"_s));
        // Quarter and month both write period.number; no kind needs both, so one never overwrites
        // the other.
        period.number = *quarter;
    }
    if (needed.contains(u"month"_s)) {
        const std::optional<int> month = number(u"month"_s, 1, 12);
        if (!month)
            return u"--month 应是 1 到 12 的月份，而不是“%1”。"_s.arg(session.option(u"month"_s));
        period.number = *month;
    }
    if (kind.period == ReportPeriodKind::DateRange) {
        for (const QString &option : { u"from"_s, u"to"_s })
            if (!date(option).isValid())
                return u"--%1 应是 YYYY-MM-DD 形式的日期（如 2024-02-29），而不是“%2”。"_s.arg(option,
                                                                                          session.option(option));
        period.begin = date(u"from"_s);
        period.end = date(u"to"_s);
        // A range whose ends are equal is accepted as one day.
        if (period.begin > period.end)
            return u"--from 的日期 %1 晚于 --to 的日期 %2。"_s.arg(session.option(u"from"_s), session.option(u"to"_s));
    }
    return std::nullopt;
}

// One of the expense reports, made as the main window makes it, to a PDF (the
// printed pages) or to CSV, HTML or Excel (its printed lines).
int report(AdminSession &session)
{
    const ExpenseReportKind *kind = findExpenseReportKind(session.argument());
    if (!kind) {
        QStringList names;
        for (const ExpenseReportKind &known : expenseReportKinds())
            names << known.name;
        throw AdminUsageError(u"没有报表“%1”。可以输出的报表：%2。"_s.arg(session.argument(), names.join(u"、"_s)));
    }
    const QString target = QFileInfo(session.option(u"out"_s)).absoluteFilePath();
    // The format is chosen from the extension of --out.
    const std::optional<ReportExport::Format> format = ReportExport::formatFor(target);
    if (!format)
        throw AdminUsageError(u"--out 的文件名应以 .pdf、.csv、.html 或 .xlsx 结尾，而不是“%1”。"_s.arg(session.option(u"out"_s)));
    ReportPeriodChoice period;
    // Period problems become usage errors, so they exit with AdminExit::Usage.
    if (const std::optional<QString> problem = readPeriod(session, *kind, period))
        throw AdminUsageError(*problem);
    const std::unique_ptr<TCustomSaleReport> report
        = makeExpenseReport(*kind, session.data().connection(), session.guarder().UserName, period);
    QString title;
    int pages = 0;
    // The PDF path lays the report out while writing and counts only complete pages. The other
    // formats prepare the whole document first and take its page count.
    if (*format == ReportExport::Format::Pdf) {
        // Laid out page by page as the pages are written: one page held at a time.
        const std::unique_ptr<ReportLayoutJob> layout = report->startLayout();
        layout->setKeepRows(false);
        ReportRenderer::writePdf(layout->document(), ReportRenderer::pagesOf(*layout), target);
        title = layout->document().title;
        pages = layout->completePages();
    } else {
        const ReportDocument document = report->prepare();
        ReportExport::write(document, target, *format);
        title = document.title;
        pages = document.pageCount();
    }
    session.out(u"已将报表“%1”（%2 页）保存到 %3。"_s.arg(title).arg(pages).arg(QDir::toNativeSeparators(target)));
    return AdminExit::Ok;
}

} // namespace

const QList<AdminCommand> &adminCommands()
{
    // The table is built once, on the first call. Its entries are positional: name, options,
    // required, synopsis, summary, run, then optional argument and flags. Report requires only
    // --out because readPeriod checks the period options.
    static const QList<AdminCommand> commands {
        { u"check"_s, {}, {}, QString(), u"检查账簿的完整性和记录之间的引用；完好时输出“完好”，否则列出每个问题"_s, check },
        { u"backup"_s, { u"out"_s }, { u"out"_s }, u"--out 文件"_s,
          u"把账簿备份到文件（其他程序可同时使用账簿）；已有的文件被替换"_s, backup },
        { u"export"_s, { u"out"_s }, { u"out"_s }, u"--out 文件.xlsx|文件.csv"_s,
          u"把列表（visits、ploies、daily-expenses、product-sales、business-sales、business-corps、hospitals、"
          "linkmans、products、employees、trains）导出为 Excel 工作簿或 UTF-8 的 CSV 文件"_s,
          exportList, u"列表"_s },
        { u"office-db"_s, { u"unit"_s, u"out"_s }, { u"unit"_s, u"out"_s }, u"--unit 名称 --out 文件 [--force]"_s,
          u"为一个办事处（及其下属部门）创建办事处数据库；已有的文件只在给出 --force 时被替换"_s, officeDatabase,
          {}, { u"force"_s } },
        { u"replica"_s, { u"out"_s }, { u"out"_s }, u"--out 文件 [--force]"_s,
          u"创建账簿的完整副本；已有的文件只在给出 --force 时被替换"_s, fullReplica, {}, { u"force"_s } },
        { u"sync"_s, { u"with"_s, u"mode"_s }, { u"with"_s, u"mode"_s }, u"--with 文件 --mode import|export|both"_s,
          u"与另一个副本交换修改，输出双方更新的行数和冲突数"_s, syncBooks },
        { u"report"_s, { u"out"_s, u"year"_s, u"quarter"_s, u"month"_s, u"from"_s, u"to"_s }, { u"out"_s },
          u"--out 文件.pdf|.csv|.html|.xlsx [--year 年 [--quarter 季度|--month 月] | --from 日期 --to 日期]"_s,
          u"输出费用报表：year（--year）、quarter（--year --quarter）、month（--year --month）、"
          "personal（--from --to，日期为 YYYY-MM-DD）、month-personal（--year --month）、"
          "quarter-personal（--year --quarter）、visit-detail（--from --to）、ploy-detail（--from --to）"_s,
          report, u"报表"_s },
    };
    return commands;
}
