#include "admincommand.h"

#include "adminsession.h"
#include "book/bookfile.h"
#include "book/sqlexec.h"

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

} // namespace

const QList<AdminCommand> &adminCommands()
{
    static const QList<AdminCommand> commands {
        { u"check"_s, {}, {}, QString(), u"检查账簿的完整性和记录之间的引用；完好时输出“完好”，否则列出每个问题"_s, check },
        { u"backup"_s, { u"out"_s }, { u"out"_s }, u"--out 文件"_s,
          u"把账簿备份到文件（其他程序可同时使用账簿）；已有的文件被替换"_s, backup },
    };
    return commands;
}
