// zavora-admin as a script runs it: the command line and its exit codes, the
// login, check on a sound and on a damaged sample book, a backup taken while
// another program keeps writing, the expense reports written to files, outputs
// that would destroy the book, a backup of a damaged book, replacing existing
// files, temporaries of killed runs, and who may copy what.

#include "book/bookconnection.h"
#include "book/bookfile.h"
#include "book/zavoradbsetting.h"
#include "booktesthelpers.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "expensefixture.h"
#include "expensereportkinds.h"
#include "reportexport.h"
#include "testmain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <memory>

using namespace Qt::StringLiterals;
using BookTest::run;
using BookTest::value;

namespace {

// Outcome of one run of the admin program; exitCode stays -1 when the run timed out or did not end
// normally, so a test expecting 0, 1 or 2 fails then.
struct Result
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Builds the child's environment from this process's, always dropping an inherited ZAVORA_PASSWORD
// first so an outer setting cannot reach a test; std::nullopt leaves it unset, any other value, an
// empty one included, sets it.
QProcessEnvironment environment(const std::optional<QString> &password)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"ZAVORA_PASSWORD"_s);
    if (password)
        env.insert(u"ZAVORA_PASSWORD"_s, *password);
    return env;
}

// Starts the admin executable at the path the build gives as ZAVORA_ADMIN without waiting; tests
// that act on the running process pair it with finish.
void start(QProcess &process, const QStringList &arguments, const std::optional<QString> &password)
{
    process.setProcessEnvironment(environment(password));
    process.start(QStringLiteral(ZAVORA_ADMIN), arguments);
}

Result finish(QProcess &process)
{
    // waitForFinished returns false for a process that has already stopped, so the state is
    // checked first; a run still going after 120 s yields the default Result.
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(120'000))
        return {};
    // A crash or a kill maps to -1 instead of the code Qt reports for it; both streams are decoded
    // as UTF-8.
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
             QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError()) };
}

// Runs one command to completion. The default sets ZAVORA_PASSWORD to an empty string, with which
// the administrator runs below succeed; std::nullopt runs with no password at all.
Result admin(const QStringList &arguments, const std::optional<QString> &password = QString())
{
    QProcess process;
    start(process, arguments, password);
    return finish(process);
}

// SHA-256 of a file's whole contents; a missing or unreadable file gives an empty QByteArray,
// which never equals a real digest.
QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestAdmin : public QObject
{
    Q_OBJECT

private:
    // Holds every file the tests make and is removed with the test object.
    QTemporaryDir m_dir;
    // Generated once in initTestCase; tests that change a book work on a copy, so the sample stays
    // as generated for the others.
    QString m_sample;

    // Names the book and the administrator; the password travels in the environment, since the
    // program refuses it on the command line.
    QStringList login(const QString &book) const
    {
        return { u"--book"_s, book, u"--user"_s, u"管理员"_s };
    }

private slots:
    // Generates a sample book with 300 visits over 2023 and 2024 from the model book; a failure or
    // a 120 s timeout stops the whole test case.
    void initTestCase()
    {
        m_sample = m_dir.filePath(u"示例.zvr"_s);
        QProcess generator;
        generator.start(QStringLiteral(ZAVORA_SAMPLEBOOK),
                        { m_sample, u"--visits"_s, u"300"_s, u"--years"_s, u"2023-2024"_s, u"--model"_s,
                          QStringLiteral(ZAVORA_MODEL_BOOK) });
        QVERIFY(generator.waitForFinished(120'000));
        QCOMPARE(generator.exitCode(), 0);
    }

    // Each row gives the arguments, the expected exit code and a phrase the output must contain; 2
    // marks a usage error, 1 a book or login that cannot be used. The @ words are placeholders
    // that commandLine replaces with this run's paths.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QTest::newRow("help") << QStringList { u"--help"_s } << 0 << u"backup --out 文件"_s;
        QTest::newRow("no command") << QStringList() << 2 << u"没有给出命令"_s;
        QTest::newRow("unknown command") << QStringList { u"frobnicate"_s } << 2 << u"没有命令“frobnicate”"_s;
        QTest::newRow("no book") << QStringList { u"check"_s, u"--user"_s, u"管理员"_s } << 2 << u"需要选项 --book"_s;
        QTest::newRow("backup without --out") << QStringList { u"backup"_s, u"@login"_s } << 2 << u"需要选项 --out"_s;
        QTest::newRow("option of another command")
            << QStringList { u"check"_s, u"@login"_s, u"--out"_s, u"x"_s } << 2 << u"没有选项 --out"_s;
        QTest::newRow("password as an argument")
            << QStringList { u"check"_s, u"@login"_s, u"--password"_s, u"x"_s } << 2 << u"密码不能写在命令行上"_s;
        QTest::newRow("missing book") << QStringList { u"check"_s, u"--book"_s, u"/nowhere/x.zvr"_s, u"--user"_s,
                                                       u"管理员"_s }
                                      << 1 << u"不存在"_s;
        QTest::newRow("folder as the book") << QStringList { u"check"_s, u"--book"_s, u"@dir"_s, u"--user"_s,
                                                             u"管理员"_s }
                                            << 1 << u"是文件夹，不是账簿文件"_s;
        QTest::newRow("unknown user")
            << QStringList { u"check"_s, u"@book"_s, u"--user"_s, u"无名氏"_s } << 1 << u"没有用户“无名氏”"_s;
        // A report's period: missing, impossible, or not the report's.
        QTest::newRow("report without its year")
            << QStringList { u"report"_s, u"year"_s, u"@login"_s, u"--out"_s, u"@csv"_s } << 2 << u"需要选项 --year"_s;
        QTest::newRow("quarter without its quarter")
            << QStringList { u"report"_s, u"quarter-personal"_s, u"@login"_s, u"--out"_s, u"@csv"_s, u"--year"_s,
                             u"2024"_s }
            << 2 << u"需要选项 --quarter"_s;
        QTest::newRow("month 13") << QStringList { u"report"_s, u"month"_s, u"@login"_s, u"--out"_s, u"@csv"_s,
                                                   u"--year"_s, u"2024"_s, u"--month"_s, u"13"_s }
                                  << 2 << u"--month 应是 1 到 12 的月份"_s;
        QTest::newRow("quarter 5") << QStringList { u"report"_s, u"quarter"_s, u"@login"_s, u"--out"_s, u"@csv"_s,
                                                    u"--year"_s, u"2024"_s, u"--quarter"_s, u"5"_s }
                                   << 2 << u"--quarter 应是 1 到 4 的季度"_s;
        QTest::newRow("year that is no year") << QStringList { u"report"_s, u"year"_s, u"@login"_s, u"--out"_s,
                                                               u"@csv"_s, u"--year"_s, u"二〇二四"_s }
                                              << 2 << u"--year 应是四位数的年份"_s;
        // 2023 is not a leap year, so the date does not exist and --from is refused as malformed.
        QTest::newRow("29 February 2023")
            << QStringList { u"report"_s, u"personal"_s, u"@login"_s, u"--out"_s, u"@csv"_s, u"--from"_s,
                             u"2023-02-29"_s, u"--to"_s, u"2023-03-31"_s }
            << 2 << u"--from 应是 YYYY-MM-DD 形式的日期"_s;
        QTest::newRow("range without its end")
            << QStringList { u"report"_s, u"visit-detail"_s, u"@login"_s, u"--out"_s, u"@csv"_s, u"--from"_s,
                             u"2024-01-01"_s }
            << 2 << u"需要选项 --to"_s;
        // --from lies one day after --to.
        QTest::newRow("range backwards")
            << QStringList { u"report"_s, u"ploy-detail"_s, u"@login"_s, u"--out"_s, u"@csv"_s, u"--from"_s,
                             u"2024-03-02"_s, u"--to"_s, u"2024-03-01"_s }
            << 2 << u"晚于 --to 的日期"_s;
        QTest::newRow("month of a year report")
            << QStringList { u"report"_s, u"year"_s, u"@login"_s, u"--out"_s, u"@csv"_s, u"--year"_s, u"2024"_s,
                             u"--month"_s, u"2"_s }
            << 2 << u"报表 year 不用选项 --month"_s;
        QTest::newRow("unknown report") << QStringList { u"report"_s, u"weekly"_s, u"@login"_s, u"--out"_s,
                                                         u"@csv"_s, u"--year"_s, u"2024"_s }
                                        << 2 << u"没有报表“weekly”"_s;
        QTest::newRow("report to a .doc") << QStringList { u"report"_s, u"year"_s, u"@login"_s, u"--out"_s,
                                                           u"x.doc"_s, u"--year"_s, u"2024"_s }
                                          << 2 << u"--out 的文件名应以 .pdf"_s;
        QTest::newRow("unknown list") << QStringList { u"export"_s, u"visitors"_s, u"@login"_s, u"--out"_s, u"@csv"_s }
                                      << 2 << u"没有列表“visitors”"_s;
        // A list goes to the files its writers make, nothing else.
        for (const QString &name : { u"usage.xls"_s, u"usage.txt"_s, u"usage"_s })
            QTest::addRow("export to %s", qPrintable(name))
                << QStringList { u"export"_s, u"hospitals"_s, u"@login"_s, u"--out"_s, m_dir.filePath(name) } << 2
                << u"--out 的文件名应以 .xlsx 或 .csv 结尾"_s;
        QTest::newRow("sync mode") << QStringList { u"sync"_s, u"@login"_s, u"--with"_s, u"@csv"_s, u"--mode"_s,
                                                    u"all"_s }
                                   << 2 << u"--mode 只能是"_s;
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        QStringList filled;
        // @login expands to four arguments, @book to two, @dir and @csv to one path each; the @csv
        // file must never come into being.
        for (const QString &argument : std::as_const(arguments)) {
            if (argument == u"@login"_s)
                filled << login(m_sample);
            else if (argument == u"@book"_s)
                filled << u"--book"_s << m_sample;
            else if (argument == u"@dir"_s)
                filled << m_dir.path();
            else if (argument == u"@csv"_s)
                filled << m_dir.filePath(u"usage.csv"_s);
            else
                filled << argument;
        }
        const Result result = admin(filled);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2((result.out + result.err).contains(says), qPrintable(result.out + result.err));
        // Every usage error in one form: the program's name, the problem, the way to the help.
        if (exitCode == 2)
            QVERIFY2(result.err.startsWith(u"zavora-admin："_s) && result.err.contains(u"用 zavora-admin --help 查看用法"_s),
                     qPrintable(result.err));
        // Every message in Chinese: no line of the engine's or a library's English.
        for (const QString &foreign : { u"[ERROR]"_s, u"QStandardPaths"_s, u"QSqlDatabase"_s, u"constraint"_s })
            QVERIFY2(!result.err.contains(foreign), qPrintable(result.err));
        // No row may leave an output file behind, whether the run was refused or only printed
        // help.
        QVERIFY(!QFile::exists(m_dir.filePath(u"usage.csv"_s)));
        for (const QString &name : { u"usage.xls"_s, u"usage.txt"_s, u"usage"_s })
            QVERIFY(!QFile::exists(m_dir.filePath(name)));
    }

    // The year report of the book with hand-computed figures: its CSV holds the
    // printed lines with plain amounts, the same file the report made in this
    // process gives; the PDF's text has the same figures.
    void reportWritesFiles()
    {
        // The model book filled with hand-written expenses, whose figures the checked lines below
        // were computed from.
        const QString book = m_dir.filePath(u"费用.zvr"_s);
        QVERIFY(QFile::copy(QStringLiteral(ZAVORA_MODEL_BOOK), book));
        // Owner read and write are set so the copy can be written by fillExpenseBook and by the
        // program.
        QFile::setPermissions(book, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // fillExpenseBook returns an empty string on success, otherwise the message shown on
        // failure.
        const QString error = fillExpenseBook(book);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QStringList year { u"--year"_s, u"2003"_s };

        const QString csv = m_dir.filePath(u"year.csv"_s);
        const Result written = admin(QStringList { u"report"_s, u"year"_s, u"--out"_s, csv } + year + login(book));
        QCOMPARE(written.exitCode, 0);
        QVERIFY2(written.out.contains(u"2003年费用汇总表"_s), qPrintable(written.out + written.err));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The CSV ends lines with CRLF and lines are matched whole. 甲药 is 30.50 + 2.00 + 40.00 =
        // 72.50 with an empty third quarter; the totals row is 147.50 + 32.00 + 11.00 + 60.00 =
        // 250.50; 丙药 has no spending, so all its amount cells are empty.
        const QStringList lines = text.split(u"\r\n"_s);
        for (const QString &line : { u"项目,第一季度,第二季度,第三季度,第四季度,合计,备注"_s, u"活动费用"_s,
                                     u"甲药,30.50,2.00,,40.00,72.50"_s, u"丙药,,,,,"_s, u"（未指定）,,,,5.00,5.00"_s,
                                     u"合计,147.50,32.00,11.00,60.00,250.50"_s, u"制表人：管理员"_s })
            QVERIFY2(lines.contains(line), qPrintable(line));

        // The same report made here, as the window makes it.
        {
            // The login window callback always answers with the administrator for the department
            // asked about, so ConnectBook logs in without a dialog.
            TZavoraGuarder guarder;
            guarder.setLoginWindow([](const Guid &department) {
                return std::optional(
                    TZavoraGuarder::LoginChoice { department, TZavoraGuarder::AdministratorID, u"管理员"_s, {} });
            });
            TZavoraData data(guarder);
            data.ConnectBook(book);
            const QString here = m_dir.filePath(u"year-here.csv"_s);
            // Builds the year report for 2003 in this process and writes it as CSV; its text must
            // equal the program's file exactly.
            ReportExport::writeCsv(makeExpenseReport(*findExpenseReportKind(u"year"_s), data.connection(),
                                                     guarder.UserName, { 2003, 0, {}, {} })
                                       ->prepare(),
                                   here);
            QFile same(here);
            QVERIFY(same.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(same.readAll()), text);
        }

        const QString pdf = m_dir.filePath(u"year.pdf"_s);
        QCOMPARE(admin(QStringList { u"report"_s, u"year"_s, u"--out"_s, pdf } + year + login(book)).exitCode, 0);
        // pdftotext, an external tool, prints the PDF's text to standard output when given "-"; if
        // it cannot start, the wait fails.
        QProcess pdftotext;
        pdftotext.start(u"pdftotext"_s, { pdf, u"-"_s });
        QVERIFY(pdftotext.waitForFinished(60'000));
        const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
        for (const QString &figure : { u"2003年费用汇总表"_s, u"华东医药有限公司"_s, u"72.50"_s, u"147.50"_s,
                                       u"250.50"_s, u"（未指定）"_s })
            QVERIFY2(printed.contains(figure), qPrintable(figure));

        // The other formats and reports write files too.
        const QString xlsx = m_dir.filePath(u"ploies.xlsx"_s);
        QCOMPARE(admin(QStringList { u"report"_s, u"ploy-detail"_s, u"--out"_s, xlsx, u"--from"_s, u"2003-01-01"_s,
                                     u"--to"_s, u"2003-12-31"_s }
                       + login(book))
                     .exitCode,
                 0);
        QFile workbook(xlsx);
        QVERIFY(workbook.open(QIODevice::ReadOnly));
        // An .xlsx file is a ZIP archive, and those begin with the bytes PK.
        QCOMPARE(workbook.read(2), QByteArray("PK"));
        const QString html = m_dir.filePath(u"personal.html"_s);
        // quarter-personal for the fourth quarter of 2003, written as HTML.
        QCOMPARE(admin(QStringList { u"report"_s, u"quarter-personal"_s, u"--out"_s, html, u"--year"_s, u"2003"_s,
                                     u"--quarter"_s, u"4"_s }
                       + login(book))
                     .exitCode,
                 0);
        QFile page(html);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString body = QString::fromUtf8(page.readAll());
        QVERIFY(body.contains(u"2003年4季度个人费用表"_s) && body.contains(u"20.00"_s) && body.contains(u"40.00"_s));
    }

    // A memo longer than a workbook cell: the workbook keeps what fits with a
    // mark and the command names the row; the CSV keeps it whole. Both files
    // get the modes the umask gives.
    void exportCutsALongMemoAndSaysWhere()
    {
        // The longest-keyed visit of a sample copy gets a remark of 40000 characters, more than
        // the 32,767 a workbook cell holds.
        const QString book = m_dir.filePath(u"长备注.zvr"_s);
        QVERIFY(QFile::copy(m_sample, book));
        const QString memo = QString(40000, u'长');
        {
            // The connection lives in its own scope so the handle is gone before
            // BookConnection::close runs.
            const QSqlDatabase db = BookConnection::open(book, u"memo"_s);
            run(db, u"UPDATE Visits SET Remark = ? WHERE VisitID = (SELECT max(VisitID) FROM Visits)"_s, { memo });
        }
        BookConnection::close(u"memo"_s);
        // With umask 022, newly created files get 0644: owner read-write, group and others
        // read-only, as the last check expects. The old mask comes back after both runs so later
        // tests are unaffected.
        const mode_t saved = ::umask(022);
        const QString csv = m_dir.filePath(u"memo.csv"_s);
        const Result wholly = admin(QStringList { u"export"_s, u"visits"_s, u"--out"_s, csv } + login(book));
        const QString xlsx = m_dir.filePath(u"memo.xlsx"_s);
        const Result cut = admin(QStringList { u"export"_s, u"visits"_s, u"--out"_s, xlsx } + login(book));
        ::umask(saved);
        QCOMPARE(wholly.exitCode, 0);
        QVERIFY2(wholly.err.isEmpty(), qPrintable(wholly.err));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u"\r\n"_s);
        // The search stops at the first line holding the whole memo; row stays -1 if no line does.
        qsizetype row = -1;
        for (qsizetype i = 0; i < lines.size() && row < 0; ++i)
            if (lines[i].contains(memo))
                row = i; // the header is line 0, so this is the row's number in the list
        QVERIFY(row > 0);

        QCOMPARE(cut.exitCode, 0);
        QVERIFY2(cut.err.startsWith(u"第 %1 行的“备注”超过了 Excel 单元格能容纳的 32,767 个字符"_s.arg(row)),
                 qPrintable(cut.err));
        QVERIFY2(!cut.err.contains(u"[ERROR]"_s), qPrintable(cut.err));
        // Qt reports the current user's rights as User flags, which match the Owner flags for a
        // file this process made, so the expected set holds both; the mask keeps every permission
        // bit.
        for (const QString &path : { csv, xlsx })
            QCOMPARE(QFile::permissions(path) & 0x7777,
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup
                         | QFile::ReadOther);
    }

    // A list as its window exports it: to CSV with a header row, or to a workbook.
    void exportWritesAList()
    {
        const QString csv = m_dir.filePath(u"visits.csv"_s);
        const Result written = admin(QStringList { u"export"_s, u"visits"_s, u"--out"_s, csv } + login(m_sample));
        QCOMPARE(written.exitCode, 0);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // SkipEmptyParts drops the empty piece after the final CRLF, leaving the header plus one
        // line per visit.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
        int visits = 0;
        {
            // The visit count comes from the book itself, so the check holds whatever size the
            // sample has.
            const QSqlDatabase db = BookConnection::open(m_sample, u"count"_s);
            visits = value(db, u"SELECT count(*) FROM Visits"_s).toInt();
        }
        BookConnection::close(u"count"_s);
        QCOMPARE(lines.size(), visits + 1);
        // The program's output names the number of rows written.
        QVERIFY2(written.out.contains(QString::number(visits)), qPrintable(written.out));
        QVERIFY2(lines.first().contains(u"日期"_s), qPrintable(lines.first()));

        const QString xlsx = m_dir.filePath(u"hospitals.xlsx"_s);
        QCOMPARE(admin(QStringList { u"export"_s, u"hospitals"_s, u"--out"_s, xlsx } + login(m_sample)).exitCode, 0);
        QFile workbook(xlsx);
        QVERIFY(workbook.open(QIODevice::ReadOnly));
        QCOMPARE(workbook.read(2), QByteArray("PK"));

        // The linkman list names the unit twice in its default view; the window
        // shows it once, in field order, and so does the export.
        const QString linkmans = m_dir.filePath(u"linkmans.csv"_s);
        QCOMPARE(admin(QStringList { u"export"_s, u"linkmans"_s, u"--out"_s, linkmans } + login(m_sample)).exitCode, 0);
        QFile linkmanFile(linkmans);
        QVERIFY(linkmanFile.open(QIODevice::ReadOnly));
        // Only the header line is read; trimming and removing U+FEFF strip the line end and a
        // byte-order mark so the first title compares exactly.
        const QStringList titles = QString::fromUtf8(linkmanFile.readLine()).trimmed().remove(QChar(0xFEFF)).split(u',');
        QCOMPARE(titles.count(u"部门/办事处"_s), 1);
        QCOMPARE(titles.mid(0, 4), (QStringList { u"姓名"_s, u"药事委员"_s, u"性别"_s, u"职位"_s }));

        // An unknown list name and a missing list argument are usage errors, exit code 2.
        const Result unknown = admin(QStringList { u"export"_s, u"patients"_s, u"--out"_s, csv } + login(m_sample));
        QCOMPARE(unknown.exitCode, 2);
        QVERIFY2(unknown.err.contains(u"没有列表“patients”"_s), qPrintable(unknown.err));
        const Result missing = admin(QStringList { u"export"_s, u"--out"_s, csv } + login(m_sample));
        QCOMPARE(missing.exitCode, 2);
        QVERIFY2(missing.err.contains(u"需要参数 列表"_s), qPrintable(missing.err));
    }

    void loginChecksThePassword()
    {
        // A wrong password fails the login with exit code 1.
        const Result wrong = admin(QStringList { u"check"_s } + login(m_sample), u"wrong"_s);
        QCOMPARE(wrong.exitCode, 1);
        QVERIFY2(wrong.err.contains(u"用户注册失败"_s), qPrintable(wrong.err));
        // Without the environment and without a terminal there is no password to be had.
        const Result none = admin(QStringList { u"check"_s } + login(m_sample), std::nullopt);
        QCOMPARE(none.exitCode, 1);
        QVERIFY2(none.err.contains(u"ZAVORA_PASSWORD"_s), qPrintable(none.err));
        // Another user of the sample book logs in with the documented password.
        QString user;
        {
            const QSqlDatabase db = BookConnection::open(m_sample, u"users"_s);
            // A non-administrator whose name occurs in exactly one ScrUsers row, the first by name
            // so the pick is repeatable.
            user = value(db, u"SELECT UserName FROM ScrUsers WHERE UserName <> '管理员' GROUP BY UserName "
                             "HAVING count(*) = 1 ORDER BY UserName LIMIT 1"_s)
                       .toString();
        }
        BookConnection::close(u"users"_s);
        QVERIFY(!user.isEmpty());
        const Result other =
            admin({ u"check"_s, u"--book"_s, m_sample, u"--user"_s, user }, u"zavora"_s);
        QCOMPARE(other.exitCode, 0);
    }

    void checkReportsEachProblem()
    {
        // A sound book prints only 完好 and exits 0.
        const Result sound = admin(QStringList { u"check"_s } + login(m_sample));
        QCOMPARE(sound.exitCode, 0);
        QCOMPARE(sound.out.trimmed(), u"完好"_s);

        const QString damaged = m_dir.filePath(u"damaged.zvr"_s);
        QVERIFY(QFile::copy(m_sample, damaged));
        {
            // A visit of an employee who is not there, written past the foreign keys.
            QSqlDatabase db = BookConnection::open(damaged, u"damage"_s);
            // With foreign keys off for this connection, the update sets an EmployeeID that no
            // Employees row has; check must report the table and the missing reference, exit 1 and
            // not call the book sound.
            run(db, u"PRAGMA foreign_keys = OFF"_s);
            run(db, u"UPDATE Visits SET EmployeeID = '{00000000-0000-0000-0000-0000000000EE}' "
                    "WHERE rowid = (SELECT min(rowid) FROM Visits)"_s);
        }
        BookConnection::close(u"damage"_s);
        const Result result = admin(QStringList { u"check"_s } + login(damaged));
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.out.contains(u"表 Visits 的第"_s) && result.out.contains(u"Employees 中不存在的记录"_s),
                 qPrintable(result.out));
        QVERIFY(!result.out.contains(u"完好"_s));
    }

    void backupWhileAnotherProgramWrites()
    {
        const QString book = m_dir.filePath(u"busy.zvr"_s);
        QVERIFY(QFile::copy(m_sample, book));
        // Owner read and write on the copy so this test's connection can write to it.
        QFile::setPermissions(book, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString out = m_dir.filePath(u"busy-backup.zvr"_s);
        QSqlDatabase db = BookConnection::open(book, u"writer"_s);
        // Enough rows that the copy takes a while.
        run(db, u"BEGIN"_s);
        // One transaction inserts 100000 generated rows, each ID built from i, so the book is
        // large enough that the backup is still running while the loop below writes.
        run(db, u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                "INSERT INTO DailyExpenses (DailyExpenseID, Remark) SELECT printf('{%08X-0000-0000-0000-000000000000}', i), "
                "hex(randomblob(40)) FROM n"_s);
        run(db, u"COMMIT"_s);
        // Rows committed before the backup starts; the copy must hold at least these.
        const int before = value(db, u"SELECT count(*) FROM DailyExpenses"_s).toInt();

        QProcess process;
        start(process, QStringList { u"backup"_s } + login(book) + QStringList { u"--out"_s, out }, QString());
        QVERIFY(process.waitForStarted());
        // This program keeps inserting, one committed row at a time, until the backup ends.
        int written = 0;
        // Each pass commits one row and waits up to 1 ms for the backup to end; the 100000 cap
        // bounds the loop if the backup never ends. These IDs have a different fixed tail from the
        // rows above, so the two sets never collide.
        while (process.state() != QProcess::NotRunning && written < 100'000) {
            run(db, u"INSERT INTO DailyExpenses (DailyExpenseID, Remark) VALUES (?, 'during')"_s,
                { u"{%1-1111-1111-1111-111111111111}"_s.arg(written++, 8, 16, QLatin1Char('0')).toUpper() });
            process.waitForFinished(1);
        }
        const Result result = finish(process);
        qInfo("%d rows were written while the backup ran", written);
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.out.contains(u"已将账簿备份到"_s), qPrintable(result.out + result.err));
        // The handle is released before close so the named connection is no longer in use when it
        // is removed.
        db = QSqlDatabase();
        BookConnection::close(u"writer"_s);

        // The copy is a book of its own: it opens, is sound and holds every row committed before.
        QVERIFY(!QFile::exists(out + u"-wal"_s));
        {
            const QSqlDatabase copy = BookConnection::open(out, u"copy"_s);
            QCOMPARE(value(copy, u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
            // Rows committed during the run may or may not be in the copy, hence at least the
            // earlier count rather than an exact one.
            QVERIFY(value(copy, u"SELECT count(*) FROM DailyExpenses"_s).toInt() >= before);
        }
        BookConnection::close(u"copy"_s);
        // The program's own check must find the copy sound as well.
        const Result checked = admin(QStringList { u"check"_s } + login(out));
        QCOMPARE(checked.out.trimmed(), u"完好"_s);
    }

    // No command writes onto the book or its side files, while another program
    // (this test) keeps committed changes in the book's -wal: each is refused
    // with its message, and the book, its -wal and what the other program sees
    // stay as they were.
    void outputOntoTheBookIsRefused_data()
    {
        // target is a suffix added to the book's path, or a marker: @link for a symbolic link to
        // the book, @other path for the book reached through sub/.. .
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("target");
        const QStringList backup { u"backup"_s, u"--out"_s, u"@target"_s };
        const QStringList exportVisits { u"export"_s, u"visits"_s, u"--out"_s, u"@target"_s };
        QTest::newRow("backup onto the book") << backup << QString();
        QTest::newRow("backup onto its -wal") << backup << u"-wal"_s;
        QTest::newRow("export onto the book") << exportVisits << QString();
        QTest::newRow("export onto its -wal") << exportVisits << u"-wal"_s;
        QTest::newRow("export onto its -shm") << exportVisits << u"-shm"_s;
        QTest::newRow("export onto its -journal") << exportVisits << u"-journal"_s;
        QTest::newRow("export through another folder path") << exportVisits << u"@other path"_s;
        QTest::newRow("report onto a link to the book")
            << QStringList { u"report"_s, u"year"_s, u"--year"_s, u"2024"_s, u"--out"_s, u"@target"_s } << u"@link"_s;
        QTest::newRow("replica onto its -wal")
            << QStringList { u"replica"_s, u"--force"_s, u"--out"_s, u"@target"_s } << u"-wal"_s;
        QTest::newRow("office database onto its -shm")
            << QStringList { u"office-db"_s, u"--unit"_s, u"@office"_s, u"--force"_s, u"--out"_s, u"@target"_s }
            << u"-shm"_s;
        QTest::newRow("sync with its -wal")
            << QStringList { u"sync"_s, u"--mode"_s, u"both"_s, u"--with"_s, u"@target"_s } << u"-wal"_s;
    }

    // Each row gets a fresh folder and book, so no row sees another row's leftovers.
    void outputOntoTheBookIsRefused()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, target);
        QTemporaryDir folder;
        const QString book = folder.filePath(u"open.zvr"_s);
        QVERIFY(QFile::copy(m_sample, book));
        QFile::setPermissions(book, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QString out = book + target;
        if (target == u"@link"_s) {
            out = folder.filePath(u"link.csv"_s);
            QVERIFY(QFile::link(book, out));
        } else if (target == u"@other path"_s) {
            QVERIFY(QDir(folder.path()).mkdir(u"sub"_s));
            out = folder.filePath(u"sub/../open.zvr"_s);
        }
        QSqlDatabase db = BookConnection::open(book, u"holder"_s);
        // Committed updates that live only in the -wal while this connection stays.
        run(db, u"PRAGMA wal_autocheckpoint = 0"_s);
        for (int i = 0; i < 100; ++i)
            run(db, u"UPDATE Hospitals SET Remark = ? WHERE rowid = (SELECT min(rowid) FROM Hospitals)"_s,
                { u"更新 %1"_s.arg(i) });
        QVERIFY(QFile::exists(book + u"-wal"_s));
        const QByteArray walBefore = fileDigest(book + u"-wal"_s);
        // The first office by name, used by the office-db row.
        const QString office = value(db, u"SELECT Name FROM Departments WHERE Type = 'O' ORDER BY Name LIMIT 1"_s).toString();

        // The login comes first, then the command's words with placeholders replaced; the
        // subcommand, always command.first(), is then moved to the front.
        QStringList arguments = login(book);
        for (const QString &argument : std::as_const(command))
            arguments << (argument == u"@target"_s ? out : argument == u"@office"_s ? office : argument);
        arguments.move(arguments.indexOf(command.first()), 0);
        const Result result = admin(arguments);
        // Every row is refused with exit code 1 and the same warning, and the -wal must be
        // unchanged byte for byte.
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(u"会毁坏账簿"_s), qPrintable(result.out + result.err));
        QCOMPARE(fileDigest(book + u"-wal"_s), walBefore);
        db = QSqlDatabase();
        BookConnection::close(u"holder"_s);
        // The book as the next program opens it: whole, with every committed update.
        {
            // Reopened once the holder has closed, the book must pass quick_check and hold the
            // last update, 更新 99 from i = 99.
            const QSqlDatabase reopened = BookConnection::open(book, u"reopened"_s);
            QCOMPARE(value(reopened, u"PRAGMA quick_check"_s).toString(), u"ok"_s);
            QCOMPARE(value(reopened, u"SELECT Remark FROM Hospitals WHERE rowid = (SELECT min(rowid) FROM Hospitals)"_s)
                         .toString(),
                     u"更新 99"_s);
        }
        BookConnection::close(u"reopened"_s);
        // No temporary containing .tmp- may remain in the folder, hidden files included.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(u".tmp-"_s), QStringList());
    }

    // A damaged book is not backed up over an older, sound backup.
    void backupOfADamagedBookIsRefused()
    {
        const QString book = m_dir.filePath(u"random-bytes.zvr"_s);
        QVERIFY(QFile::copy(m_sample, book));
        QFile::setPermissions(book, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString backup = m_dir.filePath(u"sound-backup.zvr"_s);
        // A backup of the still sound book; its digest must survive the refused backup below.
        QCOMPARE(admin(QStringList { u"backup"_s, u"--out"_s, backup } + login(book)).exitCode, 0);
        const QByteArray sound = fileDigest(backup);

        // Random bytes over the first page of the visits; the rest of the book still reads.
        qint64 offset = 0;
        {
            const QSqlDatabase db = BookConnection::open(book, u"damage"_s);
            // SQLite numbers pages from 1, so the Visits root page starts at (rootpage - 1) *
            // page_size bytes: root page 5 with 4096-byte pages starts at byte 16384.
            offset = (value(db, u"SELECT rootpage FROM sqlite_master WHERE name = 'Visits'"_s).toLongLong() - 1)
                * value(db, u"PRAGMA page_size"_s).toLongLong();
        }
        BookConnection::close(u"damage"_s);
        // With no -wal, the book file holds everything, so bytes written into it are what the next
        // reader sees.
        QVERIFY(!QFile::exists(book + u"-wal"_s));
        QFile file(book);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // 1024 random bytes go in starting 8 bytes into that page.
        QVERIFY(file.seek(offset + 8));
        QByteArray noise(1024, '\0');
        for (char &c : noise)
            c = char(QRandomGenerator::global()->bounded(256));
        QCOMPARE(file.write(noise), noise.size());
        file.close();
        // check must fail on the damaged book before any backup is tried.
        QCOMPARE(admin(QStringList { u"check"_s } + login(book)).exitCode, 1);

        const Result result = admin(QStringList { u"backup"_s, u"--out"_s, backup } + login(book));
        QCOMPARE(result.exitCode, 1);
        // The refusal names the damage and the older backup; that backup keeps its digest.
        QVERIFY2(result.err.contains(u"已损坏"_s) && result.err.contains(u"较早的备份"_s), qPrintable(result.err));
        QCOMPARE(fileDigest(backup), sound);
        // The ?* pattern matches any name with at least one character after sound-backup.zvr, so a
        // leftover temporary would show here.
        QCOMPARE(QDir(m_dir.path()).entryList({ u"sound-backup.zvr?*"_s }, QDir::Files | QDir::Hidden), QStringList());
    }

    // replica and office-db keep an existing file unless told --force.
    void replicasKeepAnExistingFileWithoutForce_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("replica") << QStringList { u"replica"_s };
        QTest::newRow("office-db") << QStringList { u"office-db"_s, u"--unit"_s, u"@office"_s };
    }

    void replicasKeepAnExistingFileWithoutForce()
    {
        QFETCH(QStringList, command);
        QString office;
        {
            const QSqlDatabase db = BookConnection::open(m_sample, u"offices"_s);
            office = value(db, u"SELECT Name FROM Departments WHERE Type = 'O' ORDER BY Name LIMIT 1"_s).toString();
        }
        BookConnection::close(u"offices"_s);
        // @office becomes the sample book's first office by name.
        command.replaceInStrings(u"@office"_s, office);
        // The data tag names the file, so the two rows never share a target.
        const QString out = m_dir.filePath(u"existing-%1.zvr"_s.arg(QTest::currentDataTag()));
        {
            QFile file(out);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("an older file");
        }
        // Without --force the run exits 1 naming --force, and the old contents stay as written.
        const Result refused = admin(command + QStringList { u"--out"_s, out } + login(m_sample));
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(u"已经存在"_s) && refused.err.contains(u"--force"_s), qPrintable(refused.err));
        QCOMPARE(fileDigest(out), QCryptographicHash::hash("an older file", QCryptographicHash::Sha256));

        const Result forced = admin(command + QStringList { u"--out"_s, out, u"--force"_s } + login(m_sample));
        QCOMPARE(forced.exitCode, 0);
        QFile replaced(out);
        QVERIFY(replaced.open(QIODevice::ReadOnly));
        // With --force the file is replaced by an SQLite database, recognised by its 16-byte
        // header.
        QCOMPARE(replaced.read(16), QByteArray("SQLite format 3\0", 16));
    }

    // A replica killed part-way leaves its temporary; a run for the same target
    // while it is only stopped leaves it alone, the next run after the kill
    // removes it.
    void abandonedReplicaTemporariesAreRemoved()
    {
        const QString out = m_dir.filePath(u"killed.zvr"_s);
        // Lists this target's temporaries, hidden ones included; a temporary and its .lock both
        // match.
        const auto temporaries = [&] {
            return QDir(m_dir.path()).entryList({ u"killed.zvr.tmp-*"_s }, QDir::Files | QDir::Hidden);
        };
        // Stopped as soon as its temporary book is there. A replica of the
        // small test book may finish between that moment and the stop, so a
        // run that got too far is let finish and the catch is tried again.
        std::unique_ptr<QProcess> first;
        QStringList left;
        // Each attempt starts a replica and polls until a temporary other than a .lock appears or
        // the process ends. out is removed first because an attempt that finished leaves it, and a
        // run without --force would refuse it.
        for (int attempt = 0; attempt < 20 && left.size() < 2; ++attempt) {
            left.clear();
            QFile::remove(out);
            first = std::make_unique<QProcess>();
            start(*first, QStringList { u"replica"_s, u"--out"_s, out } + login(m_sample), QString());
            QVERIFY(first->waitForStarted());
            // Holds while every temporary is a lock file, including when there are none.
            while (first->state() != QProcess::NotRunning && temporaries().filter(u".lock"_s).size() == temporaries().size())
                QThread::usleep(200);
            // A run that ended before the poll caught it is simply retried.
            if (first->state() == QProcess::NotRunning)
                continue;
            ::kill(pid_t(first->processId()), SIGSTOP);
            // SIGSTOP froze the process with its files in place; at least two temporaries must be
            // listed, otherwise the process is resumed, let finish, and the next attempt begins.
            left = temporaries();
            if (left.size() < 2) {
                ::kill(pid_t(first->processId()), SIGCONT);
                QVERIFY(first->waitForFinished());
            }
        }
        if (left.size() < 2)
            QSKIP("the replica was made before it could be stopped");

        // The second run succeeds while the first is stopped and must leave each of the first
        // run's temporaries, since that run still holds them.
        const Result second = admin(QStringList { u"replica"_s, u"--out"_s, out } + login(m_sample));
        QCOMPARE(second.exitCode, 0);
        for (const QString &name : left)
            QVERIFY2(temporaries().contains(name), qPrintable(name));

        ::kill(pid_t(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished());
        // After SIGKILL the dead process removes nothing, so the list is unchanged until the third
        // run; that run needs --force because the second made out, and it clears every temporary
        // and leaves a sound book.
        QCOMPARE(temporaries(), left);
        const Result third = admin(QStringList { u"replica"_s, u"--force"_s, u"--out"_s, out } + login(m_sample));
        QCOMPARE(third.exitCode, 0);
        QCOMPARE(temporaries(), QStringList());
        QCOMPARE(admin(QStringList { u"check"_s } + login(out)).out.trimmed(), u"完好"_s);
    }

    // An export removes the temporaries that earlier, killed exports left for
    // its target, and leaves one that a writer still holds.
    void abandonedExportTemporariesAreRemoved()
    {
        const QString out = m_dir.filePath(u"exported.xlsx"_s);
        // held stays alive through the export, standing for a writer still at work on the same
        // target.
        const BookFile::Temporary held(out);
        // A temporary name and its lock with no live holder, as a killed export leaves them.
        const QString abandoned = out + u".tmp-0123ABCD"_s;
        for (const QString &path : { held.path(), abandoned, abandoned + u".lock"_s }) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The export succeeds, removes both abandoned files and keeps the held one.
        const Result result = admin(QStringList { u"export"_s, u"visits"_s, u"--out"_s, out } + login(m_sample));
        QCOMPARE(result.exitCode, 0);
        QVERIFY(!QFile::exists(abandoned));
        QVERIFY(!QFile::exists(abandoned + u".lock"_s));
        QVERIFY(QFile::exists(held.path()));
    }

    // A whole-book copy needs a login whose scope is the whole book; an office
    // database needs one whose scope covers the unit.
    void copiesNeedTheRightScope()
    {
        QString officeUser;
        QString office;
        QString otherOffice;
        QString headUser;
        {
            const QSqlDatabase db = BookConnection::open(m_sample, u"scope"_s);
            // own is the book's own department, which the office user picked below must not belong
            // to.
            const QString own = TZavoraDBSetting::ReadBookDepartmentID(db).toString();
            // The first user by name of an office other than the book's department, together with
            // that office's name.
            QSqlQuery query = run(db, u"SELECT u.UserName, d.Name FROM ScrUsers u JOIN Departments d USING (DepartmentID) "
                                      "WHERE d.Type = 'O' AND d.DepartmentID <> ? ORDER BY u.UserName LIMIT 1"_s,
                                  { own });
            QVERIFY(query.next());
            officeUser = query.value(0).toString();
            office = query.value(1).toString();
            // finish releases the query's result before the next query runs on the same
            // connection.
            query.finish();
            // A second office, different from the user's, for the out-of-scope office-db run.
            otherOffice = value(db, u"SELECT Name FROM Departments WHERE Type = 'O' AND Name <> ? AND DepartmentID <> ? "
                                    "LIMIT 1"_s,
                                { office, own })
                              .toString();
            // A non-administrator of the book's own department, whose scope is the whole book.
            headUser = value(db, u"SELECT UserName FROM ScrUsers WHERE DepartmentID = ? AND UserName <> '管理员' LIMIT 1"_s,
                             { own })
                           .toString();
        }
        BookConnection::close(u"scope"_s);
        QVERIFY(!officeUser.isEmpty() && !otherOffice.isEmpty() && !headUser.isEmpty());
        // Runs a command as the given user and department with the sample password zavora, naming
        // the department explicitly.
        const auto as = [&](const QString &user, const QString &department, const QStringList &command) {
            return admin(command + QStringList { u"--book"_s, m_sample, u"--user"_s, user, u"--department"_s, department },
                         u"zavora"_s);
        };
        const QString out = m_dir.filePath(u"scoped.zvr"_s);
        // An office user may copy the whole book neither by backup nor by replica, and may not
        // make another office's database; all three exit 1 and leave no output file.
        const Result backup = as(officeUser, office, { u"backup"_s, u"--out"_s, out });
        QCOMPARE(backup.exitCode, 1);
        QVERIFY2(backup.err.contains(u"不能复制整个账簿"_s), qPrintable(backup.err));
        const Result replica = as(officeUser, office, { u"replica"_s, u"--out"_s, out });
        QCOMPARE(replica.exitCode, 1);
        QVERIFY2(replica.err.contains(u"不能复制整个账簿"_s), qPrintable(replica.err));
        const Result other = as(officeUser, office, { u"office-db"_s, u"--unit"_s, otherOffice, u"--out"_s, out });
        QCOMPARE(other.exitCode, 1);
        QVERIFY2(other.err.contains(u"不包括“%1”"_s.arg(otherOffice)), qPrintable(other.err));
        QVERIFY(!QFile::exists(out));
        // The same user may make its own office's database; the file is then removed so the head
        // user's backup writes to a fresh path.
        QCOMPARE(as(officeUser, office, { u"office-db"_s, u"--unit"_s, office, u"--out"_s, out }).exitCode, 0);
        QVERIFY(QFile::remove(out));
        QString headOffice;
        {
            const QSqlDatabase db = BookConnection::open(m_sample, u"scope"_s);
            headOffice = TZavoraDBSetting::ReadBookDepartmentName(db);
        }
        BookConnection::close(u"scope"_s);
        // A user of the book's own department may back up the whole book.
        const Result head = as(headUser, headOffice, { u"backup"_s, u"--out"_s, out });
        QCOMPARE(head.exitCode, 0);
    }
};

ZAVORA_TEST_MAIN(TestAdmin)
#include "tst_admin.moc"
