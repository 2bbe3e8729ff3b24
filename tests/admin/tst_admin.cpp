// zavora-admin as a script runs it: the command line and its exit codes, the
// login, check on a sound and on a damaged sample book, and a backup taken
// while another program keeps writing.

#include "book/bookconnection.h"
#include "booktesthelpers.h"
#include "testmain.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using BookTest::run;
using BookTest::value;

namespace {

struct Result
{
    int exitCode = -1;
    QString out;
    QString err;
};

QProcessEnvironment environment(const std::optional<QString> &password)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"ZAVORA_PASSWORD"_s);
    if (password)
        env.insert(u"ZAVORA_PASSWORD"_s, *password);
    return env;
}

void start(QProcess &process, const QStringList &arguments, const std::optional<QString> &password)
{
    process.setProcessEnvironment(environment(password));
    process.start(QStringLiteral(ZAVORA_ADMIN), arguments);
}

Result finish(QProcess &process)
{
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(120'000))
        return {};
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
             QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError()) };
}

Result admin(const QStringList &arguments, const std::optional<QString> &password = QString())
{
    QProcess process;
    start(process, arguments, password);
    return finish(process);
}

} // namespace

class TestAdmin : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_sample;

    QStringList login(const QString &book) const
    {
        return { u"--book"_s, book, u"--user"_s, u"管理员"_s };
    }

private slots:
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
        QTest::newRow("unknown user")
            << QStringList { u"check"_s, u"@book"_s, u"--user"_s, u"无名氏"_s } << 1 << u"没有用户“无名氏”"_s;
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        QStringList filled;
        for (const QString &argument : std::as_const(arguments)) {
            if (argument == u"@login"_s)
                filled << login(m_sample);
            else if (argument == u"@book"_s)
                filled << u"--book"_s << m_sample;
            else
                filled << argument;
        }
        const Result result = admin(filled);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2((result.out + result.err).contains(says), qPrintable(result.out + result.err));
    }

    // A list as its window exports it: to CSV with a header row, or to a workbook.
    void exportWritesAList()
    {
        const QString csv = m_dir.filePath(u"visits.csv"_s);
        const Result written = admin(QStringList { u"export"_s, u"visits"_s, u"--out"_s, csv } + login(m_sample));
        QCOMPARE(written.exitCode, 0);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
        int visits = 0;
        {
            const QSqlDatabase db = BookConnection::open(m_sample, u"count"_s);
            visits = value(db, u"SELECT count(*) FROM Visits"_s).toInt();
        }
        BookConnection::close(u"count"_s);
        QCOMPARE(lines.size(), visits + 1);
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
        const QStringList titles = QString::fromUtf8(linkmanFile.readLine()).trimmed().remove(QChar(0xFEFF)).split(u',');
        QCOMPARE(titles.count(u"部门/办事处"_s), 1);
        QCOMPARE(titles.mid(0, 4), (QStringList { u"姓名"_s, u"药事委员"_s, u"性别"_s, u"职位"_s }));

        const Result unknown = admin(QStringList { u"export"_s, u"patients"_s, u"--out"_s, csv } + login(m_sample));
        QCOMPARE(unknown.exitCode, 2);
        QVERIFY2(unknown.err.contains(u"没有列表“patients”"_s), qPrintable(unknown.err));
        const Result missing = admin(QStringList { u"export"_s, u"--out"_s, csv } + login(m_sample));
        QCOMPARE(missing.exitCode, 2);
        QVERIFY2(missing.err.contains(u"需要参数 列表"_s), qPrintable(missing.err));
    }

    void loginChecksThePassword()
    {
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
        const Result sound = admin(QStringList { u"check"_s } + login(m_sample));
        QCOMPARE(sound.exitCode, 0);
        QCOMPARE(sound.out.trimmed(), u"完好"_s);

        const QString damaged = m_dir.filePath(u"damaged.zvr"_s);
        QVERIFY(QFile::copy(m_sample, damaged));
        {
            // A visit of an employee who is not there, written past the foreign keys.
            QSqlDatabase db = BookConnection::open(damaged, u"damage"_s);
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
        QFile::setPermissions(book, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString out = m_dir.filePath(u"busy-backup.zvr"_s);
        QSqlDatabase db = BookConnection::open(book, u"writer"_s);
        // Enough rows that the copy takes a while.
        run(db, u"BEGIN"_s);
        run(db, u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                "INSERT INTO DailyExpenses (DailyExpenseID, Remark) SELECT printf('{%08X-0000-0000-0000-000000000000}', i), "
                "hex(randomblob(40)) FROM n"_s);
        run(db, u"COMMIT"_s);
        const int before = value(db, u"SELECT count(*) FROM DailyExpenses"_s).toInt();

        QProcess process;
        start(process, QStringList { u"backup"_s } + login(book) + QStringList { u"--out"_s, out }, QString());
        QVERIFY(process.waitForStarted());
        // This program keeps inserting, one committed row at a time, until the backup ends.
        int written = 0;
        while (process.state() != QProcess::NotRunning && written < 100'000) {
            run(db, u"INSERT INTO DailyExpenses (DailyExpenseID, Remark) VALUES (?, 'during')"_s,
                { u"{%1-1111-1111-1111-111111111111}"_s.arg(written++, 8, 16, QLatin1Char('0')).toUpper() });
            process.waitForFinished(1);
        }
        const Result result = finish(process);
        qInfo("%d rows were written while the backup ran", written);
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.out.contains(u"已将账簿备份到"_s), qPrintable(result.out + result.err));
        db = QSqlDatabase();
        BookConnection::close(u"writer"_s);

        // The copy is a book of its own: it opens, is sound and holds every row committed before.
        QVERIFY(!QFile::exists(out + u"-wal"_s));
        {
            const QSqlDatabase copy = BookConnection::open(out, u"copy"_s);
            QCOMPARE(value(copy, u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
            QVERIFY(value(copy, u"SELECT count(*) FROM DailyExpenses"_s).toInt() >= before);
        }
        BookConnection::close(u"copy"_s);
        const Result checked = admin(QStringList { u"check"_s } + login(out));
        QCOMPARE(checked.out.trimmed(), u"完好"_s);
    }
};

ZAVORA_TEST_MAIN(TestAdmin)
#include "tst_admin.moc"
