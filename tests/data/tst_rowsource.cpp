/*
 * Drives RowSource and MemoryRowSource through a TestBook, a fresh database for each test, and
 * checks both what the source reports and what reached the book, read back with book.scalar. A
 * second connection from otherConnection plays another program that changes rows underneath.
 * RecordingLink, or small links declared inside a test, capture the notifications a view would
 * receive. The helpers guid and money turn literal text into values, and column reads one field
 * for every visible row so that whole orders compare at once. Tests that read in chunks need the
 * event loop to turn, through QTRY_VERIFY or qWait, before the remaining rows arrive.
 */
#include "book/errors.h"
#include "book/guid.h"
#include "rowsource/memoryrowsource.h"
#include "rowsource/recordref.h"
#include "rowsource/rowsource.h"
#include "rowsource/rowsourcelink.h"
#include "testbook.h"
#include "testmain.h"
#include "book/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <limits>
#include <numeric>
#include <QUuid>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

// Reads by row index through displayTextAt, so the cursor never moves. It walks recordCount rows,
// which under an active filter are only the rows the filter lets through.
QStringList column(const RowSource &rs, const QString &fieldName)
{
    QStringList values;
    const Field &f = rs.field(fieldName);
    for (int row = 0; row < rs.recordCount(); ++row)
        values.append(rs.displayTextAt(row, f));
    return values;
}

// Unwraps the parse result without a check, so callers pass only literal, well-formed GUID text.
Guid guid(const QString &text)
{
    return *Guid::fromString(text);
}

// Unwraps the money parse in the same unchecked way, for literals such as "0.3". Latin-1 is enough
// because the text holds only digits and a point.
Money money(const char *text)
{
    return *Money::fromString(QString::fromLatin1(text));
}

// Records what a link is told, one word per notification.
class RecordingLink : public RowSourceLink
{
public:
    // Holds one entry per callback in call order, so a test can compare the exact sequence a view
    // would have seen.
    QStringList calls;
    void activeChanged(bool active) override { calls << (active ? u"open"_s : u"close"_s); }
    void fieldsAboutToChange() override { calls << u"aboutToLayout"_s; }
    void fieldsChanged() override { calls << u"layout"_s; }
    void orderAboutToChange() override { calls << u"aboutToOrder"_s; }
    void orderChanged() override { calls << u"order"_s; }
    void aboutToReset() override { calls << u"aboutToReset"_s; }
    void reset() override { calls << u"reset"_s; }
    // Ranges are inclusive: one row appended after three rows is logged as "aboutToInsert 3-3".
    void rowsAboutToBeInserted(int first, int last) override { calls << u"aboutToInsert %1-%2"_s.arg(first).arg(last); }
    void rowsInserted(int first, int last) override { calls << u"inserted %1-%2"_s.arg(first).arg(last); }
    void rowsAboutToBeRemoved(int first, int last) override { calls << u"aboutToRemove %1-%2"_s.arg(first).arg(last); }
    void rowsRemoved(int first, int last) override { calls << u"removed %1-%2"_s.arg(first).arg(last); }
    void rowsChanged(int first, int last) override { calls << u"changed %1-%2"_s.arg(first).arg(last); }
    void currentChanged(int row) override { calls << u"current %1"_s.arg(row); }
    // The state is logged as the enum's integer; in these tests Browse shows as 1 and Insert as 3.
    void stateChanged(RowSourceState state) override { calls << u"state %1"_s.arg(int(state)); }
};

} // namespace

// The row-source layer under the windows: cursor, locate, edit states and
// their events, writing to tables and views, batch mode, sort, filter and bookmarks.
class TestRowSource : public QObject
{
    Q_OBJECT

private slots:
    void cursorMovesAndReportsEnds()
    {
        TestBook book;
        // The constructor takes the source's name, which write failures quote back to an error
        // translator, as the delete-translator test shows.
        RowSource rs(u"adsEmployees"_s);
        rs.setDatabase(book.db());
        rs.setTableName(u"Employees"_s);
        int scrolls = 0;
        rs.events().afterScroll.add([&](RowSource &) { ++scrolls; });
        rs.open();
        QCOMPARE(scrolls, 1); // the first row on open
        QCOMPARE(rs.recordCount(), 5);
        QVERIFY(rs.bof() && !rs.eof());
        QCOMPARE(rs.value(u"Name"_s).toString(), u"张三"_s);

        rs.prior(); // already first: bof, no scroll
        QVERIFY(rs.bof());
        rs.next();
        QCOMPARE(rs.currentRow(), 1);
        QVERIFY(!rs.bof());
        // From row 1 of five only three steps remain, so moveBy stops on row 4 and returns the
        // distance actually moved, 3, not the 10 asked for.
        QCOMPARE(rs.moveBy(10), 3);
        QVERIFY(rs.eof());
        QCOMPARE(rs.value(u"Name"_s).toString(), u"阿明"_s);
        rs.next(); // past the end: stays, eof
        QVERIFY(rs.eof());
        QCOMPARE(rs.currentRow(), 4);
        // Going back two rows from row 4 fits entirely, so moveBy lands on row 2 and returns -2.
        QCOMPARE(rs.moveBy(-2), -2);
        QVERIFY(!rs.eof() && !rs.bof());
        rs.first();
        QVERIFY(rs.bof());
        rs.last();
        QVERIFY(rs.eof());
        // Five moves changed the row: next, moveBy(10), moveBy(-2), first and last. prior at the
        // start and next at the end added none.
        QCOMPARE(scrolls, 1 + 5); // moves that ended on the same row raised nothing
    }

    void emptyRowSource()
    {
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setSql(u"SELECT * FROM Visits WHERE EmployeeID = :EmployeeID"_s);
        rs.open(); // parameter never set: binds null, no rows
        QVERIFY(rs.isEmpty());
        QVERIFY(rs.bof() && rs.eof());
        // With no rows the current row is -1 and bof and eof both hold, rather than a row 0.
        QCOMPARE(rs.currentRow(), -1);
        QVERIFY(!rs.value(u"Expense"_s).isValid());
        // Deleting with no current row throws ZavoraError instead of doing nothing.
        QVERIFY_THROWS_EXCEPTION(ZavoraError, rs.deleteRecord());
        rs.close();
        // Once the source is closed, edit throws. On an open but empty source, edit starts a new
        // row instead, as editOnEmptyRowSourceInserts shows.
        QVERIFY_THROWS_EXCEPTION(ZavoraError, rs.edit());
    }

    void locate_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("expected"); // empty: not found, the cursor stays on 王五
        // The LocateOptions flags travel through the data table as plain ints, are combined with
        // |, and are rebuilt into LocateOptions in locate().
        const int partial = RowSource::PartialKey;
        const int anyCase = RowSource::CaseInsensitive;
        QTest::newRow("text") << u"Name"_s << QVariantList{u"赵六"_s} << 0 << u"赵六"_s;
        QTest::newRow("leading part") << u"Name"_s << QVariantList{u"赵"_s} << partial << u"赵六"_s;
        QTest::newRow("leading part needs the option") << u"Name"_s << QVariantList{u"赵"_s} << 0 << QString();
        // PartialKey matches only from the start of a value, so a letter from inside the spelling
        // finds nothing.
        QTest::newRow("part in the middle") << u"Spell"_s << QVariantList{u"S"_s} << partial << QString();
        QTest::newRow("any case") << u"Spell"_s << QVariantList{u"zl"_s} << (partial | anyCase) << u"赵六"_s;
        // Without CaseInsensitive, lower-case "zl" misses the upper-case spelling, even as a
        // partial key.
        QTest::newRow("case kept") << u"Spell"_s << QVariantList{u"zl"_s} << partial << QString();
        // Lower-cased GUID text still finds its row, so a GUID key does not compare letter case.
        QTest::newRow("guid in lower case") << u"EmployeeID"_s << QVariantList{TestBook::employeeId(u"李四"_s).toLower()} << 0 << u"李四"_s;
        // Text is converted to the field's money type before comparing, so "3000.5" equals the
        // stored amount.
        QTest::newRow("money as text") << u"Pay"_s << QVariantList{u"3000.5"_s} << 0 << u"阿明"_s;
        // Several fields are separated by ';' and take their values in the same order; every field
        // must match for a row to be found.
        QTest::newRow("two fields") << u"Active;Pay"_s << QVariantList{false, u"4000"_s} << 0 << u"赵六"_s;
        QTest::newRow("two fields, one differs") << u"Active;Pay"_s << QVariantList{true, u"4000"_s} << 0 << QString();
        // A null value finds a row whose field is null.
        QTest::newRow("null") << u"BirthDate"_s << QVariantList{QVariant()} << 0 << u"阿明"_s;
        QTest::newRow("date") << u"BirthDate"_s << QVariantList{QDate(1975, 1, 31)} << 0 << u"李四"_s;
        // Text the date type cannot take counts as no match, and locate returns false instead of
        // throwing.
        QTest::newRow("value the type cannot hold") << u"BirthDate"_s << QVariantList{u"soon"_s} << 0 << QString();
    }
    void locate()
    {
        QFETCH(QString, fields);
        QFETCH(QVariantList, values);
        QFETCH(int, options);
        QFETCH(QString, expected);
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setTableName(u"Employees"_s);
        rs.open();
        // Starts on row 2, so a failed locate can be seen to leave the cursor where it was.
        rs.moveBy(2);
        QCOMPARE(rs.locate(fields, values, RowSource::LocateOptions(options)), !expected.isEmpty());
        QCOMPARE(rs.value(u"Name"_s).toString(), expected.isEmpty() ? u"王五"_s : expected);
    }

    void parametersAndRequery()
    {
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setSql(u"SELECT * FROM Visits WHERE EmployeeID =  :EmployeeID ORDER BY VisitID"_s);
        // The name is given here with its colon; the later call uses the bare name and sets the
        // same parameter.
        rs.setParameter(u":EmployeeID"_s, QVariant::fromValue(guid(TestBook::employeeId(u"张三"_s))));
        rs.open();
        QCOMPARE(rs.recordCount(), 2);
        QCOMPARE(rs.value(u"Date"_s).toDate(), QDate(2024, 1, 2));

        rs.setParameter(u"EmployeeID"_s, TestBook::employeeId(u"李四"_s)); // text works as well
        QCOMPARE(rs.recordCount(), 2); // takes effect at the next reading
        rs.requery();
        // After requery the new key selects a single visit, and its expense of 0.3 shows that it
        // belongs to the other employee.
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.value(u"EmployeeID"_s).value<Guid>(), guid(TestBook::employeeId(u"李四"_s)));
        QCOMPARE(rs.value(u"Expense"_s).value<Money>(), money("0.3"));
    }

    void fieldsSurviveReopeningAndUnknownColumnsAreHidden()
    {
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setTableName(u"Employees"_s);
        rs.addField(u"Name"_s, FieldType::Text).setDisplayLabel(u"姓名"_s);
        rs.addField(u"EmployeeID"_s, FieldType::Guid).setVisible(false);
        rs.addField(u"Pay"_s, FieldType::Money);
        // A lookup into this same source: Boss shows the Name of the row whose EmployeeID equals
        // this row's EmployeeID.
        rs.addLookupField(u"Boss"_s, u"EmployeeID"_s, &rs, u"EmployeeID"_s, u"Name"_s);
        rs.open();
        QStringList names;
        for (const auto &f : rs.fields())
            names << f->name() + (f->isVisible() ? u"+"_s : u"-"_s);
        // Declared fields come first, in declaration order and with their own visibility. Columns
        // the table has but nobody declared follow after them, hidden.
        QCOMPARE(names, QStringList({u"Name+"_s, u"EmployeeID-"_s, u"Pay+"_s, u"Boss+"_s, u"Spell-"_s,
                                     u"BirthDate-"_s, u"Active-"_s}));
        QCOMPARE(rs.field(u"Name"_s).size(), 10); // width from the CHECK of the table
        QCOMPARE(rs.field(u"Active"_s).type(), FieldType::Boolean);

        // Moving one field and hiding another change only the field list, and that list must
        // outlive a close and reopen.
        rs.fields().move(&rs.field(u"Pay"_s), 0);
        rs.field(u"Name"_s).setVisible(false);
        rs.close();
        book.exec(u"ALTER TABLE Employees ADD COLUMN s_Generation INTEGER"_s); // as replication would
        rs.open();
        QCOMPARE(rs.fields().at(0).name(), u"Pay"_s);
        QVERIFY(!rs.field(u"Name"_s).isVisible());
        QCOMPARE(rs.field(u"Name"_s).displayLabel(), u"姓名"_s);
        // A column added to the table while the source was closed joins hidden, behind the fields
        // the caller arranged.
        QVERIFY(!rs.field(u"s_Generation"_s).isVisible());

        // Nothing declared: every column shows, typed by the book or by its values.
        RowSource scratch;
        scratch.setDatabase(book.db());
        scratch.setSql(u"SELECT Name, Pay * 2 AS Twice FROM Employees"_s);
        scratch.open();
        QVERIFY(scratch.field(u"Twice"_s).isVisible());
        QCOMPARE(scratch.field(u"Twice"_s).type(), FieldType::Integer);
        scratch.setSql(u"SELECT EmployeeID FROM Employees"_s); // a new statement drops the old columns
        scratch.open();
        QCOMPARE(scratch.fields().count(), 1);

        RowSource missing;
        missing.setDatabase(book.db());
        missing.setTableName(u"Employees"_s);
        missing.addField(u"Nickname"_s, FieldType::Text);
        // A declared field that the statement does not produce makes open throw, and the source is
        // left closed rather than half open.
        QVERIFY_THROWS_EXCEPTION(ZavoraError, missing.open());
        QVERIFY(!missing.isOpen());
    }

    void newRecordAndPostEvents()
    {
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setTableName(u"Employees"_s);
        QStringList log;
        // Handlers are added to lists on events(). This one fills the key and the name each time a
        // new row starts.
        rs.events().newRecord.add([&](RowSource &r) {
            log << u"newRecord"_s;
            r.setValue(u"EmployeeID"_s, QVariant::fromValue(Guid::create()));
            r.setValue(u"Name"_s, u"新人"_s);
        });
        rs.events().stateChanged.add([&](RowSource &, RowSourceState s) { log << u"state %1"_s.arg(int(s)); });
        rs.events().afterScroll.add([&](RowSource &) { log << u"afterScroll"_s; });
        rs.events().afterInsert.add([&](RowSource &) { log << u"afterInsert"_s; });
        rs.events().beforePost.add([&](RowSource &r) {
            log << u"beforePost"_s;
            // Throwing ZavoraError from beforePost stops the save, and its message reaches the
            // caller of post unchanged.
            if (r.isNull(u"Pay"_s))
                throw ZavoraError(u"请输入工资"_s);
        });
        rs.events().afterPost.add([&](RowSource &) { log << u"afterPost"_s; });
        rs.open();
        // Opening already raised scroll and state events; clearing the log keeps it to the append
        // and the two posts.
        log.clear();

        rs.append();
        QCOMPARE(rs.state(), RowSourceState::Insert);
        // The unsaved row counts at once: the five rows read plus the new one.
        QCOMPARE(rs.recordCount(), 6);
        QCOMPARE(rs.value(u"Name"_s).toString(), u"新人"_s);
        try {
            rs.post();
            QFAIL("the before-post rule should refuse the save");
        } catch (const ZavoraError &error) {
            QCOMPARE(error.message(), u"请输入工资"_s);
        }
        QCOMPARE(rs.state(), RowSourceState::Insert); // the row stays, with its values
        QCOMPARE(rs.value(u"Name"_s).toString(), u"新人"_s);
        // Nothing reached the book, which still holds its five employees.
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Employees"_s).toInt(), 5);

        rs.setValue(u"Pay"_s, u"1234.5678"_s);
        rs.post();
        QCOMPARE(rs.state(), RowSourceState::Browse);
        // Money is stored as an integer count of ten-thousandths, so 1234.5678 is written as
        // 12345678.
        QCOMPARE(book.scalar(u"SELECT Pay FROM Employees WHERE Name = '新人'"_s).toLongLong(), 12345678);
        // append logs newRecord before the state turns to Insert (3), then afterScroll and
        // afterInsert. The refused post logged only beforePost; the accepted one logged
        // beforePost, Browse (1) and afterPost.
        QCOMPARE(log, QStringList({u"newRecord"_s, u"state 3"_s, u"afterScroll"_s, u"afterInsert"_s,
                                   u"beforePost"_s, u"beforePost"_s, u"state 1"_s, u"afterPost"_s}));

        // A new-record rule that throws takes its row away again.
        rs.events().newRecord.add([](RowSource &) { throw ZavoraError(u"不能新建"_s); });
        // The added handler throws, so append fails: the new row is removed and the count stays at
        // the six saved rows.
        QVERIFY_THROWS_EXCEPTION(ZavoraError, rs.append());
        QCOMPARE(rs.state(), RowSourceState::Browse);
        QCOMPARE(rs.recordCount(), 6);
    }

    void editOnEmptyRowSourceInserts()
    {
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setSql(u"SELECT * FROM Visits WHERE EmployeeID = :EmployeeID"_s);
        rs.setParameter(u"EmployeeID"_s, TestBook::employeeId(u"王五"_s));
        int newRecords = 0;
        rs.events().newRecord.add([&](RowSource &) { ++newRecords; });
        rs.open();
        QVERIFY(rs.isEmpty());
        // edit on an open source with no rows starts a new row instead of failing, and raises
        // newRecord once.
        rs.edit();
        QCOMPARE(rs.state(), RowSourceState::Insert);
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(newRecords, 1);
        // Cancelling that row empties the source again and returns it to Browse.
        rs.cancel();
        QVERIFY(rs.isEmpty());
        QCOMPARE(rs.state(), RowSourceState::Browse);
    }

    void editingStatesAndErrors()
    {
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setTableName(u"Employees"_s);
        rs.addField(u"EmployeeID"_s, FieldType::Guid);
        rs.addField(u"Name"_s, FieldType::Text).setDisplayLabel(u"姓名"_s).setRequired(true);
        rs.addField(u"Spell"_s, FieldType::Text).setReadOnly(true);
        rs.open();
        QVERIFY_THROWS_EXCEPTION(ZavoraError, rs.setValue(u"Name"_s, u"x"_s)); // browse state

        rs.edit();
        // A read-only field refuses setValue even in Edit state.
        QVERIFY_THROWS_EXCEPTION(ZavoraError, rs.setValue(u"Spell"_s, u"X"_s));
        rs.setValue(u"Name"_s, u"张三丰"_s);
        // cancel restores the value that was read from the book.
        rs.cancel();
        QCOMPARE(rs.value(u"Name"_s).toString(), u"张三"_s);

        rs.append();
        rs.setValue(u"EmployeeID"_s, QVariant::fromValue(Guid::create()));
        try {
            rs.post();
            QFAIL("a required field without a value must refuse the save");
        } catch (const ZavoraError &error) {
            // The required-field message names the field by its display label, not by its column
            // name.
            QCOMPARE(error.message(), u"“姓名”必须填写，不能为空。请填写后再保存。"_s);
        }
        // The engine refuses a name wider than its column: the error carries its message.
        rs.setValue(u"Name"_s, u"一二三四五六七八九十一"_s);
        // Eleven characters exceed the width of 10 taken from the table's CHECK, so the engine
        // itself refuses and the error comes as DatabaseError.
        try {
            rs.post();
            QFAIL("the width check should refuse the save");
        } catch (const DatabaseError &error) {
            // In Chinese, naming the field by its caption; the engine's words only as the detail.
            QVERIFY2(error.message().startsWith(u"“姓名”最多只能有 10 个字"_s), qPrintable(error.message()));
            // The message ends with a newline, the detail label and the engine's own text, which
            // engineText also returns.
            QVERIFY(error.message().endsWith(u"\n详细信息："_s + error.engineText()));
            QVERIFY(error.engineText().contains(u"CHECK constraint failed"_s));
        }
        // A failed post keeps the row in Insert with its input, ready to be corrected.
        QCOMPARE(rs.state(), RowSourceState::Insert);

        // Moving the cursor posts a pending edit.
        rs.setValue(u"Name"_s, u"新人"_s);
        rs.first();
        QCOMPARE(rs.state(), RowSourceState::Browse);
        // Exactly one such row exists: the refused attempts before it wrote nothing.
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Employees WHERE Name = '新人'"_s).toInt(), 1);
    }

    void autoNumberKeyIsReadBack()
    {
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setTableName(u"Visits"_s);
        rs.open();
        QCOMPARE(rs.field(u"VisitID"_s).type(), FieldType::AutoNumber);
        rs.append();
        rs.setValue(u"EmployeeID"_s, TestBook::employeeId(u"王五"_s));
        rs.setValue(u"Expense"_s, u"0.1"_s);
        rs.post();
        // After post, the key the book assigned is read back into the row, so it equals the
        // largest VisitID.
        const QVariant id = rs.value(u"VisitID"_s);
        QVERIFY(id.isValid());
        QCOMPARE(id.toInt(), book.scalar(u"SELECT MAX(VisitID) FROM Visits"_s).toInt());

        // Money sums stay exact in memory and in the book.
        QCOMPARE(rs.sumMoney(u"Expense"_s), money("0.7"));
        // The three stored visits add up to 0.6, scaled 6000; the new 0.1 makes 0.7, scaled 7000,
        // both in memory and in the book.
        QCOMPARE(book.scalar(u"SELECT SUM(Expense) FROM Visits"_s).toLongLong(), money("0.7").scaled());

        // The key is the row's identity from now on: editing it writes by the old key.
        rs.edit();
        rs.setValue(u"Expense"_s, u"0.2"_s);
        rs.post();
        // Written under the key read back above; 0.2 is stored as 2000.
        QCOMPARE(book.scalar(u"SELECT Expense FROM Visits WHERE VisitID = ?"_s, {id}).toLongLong(), 2000);
    }

    void writesThroughViewWithCallerKeys()
    {
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setSql(u"SELECT * FROM VisitsView ORDER BY VisitID"_s);
        // A view has no primary key to read, so the caller names VisitID as the key that
        // identifies rows when writing.
        rs.setKeyFields(u"VisitID"_s);
        rs.addField(u"VisitID"_s, FieldType::Integer);
        rs.addField(u"Expense"_s, FieldType::Money);
        rs.addField(u"EmployeeName"_s, FieldType::Text).setReadOnly(true);
        rs.open();
        // Writes go to the view named in the statement, not to a table behind it.
        QCOMPARE(rs.updateTable(), u"VisitsView"_s);
        QCOMPARE(rs.value(u"EmployeeName"_s).toString(), u"张三"_s);

        rs.append();
        // VisitID is given by hand, 100, because it is the key this source writes and finds rows
        // by.
        rs.setValue(u"VisitID"_s, 100);
        rs.setValue(u"EmployeeID"_s, TestBook::employeeId(u"赵六"_s));
        rs.setValue(u"Expense"_s, QVariant::fromValue(money("12.34")));
        rs.post();
        // 12.34 reaches the table behind the view as 123400.
        QCOMPARE(book.scalar(u"SELECT Expense FROM Visits WHERE VisitID = 100"_s).toLongLong(), 123400);

        QVERIFY(rs.locate(u"VisitID"_s, 2));
        rs.edit();
        rs.setValue(u"Expense"_s, u"9"_s);
        rs.post();
        QCOMPARE(book.scalar(u"SELECT Expense FROM Visits WHERE VisitID = 2"_s).toLongLong(), 90000);
        // Only the located row changed; VisitID 1 keeps its 0.1, stored as 1000.
        QCOMPARE(book.scalar(u"SELECT Expense FROM Visits WHERE VisitID = 1"_s).toLongLong(), 1000);

        rs.deleteRecord();
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Visits WHERE VisitID = 2"_s).toInt(), 0);
        // Three visits, plus VisitID 100, minus VisitID 2, leaves three.
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Visits"_s).toInt(), 3);
    }

    void updateWritesOnlyChangedColumns()
    {
        // Another program changed the date after we read the row; our edit of the
        // expense must not put the old date back.
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setTableName(u"Visits"_s);
        rs.open();
        QSqlQuery other(book.otherConnection());
        QVERIFY(other.exec(u"UPDATE Visits SET Date = '2030-01-01' WHERE VisitID = 1"_s));
        rs.edit();
        rs.setValue(u"Expense"_s, u"5"_s);
        // Only Expense changed, so the update leaves Date alone and the date the other connection
        // wrote survives.
        rs.post();
        QCOMPARE(book.scalar(u"SELECT Date FROM Visits WHERE VisitID = 1"_s).toString(), u"2030-01-01"_s);
        QCOMPARE(book.scalar(u"SELECT Expense FROM Visits WHERE VisitID = 1"_s).toLongLong(), 50000);

        // A row another program deleted cannot be updated, and says so.
        QVERIFY(other.exec(u"DELETE FROM Visits WHERE VisitID = 2"_s));
        rs.next();
        rs.edit();
        rs.setValue(u"Expense"_s, u"6"_s);
        // An update that finds no row under its key throws DatabaseError instead of passing
        // silently, and the row stays in Edit with its input.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, rs.post());
        QCOMPARE(rs.state(), RowSourceState::Edit);
    }

    void readingReleasesTheBook()
    {
        // A result read to its end is finished, so another program can write at once.
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setTableName(u"Employees"_s);
        rs.open();
        QSqlQuery other(book.otherConnection());
        // The second connection can write straight after open, so open left none of its own
        // statements reading.
        QVERIFY2(other.exec(u"UPDATE Employees SET Spell = 'X'"_s), qPrintable(other.lastError().text()));
    }

    void cellsOfEveryTypeReadBack()
    {
        // A row of values and a row of nulls in every column type the store keeps.
        TestBook book;
        // Columns are declared with type names such as MEMO, WORD, MONEY and YESNO, and each name
        // decides how its cell is read back.
        book.exec(u"CREATE TABLE Cells (ID INTEGER PRIMARY KEY, T TEXT, M MEMO, I INTEGER, W WORD, S SMALLINT, "
                  "C MONEY, D DATE, DT DATETIME, B YESNO, G GUID, X BLOB, R REAL)"_s);
        const QString text = u"张三 😀 é"_s;
        const QString memo = u"第一行\n第二行 🀄"_s;
        // The length is passed explicitly because the bytes include a zero, which would end a
        // plain C string.
        const QByteArray bytes("\0\1\xff", 3);
        // The engine drops a byte-order mark from bound UTF-16; one stored as UTF-8 is text like any other.
        book.exec(u"INSERT INTO Cells VALUES (1, CAST(X'EFBBBF' AS TEXT) || ?, ?, -7, 65535, -32768, 123456, '2024-02-29', "
                  "'2024-03-10 23:59:58', 1, '{78687e36-0bcd-4deb-b1dc-6efe65e3b1cd}', ?, 0.1)"_s,
                  {text, memo, bytes});
        book.exec(u"INSERT INTO Cells (ID) VALUES (2)"_s);
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setSql(u"SELECT * FROM Cells ORDER BY ID"_s);
        rs.open();

        // The mark stored as UTF-8 reads back as U+FEFF in front of the bound text.
        QCOMPARE(rs.value(u"T"_s).toString(), u"\uFEFF"_s + text);
        QCOMPARE(rs.value(u"M"_s).toString(), memo);
        QCOMPARE(rs.value(u"I"_s), QVariant(-7));
        QCOMPARE(rs.value(u"W"_s), QVariant(65535));
        QCOMPARE(rs.value(u"S"_s), QVariant(-32768));
        // The integer 123456 in a MONEY column reads back as 12.3456, four decimal places.
        QCOMPARE(rs.value(u"C"_s).value<Money>(), money("12.3456"));
        QCOMPARE(rs.value(u"D"_s).toDate(), QDate(2024, 2, 29));
        QCOMPARE(rs.value(u"DT"_s).toDateTime(), QDateTime(QDate(2024, 3, 10), QTime(23, 59, 58)));
        QCOMPARE(rs.displayText(u"DT"_s), u"2024-03-10 23:59:58"_s);
        QCOMPARE(rs.value(u"B"_s), QVariant(true));
        // Stored in lower case, the GUID reads back equal to the upper-case literal.
        QCOMPARE(rs.value(u"G"_s).value<Guid>(), guid(u"{78687E36-0BCD-4DEB-B1DC-6EFE65E3B1CD}"_s));
        QCOMPARE(rs.value(u"X"_s).toByteArray(), bytes);
        QCOMPARE(rs.value(u"R"_s).toDouble(), 0.1);

        rs.next();
        // In the second row, every column but ID is null.
        for (const auto &f : rs.fields())
            QVERIFY2(rs.isNull(f->name()) == (f->name() != u"ID"_s), qPrintable(f->name()));
        // A null datetime displays as empty text, not as a default date.
        QVERIFY(rs.displayText(u"DT"_s).isEmpty());
    }

    void parametersBindByType_data()
    {
        QTest::addColumn<QVariant>("parameter");
        QTest::addColumn<QVariant>("expected");
        const Guid key = guid(u"{78687E36-0BCD-4DEB-B1DC-6EFE65E3B1CD}"_s);
        QTest::newRow("integer") << QVariant(42) << QVariant(42);
        QTest::newRow("real") << QVariant(2.5) << QVariant(2.5);
        QTest::newRow("text") << QVariant(u"张三😀"_s) << QVariant(u"张三😀"_s);
        // Values are converted before binding: a GUID goes in as its text, a date as YYYY-MM-DD,
        // money as ten-thousandths (12.3456 as 123456) and true as 1. The query returns that
        // stored form.
        QTest::newRow("GUID as its text") << QVariant::fromValue(key) << QVariant(key.toString());
        QTest::newRow("date as its text") << QVariant(QDate(2024, 2, 29)) << QVariant(u"2024-02-29"_s);
        QTest::newRow("money in ten-thousandths") << QVariant::fromValue(money("12.3456")) << QVariant(123456);
        QTest::newRow("yes as 1") << QVariant(true) << QVariant(1);
        QTest::newRow("bytes") << QVariant(QByteArray("\0\1", 2)) << QVariant(QByteArray("\0\1", 2));
        QTest::newRow("null") << QVariant() << QVariant();
    }

    void parametersBindByType()
    {
        QFETCH(QVariant, parameter);
        QFETCH(QVariant, expected);
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        // A name in another case is the same parameter; one never set is null.
        rs.setSql(u"SELECT :Value AS V, :VALUE AS W, :Unset IS NULL AS UnsetIsNull, ':Value' AS Literal"_s);
        rs.setParameter(u"Value"_s, parameter);
        rs.open();
        QCOMPARE(rs.value(u"V"_s), expected);
        QCOMPARE(rs.value(u"W"_s), expected);
        QCOMPARE(rs.value(u"UnsetIsNull"_s), QVariant(1));
        // A colon name inside quotes is literal text, not a parameter.
        QCOMPARE(rs.value(u"Literal"_s), QVariant(u":Value"_s));
    }

    // Covers three ways a read fails. The first is a statement refused outright. The second is an
    // overflow mid-read: the comparison is 1 on only one row, which makes the argument the
    // smallest 64-bit integer, whose absolute value cannot be held. The third is a declared field
    // the statement lacks.
    void refusedReadsKeepTheMessageAndReleaseTheBook_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("declaredField");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused statement") << u"SELECT * FROM Nowhere"_s << QString() << u"no such table: Nowhere"_s;
        // Fails on the third row, after two were read.
        QTest::newRow("failure while reading")
            << u"SELECT Name, abs(-9223372036854775807 - (Name = '王五')) AS N FROM Employees ORDER BY rowid"_s
            << QString() << u"integer overflow"_s;
        QTest::newRow("declared field missing")
            << u"SELECT Name FROM Employees"_s << u"Nickname"_s << u"Field 'Nickname' not found"_s;
    }

    void refusedReadsKeepTheMessageAndReleaseTheBook()
    {
        QFETCH(QString, statement);
        QFETCH(QString, declaredField);
        QFETCH(QString, message);
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setSql(statement);
        if (!declaredField.isEmpty())
            rs.addField(declaredField, FieldType::Text);
        try {
            rs.open();
            QFAIL("the read did not fail");
        } catch (const ZavoraError &error) {
            // The engine's text stays, at least as the detail of the Chinese message.
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
        // Every failure leaves the source closed.
        QVERIFY(!rs.isOpen());
        QSqlQuery other(book.otherConnection());
        // The second connection can write, so the failed read did not keep the book held.
        QVERIFY2(other.exec(u"UPDATE Employees SET Spell = 'X'"_s), qPrintable(other.lastError().text()));
    }

    void writeTargetFollowsSchemaChanges()
    {
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setTableName(u"Employees"_s);
        rs.open();
        rs.close();
        book.exec(u"ALTER TABLE Employees ADD COLUMN Nick TEXT CHECK (length(Nick) <= 4)"_s);
        rs.open();
        // Reopening reads the table's shape again: the new CHECK gives Nick a width of 4.
        QCOMPARE(rs.field(u"Nick"_s).size(), 4);
        rs.edit();
        rs.setValue(u"Nick"_s, u"阿三"_s); // written only when the target knows the new column
        rs.post();
        QCOMPARE(book.scalar(u"SELECT Nick FROM Employees WHERE Name = '张三'"_s).toString(), u"阿三"_s);
    }

    void schemaIsNotKeptAcrossConnections()
    {
        // Two books alike in schema version but not in schema, opened in turn under one name.
        QTemporaryDir dir;
        // One file per width, each opened in turn under the connection name "schemacheck".
        for (const int width : {4, 8}) {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"schemacheck"_s);
                db.setDatabaseName(dir.filePath(QString::number(width)));
                QVERIFY(db.open());
                QSqlQuery create(db);
                QVERIFY(create.exec(u"CREATE TABLE T (Name TEXT CHECK (length(Name) <= %1))"_s.arg(width)));
                RowSource rs;
                rs.setDatabase(db);
                rs.setTableName(u"T"_s);
                rs.open();
                // Each file's own CHECK must show through; a width remembered from the first file
                // would fail the second.
                QCOMPARE(rs.field(u"Name"_s).size(), width);
            }
            // Removed after the block ends, so no QSqlDatabase or RowSource still uses the
            // connection.
            QSqlDatabase::removeDatabase(u"schemacheck"_s);
        }
    }

    void refusedDeleteGoesThroughTheTranslator()
    {
        TestBook book;
        RowSource rs(u"adsHospitals"_s);
        rs.setDatabase(book.db());
        rs.setTableName(u"Hospitals"_s);
        std::optional<WriteOperation> operation;
        QVariantMap keys;
        QString engineMessage;
        QString sourceName;
        QString rewrite = u"由于在 联系人 中包含了相关记录，不能删除该记录。"_s;
        // The translator receives the failed write's source, operation, key values and engine
        // message. A non-empty answer becomes the error's message.
        rs.setErrorTranslator([&](const WriteFailure &failure) {
            sourceName = failure.source.name();
            operation = failure.operation;
            keys = failure.keyValues;
            engineMessage = failure.engineMessage;
            return rewrite;
        });
        rs.open();
        try {
            rs.deleteRecord();
            QFAIL("the hospital has a linkman");
        } catch (const DatabaseError &error) {
            QCOMPARE(error.message(), rewrite);
        }
        QCOMPARE(sourceName, u"adsHospitals"_s);
        QCOMPARE(operation, WriteOperation::Delete);
        // Key values arrive under their column names, so a rewrite can name the refused row.
        QCOMPARE(keys.value(u"HospitalID"_s).value<Guid>(), guid(TestBook::hospitalId(1)));
        QVERIFY2(engineMessage.contains(u"FOREIGN KEY"_s), qPrintable(engineMessage));
        // The refused delete keeps the row shown: there are still two hospitals.
        QCOMPARE(rs.recordCount(), 2);

        rewrite.clear(); // an empty answer keeps the engine's message (in Chinese, the engine's text as detail)
        try {
            rs.deleteRecord();
            QFAIL("the hospital has a linkman");
        } catch (const DatabaseError &error) {
            QCOMPARE(error.engineText(), engineMessage);
            QVERIFY(error.message().endsWith(engineMessage));
        }
        rs.next();
        // The second hospital has no linkman, so its delete passes and the book holds one.
        rs.deleteRecord(); // no linkman: goes
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Hospitals"_s).toInt(), 1);
    }

    void batchApplyIsAllOrNothing()
    {
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setTableName(u"Visits"_s);
        rs.setBatchMode(true);
        rs.open();
        // In order: a good insert, an insert whose employee does not exist,
        // a change, a deletion.
        rs.append();
        rs.setValue(u"EmployeeID"_s, TestBook::employeeId(u"王五"_s));
        rs.setValue(u"Expense"_s, u"1"_s);
        // By the count of 4 below, this second append takes the first new row into the batch.
        rs.append();
        rs.setValue(u"EmployeeID"_s, Guid::create().toString());
        // Moving to the first row takes the second insert, with its unknown employee, into the
        // batch.
        rs.first();
        rs.edit();
        rs.setValue(u"Expense"_s, u"7"_s);
        // Moving on takes the change into the batch; the delete then adds the fourth pending
        // update.
        rs.next();
        rs.deleteRecord();
        QCOMPARE(rs.pendingUpdateCount(), 4);
        // Three rows read, plus two inserts, minus one deletion, shows four.
        QCOMPARE(rs.recordCount(), 4);
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Visits"_s).toInt(), 3); // nothing written yet

        // The foreign key refuses the insert with an unknown employee. The whole batch is undone,
        // none of its writes remain, and every update is still pending.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, rs.applyUpdates());
        QCOMPARE(rs.pendingUpdateCount(), 4);
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Visits"_s).toInt(), 3);
        QCOMPARE(book.scalar(u"SELECT Expense FROM Visits WHERE VisitID = 1"_s).toLongLong(), 1000);
        QVERIFY(rs.locate(u"Expense"_s, u"1"_s));
        QVERIFY(!rs.value(u"VisitID"_s).isValid()); // the key assigned in the failed attempt is undone

        // The refused insert is the one without an expense, so locating a null expense finds it.
        QVERIFY(rs.locate(u"Expense"_s, QVariant()));
        rs.edit();
        rs.setValue(u"EmployeeID"_s, TestBook::employeeId(u"赵六"_s));
        // In batch mode, fixing the row only changes the pending insert; nothing is written until
        // applyUpdates.
        rs.post();
        rs.applyUpdates();
        QVERIFY(!rs.hasPendingUpdates());
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Visits"_s).toInt(), 4);
        // After success there are 3 + 2 - 1 = 4 visits, VisitID 1 now holds 7 (70000) and VisitID
        // 2 is gone.
        QCOMPARE(book.scalar(u"SELECT Expense FROM Visits WHERE VisitID = 1"_s).toLongLong(), 70000);
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Visits WHERE VisitID = 2"_s).toInt(), 0);
        QVERIFY(rs.locate(u"Expense"_s, u"1"_s));
        // The key the book assigned during the successful apply is read back into the row.
        QCOMPARE(rs.value(u"VisitID"_s).toInt(), book.scalar(u"SELECT VisitID FROM Visits WHERE Expense = 10000"_s).toInt());
    }

    void batchDiscardShowsRowsAsRead()
    {
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setTableName(u"Visits"_s);
        rs.setBatchMode(true);
        rs.open();
        // The display text of every row before any change, kept for comparison after discarding.
        const QStringList before = column(rs, u"Expense"_s);
        rs.edit();
        rs.setValue(u"Expense"_s, u"8"_s);
        rs.next();
        rs.deleteRecord();
        rs.deleteRecord();
        rs.append();
        rs.setValue(u"Expense"_s, u"9"_s);
        rs.post();
        rs.first();
        rs.deleteRecord(); // the changed row, deleted after its change
        // cancelUpdates drops the change, the deletions and the insert alike, and restores the
        // rows as read, in their order.
        rs.cancelUpdates();
        QCOMPARE(column(rs, u"Expense"_s), before);
        QVERIFY(!rs.hasPendingUpdates());
        // The book was never touched: its three visits still sum to 0.6, scaled 6000.
        QCOMPARE(book.scalar(u"SELECT SUM(Expense) FROM Visits"_s).toLongLong(), 6000);
    }

    void batchesInsideTheCallersTransaction()
    {
        TestBook book;
        RowSource hospitals;
        hospitals.setDatabase(book.db());
        hospitals.setTableName(u"Hospitals"_s);
        hospitals.setBatchMode(true);
        RowSource visits;
        visits.setDatabase(book.db());
        visits.setTableName(u"Visits"_s);
        visits.setBatchMode(true);
        hospitals.open();
        visits.open();
        hospitals.append();
        hospitals.setValue(u"HospitalID"_s, QVariant::fromValue(Guid::create()));
        // In batch mode, post only records the insert; nothing is written until applyUpdates.
        hospitals.post();
        visits.append();
        visits.setValue(u"Expense"_s, u"2"_s);
        visits.append();
        visits.setValue(u"EmployeeID"_s, Guid::create().toString()); // refused
        visits.post();
        {
            // Both applyUpdates calls run inside the caller's Transaction and join it rather than
            // committing on their own.
            Transaction tx(book.db());
            hospitals.applyUpdates(); // succeeds, but only counts if the whole unit does
            QVERIFY_THROWS_EXCEPTION(DatabaseError, visits.applyUpdates());
        } // rolled back
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Hospitals"_s).toInt(), 2);
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Visits"_s).toInt(), 3);
        // After the rollback each source has its pending updates back: one hospital and two
        // visits.
        QCOMPARE(hospitals.pendingUpdateCount(), 1);
        QCOMPARE(visits.pendingUpdateCount(), 2);
        QVERIFY(visits.locate(u"Expense"_s, u"2"_s));
        // The key given out in the rolled-back attempt is cleared again.
        QVERIFY(!visits.value(u"VisitID"_s).isValid());

        visits.last();
        visits.deleteRecord(); // an unwritten insert just goes
        {
            Transaction tx(book.db());
            hospitals.applyUpdates();
            visits.applyUpdates();
            QVERIFY(hospitals.hasPendingUpdates()); // kept until the unit commits
            tx.commit();
        }
        // The commit clears both batches at once.
        QVERIFY(!hospitals.hasPendingUpdates());
        QVERIFY(!visits.hasPendingUpdates());
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Hospitals"_s).toInt(), 3);
        // The book holds one hospital and one visit more than before.
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Visits"_s).toInt(), 4);
    }

    // A record saved with its details in one transaction: when a later write
    // fails, the record goes back to the edit it was posted from, input kept.
    void postKeepingInputReturnsToTheEditOnRollback()
    {
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setTableName(u"Visits"_s);
        rs.open();
        rs.append();
        rs.setValue(u"Expense"_s, u"5"_s);
        {
            Transaction tx(book.db());
            // While the transaction is open, postKeepingInput acts as a post: the state is Browse
            // and a key is assigned.
            rs.postKeepingInput();
            QCOMPARE(rs.state(), RowSourceState::Browse);
            QVERIFY(rs.value(u"VisitID"_s).isValid());
        } // rolled back, as when the details fail
        // Rolling back returns the row to Insert with its input, as if post had not run.
        QCOMPARE(rs.state(), RowSourceState::Insert);
        QCOMPARE(rs.value(u"Expense"_s).value<Money>(), money("5"));
        QVERIFY(!rs.value(u"VisitID"_s).isValid()); // the key assigned in the attempt is undone
        // Still three visits: the rolled-back insert left nothing behind.
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Visits"_s).toInt(), 3);
        // Posted again outside a transaction, the kept input is saved for real.
        rs.post();
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Visits WHERE Expense = 50000"_s).toInt(), 1);

        rs.first();
        const QVariant before = rs.value(u"Expense"_s);
        rs.edit();
        rs.setValue(u"Expense"_s, u"7"_s);
        {
            Transaction tx(book.db());
            rs.postKeepingInput();
        }
        // A rolled-back edit returns to Edit, not Insert, still holding the new value 7.
        QCOMPARE(rs.state(), RowSourceState::Edit);
        QCOMPARE(rs.value(u"Expense"_s).value<Money>(), money("7"));
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Visits WHERE Expense = 70000"_s).toInt(), 0);
        rs.cancel(); // the change is still the user's to drop
        QCOMPARE(rs.value(u"Expense"_s), before);

        // Committed, it is an ordinary post.
        rs.edit();
        rs.setValue(u"Expense"_s, u"8"_s);
        {
            Transaction tx(book.db());
            rs.postKeepingInput();
            tx.commit();
        }
        QCOMPARE(rs.state(), RowSourceState::Browse);
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Visits WHERE Expense = 80000"_s).toInt(), 1);
    }

    void sortOrders_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("names");
        // Names sort by their pinyin readings, A, LI, WANG, ZHANG, ZHAO, not by character code.
        QTest::newRow("pinyin") << u"Name"_s << QStringList({u"阿明"_s, u"李四"_s, u"王五"_s, u"张三"_s, u"赵六"_s});
        QTest::newRow("descending") << u"Name DESC"_s << QStringList({u"赵六"_s, u"张三"_s, u"王五"_s, u"李四"_s, u"阿明"_s});
        // Nulls sort first: the employee without a birth date leads.
        QTest::newRow("nulls first") << u"BirthDate"_s << QStringList({u"阿明"_s, u"李四"_s, u"张三"_s, u"赵六"_s, u"王五"_s});
        QTest::newRow("money then name") << u"Pay DESC, Name"_s << QStringList({u"赵六"_s, u"阿明"_s, u"张三"_s, u"李四"_s, u"王五"_s});
        QTest::newRow("two fields") << u"Active, Name DESC"_s << QStringList({u"赵六"_s, u"王五"_s, u"张三"_s, u"李四"_s, u"阿明"_s});
        // A lookup field sorts by the text it shows (its GUID keys would give no order at all).
        QTest::newRow("lookup by shown text") << u"Self"_s << QStringList({u"阿明"_s, u"李四"_s, u"王五"_s, u"张三"_s, u"赵六"_s});
        QTest::newRow("lookup descending") << u"Self DESC"_s << QStringList({u"赵六"_s, u"张三"_s, u"王五"_s, u"李四"_s, u"阿明"_s});
        // Without a sort, the rows stay in the order they were read.
        QTest::newRow("none") << QString() << QStringList({u"张三"_s, u"李四"_s, u"王五"_s, u"赵六"_s, u"阿明"_s});
    }
    void sortOrders()
    {
        QFETCH(QString, sort);
        QFETCH(QStringList, names);
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setTableName(u"Employees"_s);
        // A lookup into the same source by its own key, so Self shows each row's Name and must
        // sort exactly as Name does.
        rs.addLookupField(u"Self"_s, u"EmployeeID"_s, &rs, u"EmployeeID"_s, u"Name"_s);
        rs.open();
        rs.setSort(sort);
        // setSort is applied after opening and reorders the rows already read.
        QCOMPARE(column(rs, u"Name"_s), names);
        QCOMPARE(column(rs, u"Self"_s), names);
    }

    // Thousands of rows, so that a sort must order values that differ in
    // several 16-bit digits (money of both signs, up to billions) and keys
    // that repeat (a lookup held by dictionary); ties keep the order read.
    void sortOfManyRowsKeepsTiesInOrder()
    {
        TestBook book;
        book.exec(u"CREATE TABLE Grps (GrpID GUID TEXT PRIMARY KEY, Name TEXT)"_s);
        book.exec(u"CREATE TABLE Big (ID INTEGER PRIMARY KEY, Amount MONEY INTEGER, GrpID GUID TEXT)"_s);
        QStringList groups;
        // Group names run from G6 down to G0 as the GUIDs are created, so name order is not
        // creation order.
        for (int g = 0; g < 7; ++g) {
            groups.append(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
            book.exec(u"INSERT INTO Grps VALUES (?, ?)"_s, { groups.last(), u"G%1"_s.arg(6 - g) });
        }
        // A fixed seed produces the same 3000 rows on every run.
        QRandomGenerator random(7);
        std::vector<std::pair<qint64, QString>> rows; // amount (null as min), group name
        {
            Transaction tx(book.db());
            for (int id = 1; id <= 3000; ++id) {
                const int kind = random.bounded(10);
                // About one row in ten gets a null amount, three in ten a small amount from -100
                // to 99, and the rest a multiple of 5 from -5,000,000,000 to 4,999,999,995.
                const QVariant amount = kind == 0 ? QVariant()
                                      : kind < 4  ? QVariant(qint64(random.bounded(200)) - 100)
                                                  : QVariant(qint64(random.bounded(2000000000)) * 5 - 5000000000LL);
                const int g = random.bounded(8); // 7 is no group
                book.exec(u"INSERT INTO Big VALUES (?, ?, ?)"_s,
                          { id, amount, g < 7 ? QVariant(groups[g]) : QVariant() });
                // The expected model stores a null amount as the smallest qint64 so that it sorts
                // first, and no group as an empty name. Index i is the row with ID i + 1.
                rows.emplace_back(amount.isValid() ? amount.toLongLong() : std::numeric_limits<qint64>::min(),
                                  g < 7 ? u"G%1"_s.arg(6 - g) : QString());
            }
            tx.commit();
        }
        RowSource groupList;
        groupList.setDatabase(book.db());
        groupList.setTableName(u"Grps"_s);
        groupList.open();
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setTableName(u"Big"_s);
        rs.addLookupField(u"Grp"_s, u"GrpID"_s, &groupList, u"GrpID"_s, u"Name"_s);
        rs.open();
        QCOMPARE(rs.recordCount(), 3000);

        const auto expected = [&](auto key, bool descending) {
            std::vector<int> order(rows.size());
            std::iota(order.begin(), order.end(), 0);
            // stable_sort keeps equal keys in read order. Descending flips the comparison rather
            // than reversing the list, so ties stay in read order there too.
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return descending ? key(rows[b]) < key(rows[a]) : key(rows[a]) < key(rows[b]);
            });
            QStringList ids;
            for (int i : order)
                ids.append(QString::number(i + 1));
            return ids;
        };
        const auto byAmount = [](const auto &r) { return r.first; };
        const auto byGroup = [](const auto &r) { return r.second; };
        rs.setSort(u"Amount"_s);
        QCOMPARE(column(rs, u"ID"_s), expected(byAmount, false));
        rs.setSort(u"Amount DESC"_s);
        QCOMPARE(column(rs, u"ID"_s), expected(byAmount, true));
        rs.setSort(u"Grp"_s);
        QCOMPARE(column(rs, u"ID"_s), expected(byGroup, false));
        rs.setSort(u"Grp DESC"_s);
        QCOMPARE(column(rs, u"ID"_s), expected(byGroup, true));
    }

    void sortAndFilterKeepBookmarks()
    {
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setTableName(u"Employees"_s);
        rs.open();
        QVERIFY(rs.locate(u"Name"_s, u"王五"_s));
        const Bookmark mark = rs.bookmark();
        rs.setSort(u"Name"_s);
        QCOMPARE(rs.value(u"Name"_s).toString(), u"王五"_s); // the cursor stays on its row
        // Sorted by name, the located row moves to position 2 and stays current.
        QCOMPARE(rs.currentRow(), 2);
        QVERIFY_THROWS_EXCEPTION(ZavoraError, rs.setSort(u"Nickname"_s));
        // An unknown field throws and leaves the previous sort in place.
        QCOMPARE(rs.sort(), u"Name"_s);

        rs.setRecordFilter([](const RecordRef &r) { return r.value(u"Pay"_s).value<Money>() > money("1500"); });
        QCOMPARE(rs.recordCount(), 5); // a filter acts only while filtered
        rs.setFiltered(true);
        QCOMPARE(column(rs, u"Name"_s), QStringList({u"阿明"_s, u"李四"_s, u"张三"_s, u"赵六"_s}));
        QCOMPARE(rs.value(u"Name"_s).toString(), u"阿明"_s); // its row is filtered out: the first
        QVERIFY(!rs.bookmarkValid(mark));
        // With its row hidden, the bookmark neither validates nor moves the cursor.
        QVERIFY(!rs.gotoBookmark(mark));
        QCOMPARE(rs.value(u"Name"_s).toString(), u"阿明"_s);
        // The sum covers only the four rows the filter shows.
        QCOMPARE(rs.sumMoney(u"Pay"_s), money("12000.5"));
        rs.setFiltered(false);
        // Dropping the filter makes the same bookmark usable again.
        QVERIFY(rs.gotoBookmark(mark));
        QCOMPARE(rs.value(u"Name"_s).toString(), u"王五"_s);

        rs.refresh(); // re-read: the row is found again by its key; the sort is gone
        QCOMPARE(rs.sort(), QString());
        QCOMPARE(rs.value(u"Name"_s).toString(), u"王五"_s);
        rs.first();
        QVERIFY(rs.gotoBookmark(mark));
        QCOMPARE(rs.value(u"Name"_s).toString(), u"王五"_s);

        QSqlQuery other(book.otherConnection());
        QVERIFY(other.exec(u"DELETE FROM Employees WHERE Name = '王五'"_s));
        rs.refresh(); // gone meanwhile: the first row
        QCOMPARE(rs.currentRow(), 0);
        // A bookmark to a row that has left the book stays invalid after the re-read.
        QVERIFY(!rs.bookmarkValid(mark));
    }

    void lookupFields()
    {
        TestBook book;
        RowSource employees;
        employees.setDatabase(book.db());
        employees.setTableName(u"Employees"_s);
        RowSource visits;
        visits.setDatabase(book.db());
        visits.setTableName(u"Visits"_s);
        visits.addLookupField(u"Employee"_s, u"EmployeeID"_s, &employees, u"EmployeeID"_s, u"Name"_s);
        visits.open();
        QVERIFY(!visits.value(u"Employee"_s).isValid()); // its source is closed
        employees.open();
        // Opening the list later is enough: the lookups show without reopening visits.
        QCOMPARE(column(visits, u"Employee"_s), QStringList({u"张三"_s, u"张三"_s, u"李四"_s}));

        visits.edit();
        visits.setValue(u"Employee"_s, u"赵六"_s); // writes the key
        QCOMPARE(visits.value(u"EmployeeID"_s).value<Guid>(), guid(TestBook::employeeId(u"赵六"_s)));
        visits.post();
        // The book receives the key that the lookup found for the given name.
        QCOMPARE(book.scalar(u"SELECT EmployeeID FROM Visits WHERE VisitID = 1"_s).toString(), TestBook::employeeId(u"赵六"_s));

        // A changed name shows at once.
        QVERIFY(employees.locate(u"Name"_s, u"赵六"_s));
        employees.edit();
        employees.setValue(u"Name"_s, u"赵老六"_s);
        employees.post();
        // The list's posted new name shows through the lookup at once, without reading visits
        // again.
        QCOMPARE(visits.value(u"Employee"_s).toString(), u"赵老六"_s);
        // lookup finds the list row by key value and returns the named field; lower-case GUID text
        // still matches.
        QCOMPARE(employees.lookup(u"EmployeeID"_s, {TestBook::employeeId(u"李四"_s).toLower()}, u"Name"_s).toString(), u"李四"_s);
    }

    // The key of a row may be held as another type than the key of the list it
    // looks up in; it is read as the list's type, as when given by code.
    void lookupAcrossKeyTypes_data()
    {
        QTest::addColumn<int>("rowKeyType");
        QTest::addColumn<QVariant>("rowKey");
        QTest::addColumn<int>("listKeyType");
        QTest::addColumn<QVariantList>("listKeys"); // rows named A, B, C, …
        QTest::addColumn<QString>("shown");

        const auto type = [](FieldType t) { return int(t); };
        const QString id = u"{78687E36-0BCD-4DEB-B1DC-6EFE65E3B1CD}"_s;
        const QVariant guidKey = QVariant::fromValue(guid(id));
        // The row key is converted to the list key's type, so 5 becomes "5", and of two equal keys
        // the earlier row, B, wins.
        QTest::newRow("integer in text, first of equal keys")
            << type(FieldType::Integer) << QVariant(5) << type(FieldType::Text) << QVariantList{u"4"_s, u"5"_s, u"5"_s} << u"B"_s;
        // "05" read as an integer is 5, which matches B.
        QTest::newRow("text in integer") << type(FieldType::Text) << QVariant(u"05"_s) << type(FieldType::Integer)
                                         << QVariantList{4, 5} << u"B"_s;
        // Text that is not an integer matches nothing and shows an empty value.
        QTest::newRow("text no integer") << type(FieldType::Text) << QVariant(u"x"_s) << type(FieldType::Integer)
                                         << QVariantList{4, 5} << QString();
        QTest::newRow("smallint in integer") << type(FieldType::SmallInt) << QVariant(5) << type(FieldType::Integer)
                                             << QVariantList{5} << u"A"_s;
        // Text keys compare with case, so "ab" finds only the second row.
        QTest::newRow("text case counts") << type(FieldType::Text) << QVariant(u"ab"_s) << type(FieldType::Text)
                                          << QVariantList{u"AB"_s, u"ab"_s} << u"B"_s;
        QTest::newRow("empty text") << type(FieldType::Text) << QVariant(QString(u""_s)) << type(FieldType::Text)
                                    << QVariantList{u"a"_s, u""_s} << u"B"_s;
        QTest::newRow("guid text in guid") << type(FieldType::Text) << QVariant(id.toLower()) << type(FieldType::Guid)
                                           << QVariantList{QVariant::fromValue(Guid::create()), guidKey} << u"B"_s;
        // A GUID turned into text matches the upper-case braced form, B, not the lower-case one.
        QTest::newRow("guid in text") << type(FieldType::Guid) << guidKey << type(FieldType::Text)
                                      << QVariantList{id.toLower(), id} << u"B"_s;
        QTest::newRow("guid, first of equal keys") << type(FieldType::Guid) << guidKey << type(FieldType::Guid)
                                                   << QVariantList{guidKey, guidKey} << u"A"_s;
        QTest::newRow("date in text") << type(FieldType::Date) << QVariant(QDate(2024, 1, 2)) << type(FieldType::Text)
                                      << QVariantList{u"2024-01-02"_s} << u"A"_s;
        // A null row key matches nothing, not even a null list key.
        QTest::newRow("null key") << type(FieldType::Integer) << QVariant() << type(FieldType::Integer)
                                  << QVariantList{QVariant(), 5} << QString();
    }

    void lookupAcrossKeyTypes()
    {
        QFETCH(int, rowKeyType);
        QFETCH(QVariant, rowKey);
        QFETCH(int, listKeyType);
        QFETCH(QVariantList, listKeys);
        QFETCH(QString, shown);

        // A MemoryRowSource needs no database: its fields are declared and its rows are appended
        // in memory.
        MemoryRowSource list(u"rmdList"_s);
        list.addField(u"Key"_s, FieldType(listKeyType));
        list.addField(u"Name"_s, FieldType::Text);
        list.open();
        for (int i = 0; i < listKeys.size(); ++i) {
            list.append();
            list.setValue(u"Key"_s, listKeys[i]);
            // Rows are named A, B, C by position, so the shown name tells which row matched.
            list.setValue(u"Name"_s, QString(QChar(u'A' + i)));
            list.post();
        }
        MemoryRowSource rows(u"rmdRows"_s);
        rows.addField(u"Key"_s, FieldType(rowKeyType));
        rows.addLookupField(u"Shown"_s, u"Key"_s, &list, u"Key"_s, u"Name"_s);
        rows.open();
        rows.append();
        rows.setValue(u"Key"_s, rowKey);
        rows.post();
        QCOMPARE(rows.value(u"Shown"_s).toString(), shown);
        // displayTextAt gives the same answer as the cursor's value.
        QCOMPARE(rows.displayTextAt(0, rows.field(u"Shown"_s)), shown);
        if (rowKey.isValid()) // the same answer when code asks with the value
            QCOMPARE(list.lookup(u"Key"_s, {rows.value(u"Key"_s)}, u"Name"_s).toString(), shown);
    }

    // Lookups see the list as it is now: edited, appended to, deleted from, re-read.
    void lookupFollowsItsList()
    {
        TestBook book;
        RowSource employees;
        employees.setDatabase(book.db());
        employees.setTableName(u"Employees"_s);
        employees.open();
        MemoryRowSource rows(u"rmdRows"_s);
        rows.addField(u"EmployeeID"_s, FieldType::Guid);
        rows.addLookupField(u"Employee"_s, u"EmployeeID"_s, &employees, u"EmployeeID"_s, u"Name"_s);
        rows.open();
        rows.append();
        rows.setValue(u"EmployeeID"_s, TestBook::employeeId(u"李四"_s));
        rows.post();
        QCOMPARE(rows.value(u"Employee"_s).toString(), u"李四"_s);

        const QVariant otherId = QVariant::fromValue(Guid::create());
        QVERIFY(employees.locate(u"Name"_s, u"李四"_s));
        employees.edit();
        employees.setValue(u"EmployeeID"_s, otherId); // the key moves away (not posted)
        // An unposted edit of the list's key already hides the lookup.
        QVERIFY(!rows.value(u"Employee"_s).isValid());
        employees.cancel();
        // cancel brings the old key back, and the lookup with it.
        QCOMPARE(rows.value(u"Employee"_s).toString(), u"李四"_s);

        rows.edit();
        rows.setValue(u"EmployeeID"_s, otherId);
        rows.post();
        QVERIFY(!rows.value(u"Employee"_s).isValid());
        // In batch mode the appended employee exists only in memory, yet the lookup finds it.
        employees.setBatchMode(true);
        employees.append();
        employees.setValue(u"EmployeeID"_s, otherId);
        employees.setValue(u"Name"_s, u"新人"_s);
        employees.post();
        QCOMPARE(rows.value(u"Employee"_s).toString(), u"新人"_s);
        employees.deleteRecord();
        QVERIFY(!rows.value(u"Employee"_s).isValid());
        // cancelUpdates drops the unwritten employee again.
        employees.cancelUpdates();

        // Re-read after the book changed beneath it.
        QSqlQuery other(book.otherConnection());
        QVERIFY(other.exec(u"UPDATE Employees SET EmployeeID = '%1' WHERE Name = '李四'"_s
                               .arg(otherId.value<Guid>().toString())));
        // After requery the list holds the key the other connection set, so the row finds its name
        // again.
        employees.requery();
        QCOMPARE(rows.value(u"Employee"_s).toString(), u"李四"_s);
        employees.close();
        // A closed list answers no lookups.
        QVERIFY(!rows.value(u"Employee"_s).isValid());
    }

    void calculatedFields()
    {
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setTableName(u"Employees"_s);
        // Computed from the current record on each read with the fixed year 2024, so the first
        // employee's 44 means a birth year of 1980.
        rs.addCalculatedField(u"Age"_s, FieldType::Integer, [](const RecordRef &r) -> QVariant {
            const QDate born = r.value(u"BirthDate"_s).toDate();
            return born.isValid() ? QVariant(2024 - born.year()) : QVariant();
        });
        rs.open();
        QCOMPARE(rs.value(u"Age"_s).toInt(), 44);
        rs.edit();
        // A calculated field refuses setValue even in Edit.
        QVERIFY_THROWS_EXCEPTION(ZavoraError, rs.setValue(u"Age"_s, 3));
        rs.setValue(u"BirthDate"_s, QDate(2000, 1, 1));
        // Recomputed from the unposted birth date: 2024 - 2000 = 24.
        QCOMPARE(rs.value(u"Age"_s).toInt(), 24);
        rs.post(); // not a column of the table, so not written
    }

    void linksHearOneNotificationPerChange()
    {
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setTableName(u"Visits"_s);
        RecordingLink link;
        link.setRowSource(&rs);
        rs.open();
        // Opening sends a reset wrapped around the open notice, then the state and the current
        // row.
        QCOMPARE(link.calls, QStringList({u"aboutToReset"_s, u"open"_s, u"reset"_s, u"state 1"_s, u"current 0"_s}));

        link.calls.clear();
        rs.append();
        rs.setValue(u"Expense"_s, u"1"_s);
        rs.post();
        // The new row is index 3 after three visits. The two change notices are for that single
        // row, and they come before the post's return to Browse.
        QCOMPARE(link.calls, QStringList({u"aboutToInsert 3-3"_s, u"inserted 3-3"_s, u"state 3"_s, u"current 3"_s,
                                          u"changed 3-3"_s, u"changed 3-3"_s, u"state 1"_s}));

        link.calls.clear();
        // disableControls holds every notification back while the moves, sort, delete and re-read
        // happen.
        rs.disableControls();
        rs.first();
        rs.setSort(u"Expense DESC"_s);
        rs.deleteRecord();
        rs.refresh();
        QVERIFY(link.calls.isEmpty());
        rs.enableControls();
        // enableControls then sends one summary instead: open, one reset, the Browse state and
        // current row 0.
        QCOMPARE(link.calls, QStringList({u"open"_s, u"aboutToReset"_s, u"reset"_s, u"state 1"_s, u"current 0"_s}));

        link.calls.clear();
        rs.setSort(u"Expense"_s);
        // A new order is announced with aboutToOrder and order, not a reset, followed by the
        // current row.
        QCOMPARE(link.calls, QStringList({u"aboutToOrder"_s, u"order"_s, u"current 0"_s}));

        link.calls.clear();
        rs.field(u"Expense"_s).setVisible(false);
        // Hiding a field is a layout change.
        QCOMPARE(link.calls, QStringList({u"aboutToLayout"_s, u"layout"_s}));
        link.setRowSource(nullptr);
        rs.close();
        // Once detached with setRowSource(nullptr), the link hears nothing of the close.
        QCOMPARE(link.calls, QStringList({u"aboutToLayout"_s, u"layout"_s}));
    }

    // A grid moves its current row while a cancelled new row leaves the view;
    // that move must not store the row.
    void cancelledNewRowIsNotPostedByALinkMovingTheCursor()
    {
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setTableName(u"Employees"_s);
        rs.open();
        struct FollowingGrid : RowSourceLink
        {
            // Moves to the row above the one being removed. The new row is index 5, so the grid
            // moves to 4.
            void rowsAboutToBeRemoved(int first, int) override { rowSource()->setCurrentRow(first > 0 ? first - 1 : 0); }
        } grid;
        grid.setRowSource(&rs);
        rs.append();
        rs.setValue(u"EmployeeID"_s, u"{99999999-0000-0000-0000-000000000000}"_s);
        rs.setValue(u"Name"_s, u"新人"_s);
        rs.cancel();
        QCOMPARE(rs.state(), RowSourceState::Browse);
        // cancel removed the row and the grid's move did not store it: five rows in memory and
        // five in the book.
        QCOMPARE(rs.recordCount(), 5);
        QCOMPARE(book.scalar(u"SELECT count(*) FROM Employees"_s).toInt(), 5);
        QCOMPARE(rs.currentRow(), 4);
        grid.setRowSource(nullptr);
    }

    // A grid keeps its selection across a new order: positions taken before
    // the change find their rows afterwards, and a row filtered out has none.
    void aNewOrderKeepsTrackOfEveryRow()
    {
        TestBook book;
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setTableName(u"Employees"_s);
        rs.open();
        struct SelectionKeeper : RowSourceLink
        {
            QList<int> selected{1, 3};
            std::vector<int> held;
            // Runs before the reorder and maps each selected view position to its store row, which
            // the sort leaves unchanged.
            void orderAboutToChange() override
            {
                held.clear();
                for (int position : std::as_const(selected))
                    held.push_back(rowSource()->storeRow(position));
            }
            // Runs after the reorder and maps the held store rows back to positions in the new
            // order.
            void orderChanged() override
            {
                selected.clear();
                for (int storeRow : held)
                    selected.append(rowSource()->positionOfStoreRow(storeRow));
            }
        } grid;
        grid.setRowSource(&rs);
        const Field &name = rs.field(u"Name"_s);
        const QString first = rs.displayTextAt(1, name);
        const QString second = rs.displayTextAt(3, name);

        rs.setSort(u"Name DESC"_s);
        QCOMPARE(rs.displayTextAt(grid.selected[0], name), first);
        QCOMPARE(rs.displayTextAt(grid.selected[1], name), second);

        rs.setRecordFilter([&](const RecordRef &row) { return row.value(u"Name"_s).toString() != first; });
        rs.setFiltered(true);
        // A row the filter hides has position -1.
        QCOMPARE(grid.selected[0], -1);
        QCOMPARE(rs.displayTextAt(grid.selected[1], name), second);
        // storeRow and positionOfStoreRow undo each other for every visible position.
        for (int position = 0; position < rs.recordCount(); ++position)
            QCOMPARE(rs.positionOfStoreRow(rs.storeRow(position)), position);
    }

    // A long list shows its first rows at once and the rest as the event loop
    // turns; whatever needs every row reads the rest first.
    void readsALongListInChunks()
    {
        TestBook book;
        book.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                  u"INSERT INTO Visits (Date, Expense) SELECT '2024-01-01', i * 10000 FROM n"_s);
        // The 3000 generated visits plus the three the book starts with.
        const int total = book.scalar(u"SELECT COUNT(*) FROM Visits"_s).toInt();
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setTableName(u"Visits"_s);
        RecordingLink link;
        link.setRowSource(&rs);
        int finished = 0;
        rs.events().readFinished.add([&](RowSource &) { ++finished; });

        rs.open(RowSource::ReadMode::InChunks);
        // open with InChunks returns with the first rows while the rest are still to come.
        QVERIFY(rs.isReading());
        QVERIFY(rs.recordCount() > 0 && rs.recordCount() < total);
        link.calls.clear();
        // QTRY_VERIFY turns the event loop, and that is what reads the remaining chunks.
        QTRY_VERIFY(!rs.isReading());
        QCOMPARE(rs.recordCount(), total);
        QCOMPARE(finished, 1);
        QVERIFY(!link.calls.isEmpty());
        // The rest arrived only as row insertions, with no reset.
        for (const QString &call : std::as_const(link.calls))
            QVERIFY2(call.startsWith(u"aboutToInsert"_s) || call.startsWith(u"inserted"_s), qPrintable(call));

        // Walking to the end, a sum or a write on the connection read the rest first.
        rs.close();
        rs.open(RowSource::ReadMode::InChunks);
        int walked = 0;
        // Walking past the rows already read pulls in the rest, so the walk counts every row.
        for (rs.first(); !rs.eof(); rs.next())
            ++walked;
        QCOMPARE(walked, total);
        rs.close();
        rs.open(RowSource::ReadMode::InChunks);
        // sumMoney reads every row first, so it equals the book's own sum.
        QCOMPARE(rs.sumMoney(u"Expense"_s).scaled(), book.scalar(u"SELECT SUM(Expense) FROM Visits"_s).toLongLong());
        rs.close();
        rs.open(RowSource::ReadMode::InChunks);
        RowSource other;
        other.setDatabase(book.db());
        other.setTableName(u"Employees"_s);
        other.open();
        other.edit();
        other.setValue(u"Name"_s, u"新名"_s);
        // A write through the same connection first finishes the read under way.
        other.post();
        QVERIFY(!rs.isReading());
        QCOMPARE(rs.recordCount(), total);
        // A sort set before opening reads whole.
        rs.close();
        rs.setSort(u"Expense DESC"_s);
        rs.open(RowSource::ReadMode::InChunks);
        // With a sort set before open, open reads every row before it returns.
        QVERIFY(!rs.isReading());
        QCOMPARE(rs.recordCount(), total);
    }

    // Refreshing a long list reads it again while the old rows stay shown; the
    // new rows come in one reset, in the list's order, on the same record.
    void rereadsInChunksKeepingTheRecord()
    {
        TestBook book;
        book.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                  u"INSERT INTO Visits (Date, Expense) SELECT '2024-01-01', i * 10000 FROM n"_s);
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setTableName(u"Visits"_s);
        rs.setKeyFields(u"VisitID"_s);
        rs.open();
        rs.setSort(u"Expense DESC"_s);
        // Located by an amount of 1234, a visit that is not among those about to be deleted.
        QVERIFY(rs.locate(u"Expense"_s, 1234));
        const QVariant record = rs.value(u"VisitID"_s);
        const int before = rs.recordCount();
        RecordingLink link;
        link.setRowSource(&rs);
        int finished = 0;
        rs.events().readFinished.add([&](RowSource &) { ++finished; });

        // Another program adds rows above the record and takes some away.
        book.exec(u"INSERT INTO Visits (Date, Expense) VALUES ('2024-02-01', 99990000), ('2024-02-01', 99980000)"_s);
        // Deletes every visit under 100, including the book's three starting visits.
        book.exec(u"DELETE FROM Visits WHERE Expense < 100 * 10000"_s);
        const int after = book.scalar(u"SELECT COUNT(*) FROM Visits"_s).toInt();

        // rereadInChunks returns at once; the new rows come in as the event loop turns.
        rs.rereadInChunks();
        QVERIFY(rs.isRereading());
        QVERIFY(!rs.isReading());
        QCOMPARE(rs.recordCount(), before); // the old rows, whole and usable meanwhile
        QCOMPARE(rs.value(u"VisitID"_s), record);
        QVERIFY(link.calls.isEmpty());
        QTRY_VERIFY(!rs.isRereading());
        QCOMPARE(finished, 1);
        // The new rows arrive in a single reset, and the current row is wherever the kept record
        // landed.
        QCOMPARE(link.calls, QStringList({u"aboutToReset"_s, u"reset"_s, u"current %1"_s.arg(rs.currentRow())}));
        QCOMPARE(rs.recordCount(), after);
        QCOMPARE(rs.value(u"VisitID"_s), record);
        // The sort was kept: the largest amount, 99990000 ten-thousandths or 9999, comes first.
        QCOMPARE(rs.valueAt(0, rs.field(u"Expense"_s)).value<Money>(), money("9999"));
        QCOMPARE(rs.sort(), u"Expense DESC"_s);
        QCOMPARE(rs.sumMoney(u"Expense"_s).scaled(), book.scalar(u"SELECT SUM(Expense) FROM Visits"_s).toLongLong());

        // A record another program deleted: the first row; editing takes the new rows first and says so.
        book.exec(u"DELETE FROM Visits WHERE VisitID = ?"_s, {record});
        rs.rereadInChunks();
        QTRY_VERIFY(!rs.isRereading());
        QCOMPARE(rs.currentRow(), 0);
        QVERIFY(rs.locate(u"Expense"_s, 2000));
        book.exec(u"DELETE FROM Visits WHERE Expense = 2000 * 10000"_s);
        rs.rereadInChunks();
        QVERIFY(rs.isRereading());
        QVERIFY_THROWS_EXCEPTION(ZavoraError, rs.edit());
        QVERIFY(!rs.isRereading());
        QCOMPARE(rs.state(), RowSourceState::Browse);
        // Two fewer than before, because the kept record and the 2000 visit are both gone.
        QCOMPARE(rs.recordCount(), after - 2);

        // Closing, or another refresh, drops a re-read under way.
        rs.rereadInChunks();
        rs.rereadInChunks();
        QVERIFY(rs.isRereading());
        rs.close();
        QVERIFY(!rs.isRereading());
        // The wait lets any late chunk arrive; it must not reopen the source.
        QTest::qWait(20);
        QVERIFY(!rs.isOpen());
    }

    // While a long list is still being read, the book tells its count and
    // total on a thread of its own; a sort or filter set meanwhile waits for the last row.
    void totalsAndOrderWhileReading()
    {
        TestBook book;
        // 200,000 rows with amounts of (i % 97) * 12345, so one row in 97 has an expense of zero.
        book.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                  u"INSERT INTO Visits (Date, Expense) SELECT '2024-01-01', (i % 97) * 12345 FROM n"_s);
        const int total = book.scalar(u"SELECT COUNT(*) FROM Visits"_s).toInt();
        const qint64 sum = book.scalar(u"SELECT SUM(Expense) FROM Visits"_s).toLongLong();
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setSql(u"SELECT * FROM VisitsView WHERE Expense >= :Least"_s);
        rs.setParameter(u"Least"_s, 0);
        int arrived = 0;
        rs.events().totalsArrived.add([&](RowSource &) { ++arrived; });

        rs.open(RowSource::ReadMode::InChunks);
        QVERIFY(rs.isReading());
        QVERIFY(!rs.bookTotals(u"Expense"_s)); // asked, not there yet
        rs.setSort(u"Expense DESC"_s);
        QVERIFY(rs.isReading()); // the order waits; nothing was read for it
        // The book counts on its own thread while this one reads nothing, so a
        // loaded machine cannot let the read overtake the count.
        QThread::msleep(1000);
        // Either the totals arrived or the read finished first; the next check fails the latter
        // case.
        QTRY_VERIFY(arrived == 1 || !rs.isReading());
        QVERIFY2(rs.isReading(), "the book's count should come long before the last of 200,000 rows");
        const std::optional<RowSource::Totals> totals = rs.bookTotals(u"Expense"_s);
        QVERIFY(totals);
        QCOMPARE(totals->count, total);
        QCOMPARE(totals->sum.scaled(), sum);
        QTRY_VERIFY(!rs.isReading());
        QVERIFY(!rs.bookTotals(u"Expense"_s)); // the rows say it now
        QCOMPARE(rs.recordCount(), total);
        QCOMPARE(rs.sumMoney(u"Expense"_s).scaled(), sum);
        // The sort set during the read was applied once the read finished: amounts are in
        // descending order.
        for (int row = 1; row < rs.recordCount(); ++row)
            QVERIFY(rs.valueAt(row - 1, rs.field(u"Expense"_s)).value<Money>()
                    >= rs.valueAt(row, rs.field(u"Expense"_s)).value<Money>());

        // A record filter: the book cannot count for it; the filter applies with the last row.
        rs.close();
        rs.open(RowSource::ReadMode::InChunks);
        // Money() counts as zero here, so rows with a zero expense are dropped, as the count from
        // the book confirms.
        rs.setRecordFilter([](const RecordRef &row) { return row.value(u"Expense"_s).value<Money>() > Money(); });
        rs.setFiltered(true);
        QVERIFY(rs.isReading());
        QVERIFY(!rs.bookTotals(u"Expense"_s));
        // fetchAll reads the remaining rows at once, and the filter then applies.
        rs.fetchAll();
        QCOMPARE(rs.recordCount(), book.scalar(u"SELECT COUNT(*) FROM Visits WHERE Expense > 0"_s).toInt());

        // Closing while the book counts drops the answer.
        rs.setFiltered(false);
        rs.close();
        arrived = 0;
        rs.open(RowSource::ReadMode::InChunks);
        QVERIFY(!rs.bookTotals(QString()));
        // Closed straight after the request, so a count that finishes later must raise no
        // totalsArrived.
        rs.close();
        QTest::qWait(50);
        QCOMPARE(arrived, 0);
    }

    // Reading again while the first read is under way starts it afresh.
    void rereadWhileReading()
    {
        TestBook book;
        book.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                  u"INSERT INTO Visits (Date, Expense) SELECT '2024-01-01', i FROM n"_s);
        RowSource rs;
        rs.setDatabase(book.db());
        rs.setTableName(u"Visits"_s);
        rs.open(RowSource::ReadMode::InChunks);
        QVERIFY(rs.isReading());
        // These rows are deleted after the first chunk; the fresh read must not count them.
        book.exec(u"DELETE FROM Visits WHERE Expense <= 10"_s);
        rs.rereadInChunks();
        QTRY_VERIFY(!rs.isReading() && !rs.isRereading());
        QCOMPARE(rs.recordCount(), book.scalar(u"SELECT COUNT(*) FROM Visits"_s).toInt());
        // Starting afresh puts the cursor on the first row.
        QCOMPARE(rs.currentRow(), 0);
    }

    void memoryRowSource()
    {
        TestBook book;
        RowSource query;
        query.setDatabase(book.db());
        query.setSql(u"SELECT EmployeeID, Name FROM Employees"_s);
        query.open();
        MemoryRowSource list(u"rmdList"_s);
        // defineFieldsLike copies the query's field list, so values carry across by name.
        list.defineFieldsLike(query);
        list.open();
        QVERIFY(list.isEmpty());
        for (query.first(); !query.eof(); query.next()) {
            list.append();
            list.setValue(u"EmployeeID"_s, query.value(u"EmployeeID"_s));
            list.setValue(u"Name"_s, query.value(u"Name"_s));
            list.post();
        }
        list.first();
        // insert, made on the first row, puts the new row above it, unlike append.
        list.insert();
        list.setValue(u"EmployeeID"_s, QVariant::fromValue(Guid::create()));
        list.setValue(u"Name"_s, u"<查找...>"_s);
        list.post();
        QCOMPARE(column(list, u"Name"_s).first(), u"<查找...>"_s);
        QCOMPARE(list.recordCount(), 6);
        // A MemoryRowSource writes nothing to the book.
        QCOMPARE(book.scalar(u"SELECT COUNT(*) FROM Employees"_s).toInt(), 5);
        list.deleteRecord();
        QCOMPARE(list.recordCount(), 5);
        list.close();
        list.open(); // opens empty again
        QVERIFY(list.isEmpty());
    }
};

ZAVORA_TEST_MAIN(TestRowSource)
#include "tst_rowsource.moc"
