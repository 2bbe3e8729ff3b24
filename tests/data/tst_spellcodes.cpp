/*
 * Tests SpellCodes, which turns text into a spell code using the SPinyin table of a book. Each
 * character found there becomes the first letter of its stored reading, other characters pass
 * through, and characters outside GBK become "?". Each test builds a private in-memory SQLite book
 * with MemoryBook from just the statements it needs. The tests cover single strings, the cut to a
 * table's Spell column, and the rebuild of every listed table's Spell column, including its
 * progress reports, cancelling and failure.
 */
#include "book/errors.h"
#include "book/spellcodes.h"

#include "testmain.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// An in-memory book holding what the statements create; closed with the object.
class MemoryBook
{
public:
    // Each instance takes a fresh connection name from s_count, so books never share a connection;
    // a failure to open or to run a statement ends the whole test run through qFatal.
    explicit MemoryBook(const QStringList &statements)
        : m_name(QStringLiteral("spellcodes%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            qFatal("cannot open an in-memory database");
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            if (!query.exec(statement))
                qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
        }
    }
    // Closes before removing, and database() hands out only a temporary handle, so no copy is held
    // here when the connection is removed.
    ~MemoryBook()
    {
        database().close();
        QSqlDatabase::removeDatabase(m_name);
    }

    // Passes false, so a book that is already closed is not opened again.
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

    // The first column of a query's rows, NULL read as "<null>".
    QStringList column(const QString &sql) const
    {
        QSqlQuery query(database());
        if (!query.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        QStringList values;
        while (query.next())
            values << (query.isNull(0) ? QStringLiteral("<null>") : query.value(0).toString());
        return values;
    }

private:
    static inline int s_count = 0;
    QString m_name;
};

// Rows chosen for edge cases: 李 is stored in lower case, 空 has an empty reading, 张 appears twice
// with different readings, and 㐀 is in the table but cannot be encoded in GBK.
const QStringList characterTable = {
    QStringLiteral("CREATE TABLE SPinyin (HZ TEXT, PYM TEXT)"),
    QStringLiteral("INSERT INTO SPinyin VALUES ('张', 'ZHANG'), ('三', 'SAN'), ('李', 'li'), "
                   "('空', ''), ('张', 'XU'), ('㐀', 'QIU')"),
};

} // namespace

class TestSpellCodes : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs an input text with its expected code, checked against characterTable.
    void makeSpell_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spell");

        // clang-format off
        QTest::newRow("empty") << "" << "";
        // 张 reads ZHANG and 三 reads SAN, so their first letters give ZS; Latin letters before them
        // are copied unchanged.
        QTest::newRow("two Chinese characters") << "张三" << "ZS";
        QTest::newRow("Latin letters, then Chinese") << "ABC张三" << "ABCZS";
        // Characters with no SPinyin row pass through unchanged.
        QTest::newRow("characters missing from the table") << "王五" << "王五";
        // Letters as the table stores them; spaces, signs and digits pass.
        QTest::newRow("case as stored, signs kept") << "李 三-1" << "l S-1";
        // The empty reading of 空 gives no letter, which leaves only S.
        QTest::newRow("empty reading adds nothing") << "空三" << "S";
        // Only the first row, ZHANG, counts, and the later XU is ignored.
        QTest::newRow("first row of a character wins") << "张" << "Z";
        // Outside GBK: the replacement character, even when the table has it.
        QTest::newRow("in the table but not in GBK") << "㐀" << "?";
        // The emoji is one surrogate pair and still yields a single ?.
        QTest::newRow("beyond the BMP") << "😀张" << "?Z";
        QTest::newRow("Latin letter outside GBK") << "ß" << "?";
        QTest::newRow("Latin letter inside GBK") << "é" << "é";
        // clang-format on
    }

    void makeSpell()
    {
        QFETCH(QString, text);
        QFETCH(QString, spell);
        // A fresh book for every data row.
        MemoryBook book(characterTable);
        SpellCodes codes(book.database());
        // Checks that the GBK codec exists, so the ? rows test the mapping and not a missing
        // codec.
        QVERIFY(GbkCharset().isAvailable());
        QCOMPARE(codes.makeSpell(text), spell);
    }

    void makeSpellCutsToTheColumn()
    {
        MemoryBook book(characterTable
                        + QStringList {
                            QStringLiteral("CREATE TABLE Employees (Name TEXT, "
                                           "Spell TEXT CHECK (length(Spell) <= 2))"),
                            QStringLiteral("CREATE VIEW EmployeesView AS "
                                           "SELECT E.*, 1 AS Age FROM Employees AS E"),
                            QStringLiteral("CREATE TABLE Hospitals (Name TEXT, Spell TEXT)"),
                        });
        SpellCodes codes(book.database());
        // With a table name, the code is cut to what the Spell column's CHECK allows: 张三李 gives
        // ZSl, which is cut to ZS for Employees.
        QCOMPARE(codes.makeSpell(QStringLiteral("张三李"), QStringLiteral("Employees")),
                 QStringLiteral("ZS"));
        // The view takes its columns from Employees and gets the same cut, while Hospitals has no
        // limit and keeps all three letters.
        QCOMPARE(codes.makeSpell(QStringLiteral("张三李"), QStringLiteral("EmployeesView")),
                 QStringLiteral("ZS"));
        QCOMPARE(codes.makeSpell(QStringLiteral("张三李"), QStringLiteral("Hospitals")),
                 QStringLiteral("ZSl"));
    }

    void rebuildSpells()
    {
        // clang-format off
        MemoryBook book(characterTable + QStringList {
            QStringLiteral("CREATE TABLE USysTables (TableID INTEGER PRIMARY KEY, Name TEXT, "
                           "Description TEXT, Type TEXT)"),
            QStringLiteral("INSERT INTO USysTables (Name, Description) VALUES "
                           "('Hospitals', '医院'), ('msysX', NULL), ('Nowhere', '无'), "
                           "('Failing', NULL), ('SLikes', '爱好'), ('Employees', NULL), "
                           "('NoSource', NULL)"),
            // Name wins over Description.
            QStringLiteral("CREATE TABLE Hospitals (Name TEXT, Description TEXT, Spell TEXT)"),
            QStringLiteral("INSERT INTO Hospitals VALUES ('张三', '李', NULL), ('ABC三', '', 'x')"),
            QStringLiteral("CREATE TABLE Updates (Count INTEGER)"),
            QStringLiteral("INSERT INTO Updates VALUES (0)"),
            QStringLiteral("CREATE TRIGGER CountUpdates AFTER UPDATE ON Hospitals "
                           "BEGIN UPDATE Updates SET Count = Count + 1; END"),
            QStringLiteral("CREATE TABLE msysX (Name TEXT, Spell TEXT)"),
            QStringLiteral("INSERT INTO msysX VALUES ('张', 'keep')"),
            // Refuses the second row: the first keeps its code, the third is not reached.
            QStringLiteral("CREATE TABLE Failing (Name TEXT, Spell TEXT)"),
            QStringLiteral("INSERT INTO Failing VALUES ('张', NULL), ('李', NULL), ('三', NULL)"),
            QStringLiteral("CREATE TRIGGER Refuse BEFORE UPDATE ON Failing WHEN NEW.Name = '李' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
            QStringLiteral("CREATE TABLE SLikes (LikeID INTEGER PRIMARY KEY, Description TEXT, "
                           "Spell TEXT CHECK (length(Spell) <= 15))"),
            QStringLiteral("INSERT INTO SLikes (Description) VALUES ('三张')"),
            QStringLiteral("CREATE TABLE Employees (Name TEXT, Spell TEXT CHECK (length(Spell) <= 2))"),
            QStringLiteral("INSERT INTO Employees VALUES ('张三李', NULL)"),
            QStringLiteral("CREATE TABLE NoSource (Title TEXT, Spell TEXT)"),
            QStringLiteral("INSERT INTO NoSource VALUES ('张', 'keep')"),
        });
        // clang-format on
        SpellCodes codes(book.database());
        // Collects each (done, total) report under its table title; QMap keeps the titles sorted,
        // not in the order they were reported.
        QMap<QString, QList<QPair<int, int>>> progress;
        codes.rebuildSpells([&](const QString &title, int done, int total) {
            progress[title].append({ done, total });
        });

        // Name wins over Description, so 张三 gives ZS and ABC三 replaces the old x with ABCS.
        QCOMPARE(book.column(QStringLiteral("SELECT Spell FROM Hospitals")),
                 QStringList({ QStringLiteral("ZS"), QStringLiteral("ABCS") }));
        QCOMPARE(book.column(QStringLiteral("SELECT Spell FROM msysX")),
                 QStringList { QStringLiteral("keep") });
        // The refused update leaves the first row's Z and the later rows NULL, and the rebuild
        // still goes on to the tables after it.
        QCOMPARE(book.column(QStringLiteral("SELECT Spell FROM Failing")),
                 QStringList(
                     { QStringLiteral("Z"), QStringLiteral("<null>"), QStringLiteral("<null>") }));
        // SLikes has no Name column, so its Description 三张 is used, giving SZ.
        QCOMPARE(book.column(QStringLiteral("SELECT Spell FROM SLikes")),
                 QStringList { QStringLiteral("SZ") });
        // 张三李 is cut to the two characters the CHECK allows.
        QCOMPARE(book.column(QStringLiteral("SELECT Spell FROM Employees")),
                 QStringList { QStringLiteral("ZS") });
        QCOMPARE(book.column(QStringLiteral("SELECT Spell FROM NoSource")),
                 QStringList { QStringLiteral("keep") });

        // Titles from USysTables, else the name; each finished table ends at its count.
        QCOMPARE(progress.keys(),
                 QStringList({ QStringLiteral("Employees"), QStringLiteral("Failing"),
                               QStringLiteral("医院"), QStringLiteral("爱好") }));
        // Hospitals has two rows, so its last report is (2, 2); Nowhere, msysX and NoSource report
        // nothing.
        QCOMPARE(progress[QStringLiteral("医院")].last(), qMakePair(2, 2));
        QCOMPARE(progress[QStringLiteral("Employees")].last(), qMakePair(1, 1));

        // A second rebuild writes nothing: every code is already right.
        QCOMPARE(book.column(QStringLiteral("SELECT Count FROM Updates")),
                 QStringList { QStringLiteral("2") });
        // The trigger counted one update for each Hospitals row in the first rebuild and none in
        // this one.
        codes.rebuildSpells();
        QCOMPARE(book.column(QStringLiteral("SELECT Count FROM Updates")),
                 QStringList { QStringLiteral("2") });
    }

    // 取消 between rows or tables rolls back every code written so far.
    void aCancelledRebuildChangesNothing()
    {
        // clang-format off
        MemoryBook book(characterTable + QStringList {
            QStringLiteral("CREATE TABLE USysTables (Name TEXT, Description TEXT)"),
            QStringLiteral("INSERT INTO USysTables VALUES ('Hospitals', '医院'), ('Linkmans', '联系人')"),
            QStringLiteral("CREATE TABLE Hospitals (Name TEXT, Spell TEXT)"),
            QStringLiteral("INSERT INTO Hospitals VALUES ('张三', NULL), ('李三', NULL)"),
            QStringLiteral("CREATE TABLE Linkmans (Name TEXT, Spell TEXT)"),
            QStringLiteral("INSERT INTO Linkmans VALUES ('三', NULL)"),
        });
        // clang-format on
        SpellCodes codes(book.database());
        // Three rows in all: two in Hospitals and one in Linkmans.
        QCOMPARE(codes.rebuildRowCount(), 3);
        // The callback answers true on its Nth call; even the fourth call still comes before
        // anything is kept, and each cancelled run returns false with every Spell left NULL.
        for (int askedBeforeCancel : {1, 2, 3, 4}) {
            int asked = 0;
            QVERIFY(!codes.rebuildSpells({}, [&] { return ++asked >= askedBeforeCancel; }));
            QCOMPARE(book.column(QStringLiteral("SELECT Spell FROM Hospitals UNION ALL SELECT Spell FROM Linkmans")),
                     QStringList({ QStringLiteral("<null>"), QStringLiteral("<null>"), QStringLiteral("<null>") }));
        }
        // A callback that never cancels lets the run finish and return true, writing ZS, lS (from
        // the lower-case li) and S.
        QVERIFY(codes.rebuildSpells({}, [] { return false; }));
        QCOMPARE(book.column(QStringLiteral("SELECT Spell FROM Hospitals UNION ALL SELECT Spell FROM Linkmans")),
                 QStringList({ QStringLiteral("ZS"), QStringLiteral("lS"), QStringLiteral("S") }));
    }

    void rebuildWithoutCharacterTableFails()
    {
        MemoryBook book(
            { QStringLiteral("CREATE TABLE USysTables (Name TEXT, Description TEXT)") });
        SpellCodes codes(book.database());
        // Without SPinyin the rebuild throws DatabaseError instead of returning.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, codes.rebuildSpells());
    }
};

ZAVORA_TEST_MAIN(TestSpellCodes)
#include "tst_spellcodes.moc"
