#include "admincommand.h"

#include "adminsession.h"
#include "book/bookfile.h"
#include "book/sqlexec.h"
#include "listexport.h"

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
        QSqlQuery query = execSql(db, u"PRAGMA integrity_check"_s);
        while (query.next()) {
            const QString line = query.value(0).toString();
            if (line != u"ok"_s)
                problems << u"完整性：%1"_s.arg(line);
        }
    }
    {
        QSqlQuery query = execSql(db, u"PRAGMA foreign_key_check"_s);
        while (query.next())
            problems << u"引用：表 %1 的第 %2 行引用了 %3 中不存在的记录"_s.arg(
                query.value(0).toString(), query.value(1).toString(), query.value(2).toString());
    }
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
    const QString target = QFileInfo(session.option(u"out"_s)).absoluteFilePath();
    BookFile::backup(session.bookPath(), target, true);
    session.out(u"已将账簿备份到 %1（%2 KB）。"_s.arg(QDir::toNativeSeparators(target))
                    .arg((QFileInfo(target).size() + 1023) / 1024));
    return AdminExit::Ok;
}

// The lists `export` knows, with the data module's row source of each.
const QList<std::pair<QString, QString>> &exportLists()
{
    static const QList<std::pair<QString, QString>> lists {
        { u"visits"_s, u"adsVisits"_s },
        { u"ploies"_s, u"adsPloies"_s },
        { u"daily-expenses"_s, u"adsDailyExpenses"_s },
        { u"product-sales"_s, u"adstProductSales"_s },
        { u"business-sales"_s, u"adsBusinessSales"_s },
        { u"business-corps"_s, u"adsBusinessCorps"_s },
        { u"hospitals"_s, u"adsHospitals"_s },
        { u"linkmans"_s, u"adsLinkmans"_s },
        { u"products"_s, u"adsProducts"_s },
        { u"employees"_s, u"adsEmployees"_s },
        { u"trains"_s, u"adsTrains"_s },
    };
    return lists;
}

// A list as its window exports it: the visible fields (until the list windows
// give their default views), to .xlsx or, for a name ending in .csv, UTF-8 CSV.
int exportList(AdminSession &session)
{
    const QString list = session.argument();
    QString sourceName;
    QStringList names;
    for (const auto &[name, source] : exportLists()) {
        names << name;
        if (name == list)
            sourceName = source;
    }
    if (sourceName.isEmpty()) {
        session.err(u"没有列表“%1”。可以导出的列表：%2。"_s.arg(list, names.join(u"、"_s)));
        return AdminExit::Usage;
    }
    RowSource *source = session.data().rowSource(sourceName);
    source->open();
    const QString target = QFileInfo(session.option(u"out"_s)).absoluteFilePath();
    ListExport::write(*source, source->fields().visibleFields(), target);
    session.out(u"已将 %1 条记录导出到 %2。"_s.arg(source->recordCount()).arg(QDir::toNativeSeparators(target)));
    return AdminExit::Ok;
}

} // namespace

const QList<AdminCommand> &adminCommands()
{
    static const QList<AdminCommand> commands {
        { u"check"_s, {}, {}, QString(), u"检查账簿的完整性和记录之间的引用；完好时输出“完好”，否则列出每个问题"_s, check },
        { u"backup"_s, { u"out"_s }, { u"out"_s }, u"--out 文件"_s,
          u"把账簿备份到文件（其他程序可同时使用账簿）；已有的文件被替换"_s, backup },
        { u"export"_s, { u"out"_s }, { u"out"_s }, u"--out 文件.xlsx|文件.csv"_s,
          u"把列表（visits、ploies、daily-expenses、product-sales、business-sales、business-corps、hospitals、"
          "linkmans、products、employees、trains）导出为 Excel 工作簿或 UTF-8 的 CSV 文件"_s,
          exportList, u"列表"_s },
    };
    return commands;
}
