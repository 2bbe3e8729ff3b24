/*
 * Tests the data-aware edit, lookup combo, lookup edit and date edit controls against row sources
 * over a fresh book. init makes a temporary program folder and opens a book in it under the
 * connection name "book". It then prepares two row sources: one over Corporations, whose
 * new-record hook fills CorporationID with a new Guid, and one over the SAreas table that lookup
 * combos list. Each test binds controls to a row source and drives them by simulated typing, key
 * events or emitted signals. It then checks the control's text, the row source's state and value,
 * and what `selectValue` reads back from the book. cleanup deletes the row sources, drops the
 * database handle, closes the connection and only then deletes the folder that holds the book
 * file.
 */
#include "book/bookconnection.h"
#include "dbcontrols.h"
#include "book/guid.h"
#include "book/money.h"
#include "rowsource/field.h"
#include "rowsource/rowsource.h"
#include "book/sqlexec.h"
#include "scriptedprompter.h"
#include "tempprogramfolder.h"
#include "testmain.h"
#include "widgets.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The company record of a book and the area dictionary, as the options window uses them.
class TestDBControls : public QObject
{
    Q_OBJECT

    TempProgramFolder *m_folder = nullptr;
    // Reset to an empty QSqlDatabase in cleanup before the "book" connection is closed, so this
    // member holds no copy of the connection at that point.
    QSqlDatabase m_book;
    // Recreated in each init and deleted in each cleanup, so every test starts from an unopened
    // row source over an empty Corporations table.
    RowSource *m_corporations = nullptr;
    RowSource *m_areas = nullptr;

private slots:
    void init()
    {
        m_folder = new TempProgramFolder;
        // The connection name given here is the one cleanup closes, so the two must stay equal.
        m_book = BookConnection::open(m_folder->makeBook(u"book"_s), u"book"_s);
        m_corporations = new RowSource(u"adsCorporations"_s);
        m_corporations->setDatabase(m_book);
        m_corporations->setSql(u"SELECT * FROM Corporations "_s);
        // Every appended or inserted row gets a fresh Guid string as its key, so the tests can
        // post new rows without setting CorporationID themselves.
        m_corporations->events().newRecord.add(
            [](RowSource &row) { row.setValue(u"CorporationID"_s, Guid::create().toString()); });
        m_areas = new RowSource(u"adsSAreas"_s);
        m_areas->setDatabase(m_book);
        // Set up by table name rather than by SQL and left unopened in init; the lookup combos
        // built on it supply its rows as their items.
        m_areas->setTableName(u"SAreas"_s, u"Index"_s);
    }

    // The order matters: the row sources go first, then the database handle, then the named
    // connection, and the folder last, since it holds the book file.
    void cleanup()
    {
        delete m_corporations;
        delete m_areas;
        m_book = QSqlDatabase();
        BookConnection::close(u"book"_s);
        delete m_folder;
    }

    void typingIntoAnEmptyTableStartsTheRow()
    {
        m_corporations->open();
        DBEdit name(m_corporations, u"Name"_s);
        DBLookupComboBox area(m_corporations, u"AreaID"_s, m_areas, u"AreaID"_s, u"Description"_s);
        name.show();
        QVERIFY(m_corporations->isEmpty());

        // The table is empty (checked above), so the typed text alone must move the row source
        // into Insert, not Edit.
        typeText(&name, u"华夏医药有限公司"_s);
        QCOMPARE(m_corporations->state(), RowSourceState::Insert);
        QCOMPARE(name.text(), u"华夏医药有限公司"_s);
        // The items come from the SAreas rows; index 2 needs at least three of them.
        QVERIFY(area.count() > 2);
        area.setCurrentIndex(2);
        // setCurrentIndex does not emit activated, so the test emits it to stand for a user's
        // pick, which is what writes the choice into the row.
        emit area.activated(2);
        m_corporations->post();

        QCOMPARE(selectValue(m_book, u"SELECT Name FROM Corporations"_s).toString(), u"华夏医药有限公司"_s);
        // The stored AreaID must be the item data at index 2, the area's key, not its Description
        // text.
        QCOMPARE(selectValue(m_book, u"SELECT AreaID FROM Corporations"_s), area.itemData(2));
    }

    // A text edit stops at its column's width (30 for Corporations.Name) while
    // typing or pasting, counted as the book counts: a character beyond the
    // Basic Multilingual Plane is one, though Qt holds it as two code units.
    void textEditsStopAtTheColumnWidth_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        const QString wide = u"\U00020000"_s; // 𠀀, one character of the book
        QTest::newRow("typed to the width") << QString(30, u'药') << QString() << QString(30, u'药');
        QTest::newRow("typed past the width") << QString(35, u'药') << QString() << QString(30, u'药');
        // 31 characters pasted become 30, although QString holds 62 code units; counting code
        // units would have stopped at 15 characters.
        QTest::newRow("wide characters") << QString() << wide.repeated(31) << wide.repeated(30);
        // 28 typed characters leave room for 2 of the 4 pasted ones, so "甲乙" is kept and "丙丁"
        // dropped.
        QTest::newRow("pasted past the width") << QString(28, u'药') << u"甲乙丙丁"_s << QString(28, u'药') + u"甲乙"_s;
    }
    void textEditsStopAtTheColumnWidth()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        m_corporations->open();
        DBEdit name(m_corporations, u"Name"_s);
        name.show();
        typeText(&name, typed);
        // insert stands for a paste: it goes through the same width limit as typing.
        if (!pasted.isEmpty())
            name.insert(pasted);
        QCOMPARE(name.text(), shown);
        // The row source holds the shortened text too, so the cut happens before the value is
        // written to the row.
        QCOMPARE(m_corporations->value(u"Name"_s).toString(), shown);
        m_corporations->post(); // the book takes it: it is within the width
        QCOMPARE(selectValue(m_book, u"SELECT Name FROM Corporations"_s).toString(), shown);
    }

    void controlsFollowTheCurrentRow()
    {
        // Two rows written straight into the book before opening; the controls must pick up the
        // first one on open.
        execSql(m_book, u"INSERT INTO Corporations (CorporationID, Name, AreaID) VALUES (?, '甲公司', 1), (?, '乙公司', 2)"_s,
                {Guid::create().toString(), Guid::create().toString()});
        m_corporations->open();
        DBEdit name(m_corporations, u"Name"_s);
        DBLookupComboBox area(m_corporations, u"AreaID"_s, m_areas, u"AreaID"_s, u"Description"_s);
        QCOMPARE(name.text(), u"甲公司"_s);
        QCOMPARE(area.currentData().toInt(), 1);
        // Only the row source moves; the edit and the combo follow it without being told.
        m_corporations->next();
        QCOMPARE(name.text(), u"乙公司"_s);
        QCOMPARE(area.currentData().toInt(), 2);

        // Cancelling an edit shows the stored value again.
        name.show();
        typeText(&name, u"X"_s);
        // The row already existed, so typing starts an Edit here, not the Insert of an empty
        // table.
        QCOMPARE(m_corporations->state(), RowSourceState::Edit);
        m_corporations->cancel();
        QCOMPARE(name.text(), u"乙公司"_s);
        // Closing the row source clears the edit's text and makes it read-only, as the next two
        // checks show.
        m_corporations->close();
        QCOMPARE(name.text(), QString());
        QVERIFY(name.isReadOnly());
    }

    // An edit made while its row source is closed, on a field declared without
    // a type, writes text as it is typed once the row source has opened.
    // A money field shows "2,000.00"; whatever the edit shows, changed in
    // one digit or typed with "￥" and blanks, is read back as an amount.
    void moneyEditsReadBackWhatTheyShow_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("one digit changed") << u"2,000.05"_s << u"2000.0500"_s;
        QTest::newRow("as shown") << u"2,000.00"_s << u"2000.0000"_s;
        QTest::newRow("millions") << u"1,234,567.8"_s << u"1234567.8000"_s;
        QTest::newRow("currency sign") << u"￥12,345.67"_s << u"12345.6700"_s;
        QTest::newRow("blanks") << u" ￥ 3,000 "_s << u"3000.0000"_s;
        QTest::newRow("plain") << u"2500"_s << u"2500.0000"_s;
        QTest::newRow("negative") << u"-1,000.5"_s << u"-1000.5000"_s;
        // The digits after the first comma are not a group of three, so the amount is refused
        // rather than read as 2000.05.
        QTest::newRow("groups out of place") << u"20,00.05"_s << QString();
        QTest::newRow("letters") << u"二千"_s << QString();
    }
    void moneyEditsReadBackWhatTheyShow()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // The stored integer is ten thousand times the amount: 20000000 shows below as 2,000.00.
        execSql(m_book, u"INSERT INTO Hospitals (HospitalID, Name, StockMoney) VALUES (?, '北京医院', 20000000)"_s,
                {Guid::create().toString()});
        RowSource hospitals(u"adsHospitals"_s);
        hospitals.setDatabase(m_book);
        hospitals.setTableName(u"Hospitals"_s);
        // The display label is the name that the refusal message quotes in its “…” marks.
        hospitals.addField(u"StockMoney"_s, FieldType::Unknown).setDisplayLabel(u"年西药采购量"_s);
        // Currency format gives the grouped, two-decimal text checked next, with no currency sign.
        hospitals.field(u"StockMoney"_s).setDisplayFormat(DisplayFormat::Currency);
        hospitals.open();
        DBEdit edit(&hospitals, u"StockMoney"_s);
        edit.show();
        QCOMPARE(edit.text(), u"2,000.00"_s);

        ScriptedPrompter prompts;
        // For a refused row the prompter expects exactly this error with the typed text; isDone
        // below then confirms it was shown.
        if (stored.isEmpty())
            prompts.expectError(u"“年西药采购量”应是金额（如 1234.50 或 ￥1,234.50），不能是“%1”"_s.arg(typed));
        // Selecting all first makes the typing replace the shown text instead of adding to it.
        edit.selectAll();
        typeText(&edit, typed);
        // Emitting editingFinished is what makes the edit parse its text and write the amount into
        // the row.
        emit edit.editingFinished();
        QVERIFY(prompts.isDone());
        if (stored.isEmpty()) {
            // A refused entry puts the former display back, and the row keeps 20000000.
            QCOMPARE(edit.text(), u"2,000.00"_s);
            return;
        }
        hospitals.post();
        QCOMPARE(hospitals.value(u"StockMoney"_s).value<Money>().toString(), stored);
        // After posting, the edit shows the row source's display text, so input such as " ￥ 3,000
        // " comes back reformatted as "3,000.00".
        QCOMPARE(edit.text(), hospitals.displayText(u"StockMoney"_s));
    }

    // The sales windows' amounts show "￥1,234.50" and "-￥1,234.50", and read
    // back what they show.
    void yuanEditsShowTheSign()
    {
        // -12345000 is an amount of -1234.5, shown below as "-￥1,234.50".
        execSql(m_book, u"INSERT INTO Hospitals (HospitalID, Name, StockMoney) VALUES (?, '北京医院', -12345000)"_s,
                {Guid::create().toString()});
        RowSource hospitals(u"adsHospitals"_s);
        hospitals.setDatabase(m_book);
        hospitals.setTableName(u"Hospitals"_s);
        hospitals.open();
        DBEdit edit(&hospitals, u"StockMoney"_s);
        // The format is set on the edit, not on the field, and puts the minus sign before "￥".
        edit.setDisplayFormat(DisplayFormat::Yuan);
        edit.show();
        QCOMPARE(edit.text(), u"-￥1,234.50"_s);
        edit.selectAll();
        typeText(&edit, u"￥2,000.05"_s);
        emit edit.editingFinished();
        QCOMPARE(hospitals.value(u"StockMoney"_s).value<Money>().toString(), u"2000.0500"_s);
        // The edit reformats what was typed with the Yuan format set on it, which here gives back
        // the same text.
        QCOMPARE(edit.text(), u"￥2,000.05"_s);
    }

    // A list of names is in pinyin order, and typing finds a name by its spell
    // code or by its first characters; what is found goes into the row.
    void namesInPinyinOrderFoundByTyping()
    {
        // Inserted out of pinyin order, so the sorted list checked below cannot come from
        // insertion order.
        const QList<std::pair<QString, QString>> people{
            {u"张三"_s, u"ZS"_s}, {u"赵六"_s, u"ZL"_s}, {u"阿明"_s, u"AM"_s}, {u"王五"_s, u"WW"_s}, {u"李四"_s, u"LS"_s}};
        for (const auto &[name, spell] : people)
            execSql(m_book, u"INSERT INTO Employees (EmployeeID, Name, Spell) VALUES (?, ?, ?)"_s,
                    {Guid::create().toString(), name, spell});
        RowSource employees(u"adsEmployees"_s);
        employees.setDatabase(m_book);
        employees.setTableName(u"Employees"_s);
        RowSource visits(u"adsVisits"_s);
        visits.setDatabase(m_book);
        visits.setTableName(u"Visits"_s);
        visits.events().newRecord.add([](RowSource &row) { row.setValue(u"VisitID"_s, Guid::create().toString()); });
        visits.open();
        // A new visit row is appended first, so the lookup has a row to write the chosen
        // EmployeeID into.
        visits.append();
        // The last argument lists Name and Spell, the two columns the typing below matches
        // against.
        DBLookupEdit edit(&visits, u"EmployeeID"_s, &employees, u"EmployeeID"_s, u"Name"_s, u"Name;Spell"_s);
        edit.show();
        DBLookupComboBox *combo = edit.comboBox();
        QStringList order;
        for (int i = 0; i < combo->count(); ++i)
            order << combo->itemText(i);
        QCOMPARE(order, (QStringList{u"阿明"_s, u"李四"_s, u"王五"_s, u"张三"_s, u"赵六"_s}));
        const auto keyOf = [&](const QString &name) {
            return selectValue(m_book, u"SELECT EmployeeID FROM Employees WHERE Name = ?"_s, {name}).toString();
        };

        combo->setFocus();
        // Lower-case "zl" finds the upper-case spell code ZL; both letters must come within the
        // keyboard input interval to be read as one prefix.
        QTest::keyClicks(combo, u"zl"_s); // letters within the interval add up
        QCOMPARE(combo->currentText(), u"赵六"_s);
        QCOMPARE(visits.value(u"EmployeeID"_s).value<Guid>().toString(), keyOf(u"赵六"_s));
        // Waiting past the interval makes the next input a new search instead of extending "zl".
        QTest::qWait(QApplication::keyboardInputInterval() + 100); // a pause starts afresh
        // An input method commit stands for Chinese entry; the single character "王" finds 王五 by
        // the start of its name.
        QInputMethodEvent typed;
        typed.setCommitString(u"王"_s);
        QApplication::sendEvent(combo, &typed);
        QCOMPARE(combo->currentText(), u"王五"_s);
        QCOMPARE(visits.value(u"EmployeeID"_s).value<Guid>().toString(), keyOf(u"王五"_s));
        // Cancelling discards the appended visit, so nothing is posted.
        visits.cancel();
    }

    // A date typed into a date or date-time field is kept as typed, with or
    // without a time, with "-", "/" or "."; an impossible one is refused with a
    // message and the field keeps its value.
    void typedDatesAreKept_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        // "At" is the DATETIME column, so a date typed alone gets a midnight time.
        QTest::newRow("date into a date-time") << u"At"_s << u"2026-12-20"_s << u"2026-12-20 00:00:00"_s;
        QTest::newRow("slashes into a date-time") << u"At"_s << u"2026/12/20"_s << u"2026-12-20 00:00:00"_s;
        QTest::newRow("with minutes") << u"At"_s << u"2026-12-20 9:30"_s << u"2026-12-20 09:30:00"_s;
        QTest::newRow("with seconds, slashes") << u"At"_s << u"2026/12/20 09:30:15"_s << u"2026-12-20 09:30:15"_s;
        QTest::newRow("as shown") << u"At"_s << u"2026-12-20 23:59:59"_s << u"2026-12-20 23:59:59"_s;
        QTest::newRow("short parts into a date") << u"Day"_s << u"2024/3/1"_s << u"2024-03-01"_s;
        QTest::newRow("slashes into a date") << u"Day"_s << u"2024/03/01"_s << u"2024-03-01"_s;
        // "Day" is the DATE column, so a typed time is dropped and only the date is kept.
        QTest::newRow("a time into a date") << u"Day"_s << u"2024-03-01 10:00"_s << u"2024-03-01"_s;
        QTest::newRow("no such day") << u"At"_s << u"2026-02-30"_s << QString();
        QTest::newRow("no such month") << u"Day"_s << u"2026/13/01"_s << QString();
        QTest::newRow("no such hour") << u"At"_s << u"2026-12-20 25:00"_s << QString();
        QTest::newRow("year alone") << u"Day"_s << u"2026"_s << QString();
    }
    void typedDatesAreKept()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // init gives each data row a fresh book, so this table does not exist yet when it is
        // created.
        execSql(m_book, u"CREATE TABLE Moments (MomentID INTEGER PRIMARY KEY, At DATETIME TEXT, Day DATE TEXT)"_s);
        execSql(m_book, u"INSERT INTO Moments (At, Day) VALUES ('2025-01-02 03:04:05', '2025-01-02')"_s);
        RowSource moments(u"adsMoments"_s);
        moments.setDatabase(m_book);
        moments.setTableName(u"Moments"_s);
        moments.open();
        // The text a refused entry must leave in the edit, in the row and in the book.
        const QString before = moments.displayText(field);

        // A second widget in an active window gives Tab somewhere to move focus, which is what
        // ends the entry.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *edit = new DBDateEdit(&moments, field, &window);
        auto *next = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(next);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QCOMPARE(edit->text(), before);

        ScriptedPrompter prompts;
        if (stored.isEmpty())
            prompts.expectError(u"“%1”不是有效的日期"_s.arg(typed));
        edit->selectAll();
        typeText(edit, typed);
        // Tab leaving the edit is what checks the date and writes it or refuses it.
        QTest::keyClick(edit, Qt::Key_Tab);
        QVERIFY(prompts.isDone());
        // Focus moves on even after a refusal; the message does not hold the user in the edit.
        QVERIFY(next->hasFocus());
        QCOMPARE(edit->text(), stored.isEmpty() ? before : stored);
        QCOMPARE(moments.displayText(field), stored.isEmpty() ? before : stored);
        moments.post();
        // The book stores the same text as shown, such as "2026-12-20 00:00:00" for a date typed
        // without a time.
        QCOMPARE(selectValue(m_book, u"SELECT %1 FROM Moments"_s.arg(field)).toString(),
                 stored.isEmpty() ? before : stored);
    }

    void anEditMadeBeforeOpeningWritesText()
    {
        // The field is declared with FieldType::Unknown and the edit is bound before the row
        // source opens.
        m_corporations->addField(u"Name"_s, FieldType::Unknown);
        DBEdit name(m_corporations, u"Name"_s);
        m_corporations->open();
        m_corporations->append();
        name.show();
        typeText(&name, u"甲"_s);
        // The row holds the typed text itself.
        QCOMPARE(m_corporations->value(u"Name"_s).toString(), u"甲"_s);
    }
};

ZAVORA_TEST_MAIN(TestDBControls)
#include "tst_dbcontrols.moc"
