/*
 * Checks the Jet-style SQL functions DateDiff, DatePart, InStr and Now after registerSqlFunctions
 * has installed them on an in-memory SQLite connection. initTestCase opens that one connection and
 * registers the functions before any row runs, and cleanupTestCase closes it. Each data row is a
 * bare expression that evaluate runs as a SELECT, folding the value, a NULL or a failure into one
 * QVariant so all three compare alike. The rows cover interval letters, serial-day dates, InStr
 * with and without case, NULL propagation and refused input.
 */
#include "book/sqlfunctions.h"

#include "testmain.h"

#include <QDateTime>
#include <QRegularExpression>

#include <sqlite3.h>

// The Jet functions as the system's statements call them, on a bare connection.
class TestSqlFunctions : public QObject
{
    Q_OBJECT

private:
    // Shared by every slot for the whole run.
    sqlite3 *m_db = nullptr;

    // The value of one SQL expression: an int, a string, QVariant() for NULL,
    // or the string "error" when the statement fails.
    QVariant evaluate(const QString &expression)
    {
        // The expression becomes a one-column query. A prepare failure, such as bad syntax, an
        // unknown function or a wrong argument count, gives "error".
        const QByteArray sql = "SELECT " + expression.toUtf8();
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
            return QStringLiteral("error");
        // Starts as "error", so a step that yields no row, as when a function fails at run time,
        // reads like a prepare failure.
        QVariant value = QStringLiteral("error");
        if (sqlite3_step(statement) == SQLITE_ROW) {
            switch (sqlite3_column_type(statement, 0)) {
            case SQLITE_NULL:
                value = QVariant();
                break;
            case SQLITE_INTEGER:
                // Integer results become int, the type the expected values in functions_data use.
                value = int(sqlite3_column_int64(statement, 0));
                break;
            // Any other column type, REAL included, is read back as its text.
            default:
                value = QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
            }
        }
        // Reached on every path after a successful prepare, including a failed step.
        sqlite3_finalize(statement);
        return value;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(sqlite3_open(":memory:", &m_db), SQLITE_OK);
        // Without this call every function row would come back as "error".
        registerSqlFunctions(m_db);
    }

    void cleanupTestCase() { sqlite3_close(m_db); }

    void functions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("expected");
        // An invalid QVariant is what evaluate gives for SQL NULL, and error is its failure
        // string.
        const QVariant null;
        const QVariant error = QStringLiteral("error");

        // clang-format off

        // Years count calendar boundaries, not elapsed years.
        QTest::newRow("yyyy across new year") << "DateDiff('yyyy', '2023-12-31', '2024-01-01')" << QVariant(1);
        // No 1 January lies after date1 within 2024, so the full year counts 0.
        QTest::newRow("yyyy within a year") << "DateDiff('yyyy', '2024-01-01', '2024-12-31 23:59:59')" << QVariant(0);
        QTest::newRow("yyyy backwards") << "DateDiff('yyyy', '2024-01-01', '2023-12-31')" << QVariant(-1);
        // The age column is written with a double-quoted interval.
        QTest::newRow("yyyy as the age is read") << "DateDiff(\"yyyy\", '1980-06-15', '2024-03-01')" << QVariant(44);
        // 31 March is in Q1 and 1 April in Q2, so one day apart still counts 1.
        QTest::newRow("quarter boundary") << "DateDiff('q', '2024-03-31', '2024-04-01')" << QVariant(1);
        QTest::newRow("quarter across years") << "DateDiff('q', '2023-11-15', '2024-02-01')" << QVariant(1);
        QTest::newRow("same quarter") << "DateDiff('q', '2024-01-01', '2024-03-31')" << QVariant(0);
        // November to February crosses three month starts (Dec, Jan, Feb). The day of the month
        // plays no part.
        QTest::newRow("months across years") << "DateDiff('m', '2023-11-30', '2024-02-01')" << QVariant(3);
        QTest::newRow("month boundary of one day") << "DateDiff('m', '2024-01-31', '2024-02-01')" << QVariant(1);
        // Upper case is accepted. May 2024 back to May 2023 is twelve boundaries, signed negative.
        QTest::newRow("months backwards, upper case") << "DateDiff('M', '2024-05-01', '2023-05-31')" << QVariant(-12);
        // 2024 is a leap year, so the midnights of 29 February and 1 March fall in between. That
        // gives 2, though only two hours pass.
        QTest::newRow("days count midnights") << "DateDiff('d', '2024-02-28 23:00:00', '2024-03-01 01:00:00')" << QVariant(2);
        // 1 June 2024 is a Saturday. The Sundays 2 and 9 June come after it, giving 2.
        QTest::newRow("weeks count Sundays after date1") << "DateDiff('ww', '2024-06-01', '2024-06-09')" << QVariant(2);
        // Date1 is itself a Sunday and is not counted, and no later Sunday comes by 8 June.
        QTest::newRow("weeks skip a Sunday date1") << "DateDiff('ww', '2024-06-02', '2024-06-08')" << QVariant(0);
        // Date2 has a T separator and no seconds. 10:59:59 to 11:00 crosses one hour.
        QTest::newRow("hours count boundaries") << "DateDiff('h', '2024-01-01 10:59:59', '2024-01-01T11:00')" << QVariant(1);
        // Report statements write dates as serial days (45292 is 2024-01-01).
        QTest::newRow("serial year") << "DateDiff('yyyy', 45292, '2025-01-01')" << QVariant(1);
        // 0.75 of a day is 18:00 on 1 January. Only the month boundary into February counts.
        QTest::newRow("serial with time") << "DateDiff('m', 45292.75, '2024-02-01')" << QVariant(1);
        // A numeric string is a serial day too. 45323 is 31 days after 45292, which is 1 February,
        // so month 2.
        QTest::newRow("serial as text") << "DatePart('m', '45323')" << QVariant(2);
        // Day zero falls on the 30th of its month.
        QTest::newRow("serial zero") << "DatePart('d', 0)" << QVariant(30);
        // Before day zero the fraction still counts forward from midnight.
        QTest::newRow("negative serial day") << "DatePart('d', -1.25)" << QVariant(29);
        // -1.25 is day -1, the 29th, plus a quarter day from its midnight. That is hour 6, where
        // counting back would give 18.
        QTest::newRow("negative serial hour") << "DatePart('h', -1.25)" << QVariant(6);

        QTest::newRow("q first day") << "DatePart('q', '2024-01-01')" << QVariant(1);
        QTest::newRow("q end of March") << "DatePart('q', '2024-03-31')" << QVariant(1);
        QTest::newRow("q April") << "DatePart('q', '2024-04-01')" << QVariant(2);
        // The last second of the year is still in quarter 4.
        QTest::newRow("q last second") << "DatePart('q', '2024-12-31 23:59:59')" << QVariant(4);
        QTest::newRow("yyyy of serial") << "DatePart('yyyy', 45292)" << QVariant(2024);
        QTest::newRow("weekday Sunday") << "DatePart('w', '2024-06-02')" << QVariant(1);
        QTest::newRow("weekday Saturday") << "DatePart('w', '2024-06-01')" << QVariant(7);
        // 1 January 2024 is a Monday, so week 1 runs to Saturday 6 January.
        QTest::newRow("week 1 ends on Saturday") << "DatePart('ww', '2024-01-06')" << QVariant(1);
        QTest::newRow("week 2 starts on Sunday") << "DatePart('ww', '2024-01-07')" << QVariant(2);
        // 2024 is a leap year, so its last day is 366.
        QTest::newRow("day of a leap year") << "DatePart('y', '2024-12-31')" << QVariant(366);

        QTest::newRow("InStr found") << "InStr('abcabc', 'c')" << QVariant(3);
        // The search starts at the second 'a', position 4, and finds the second 'c' at 6.
        QTest::newRow("InStr from start") << "InStr(4, 'abcabc', 'c')" << QVariant(6);
        // Not found gives 0, not NULL.
        QTest::newRow("InStr not found") << "InStr(1, 'abc', 'x')" << QVariant(0);
        // Jet compares text without regard to case unless told otherwise.
        QTest::newRow("InStr ignores case") << "InStr(1, 'DT', 'd')" << QVariant(1);
        QTest::newRow("InStr two arguments ignore case") << "InStr('DT', 't')" << QVariant(2);
        // A fourth argument of 0 asks for binary compare, so 'd' misses 'D'.
        QTest::newRow("InStr binary compare") << "InStr(1, 'DT', 'd', 0)" << QVariant(0);
        // Positions count characters: 丰 is third, though in UTF-8 it starts at byte 7.
        QTest::newRow("InStr counts characters") << "InStr(1, '张三丰', '丰')" << QVariant(3);
        // An empty needle is found at the start position.
        QTest::newRow("InStr empty needle") << "InStr(2, 'abc', '')" << QVariant(2);
        // 5 lies beyond the 3 characters, so even an empty needle gives 0.
        QTest::newRow("InStr start past the end") << "InStr(5, 'abc', '')" << QVariant(0);
        QTest::newRow("InStr empty text") << "InStr('', 'a')" << QVariant(0);

        // A NULL date or text yields NULL rather than an error.
        QTest::newRow("DateDiff NULL date") << "DateDiff('yyyy', NULL, '2024-01-01')" << null;
        QTest::newRow("DatePart NULL date") << "DatePart('q', NULL)" << null;
        QTest::newRow("InStr NULL text") << "InStr(NULL, 'a')" << null;
        QTest::newRow("InStr NULL needle") << "InStr(1, 'abc', NULL)" << null;

        // Unknown interval letters, impossible dates and unreadable text fail the statement.
        QTest::newRow("unknown interval") << "DateDiff('x', '2024-01-01', '2024-01-02')" << error;
        QTest::newRow("no such day") << "DatePart('q', '2024-02-30')" << error;
        QTest::newRow("not a date") << "DatePart('q', 'soon')" << error;
        // Positions count from 1, and 0 is refused.
        QTest::newRow("InStr start zero") << "InStr(0, 'a', 'a')" << error;
        // clang-format on
    }

    void functions()
    {
        QFETCH(QString, expression);
        QFETCH(QVariant, expected);
        QCOMPARE(evaluate(expression), expected);
    }

    // Now() must give local wall-clock time as 'yyyy-MM-dd HH:mm:ss', with no T and no fraction.
    void nowIsTheLocalTime()
    {
        const QString text = evaluate(QStringLiteral("Now()")).toString();
        // The shape is checked first, so a failure prints the text received.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
        const QDateTime now = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // currentDateTime is local, so a UTC result fails here in any zone with a nonzero offset.
        QVERIFY(qAbs(now.secsTo(QDateTime::currentDateTime())) <= 2);
    }
};

ZAVORA_TEST_MAIN(TestSqlFunctions)
#include "tst_sqlfunctions.moc"
