// The model book: its tables, views and columns against the golden list, the
// engine's refusals (widths, rows in use), writing through the views, and the
// rows it comes with.

#include "book/bookconnection.h"
#include "booktesthelpers.h"
#include "book/errors.h"
#include "book/passwordhash.h"
#include "book/programfolder.h"
#include "tempprogramfolder.h"
#include "testmain.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using BookTest::column;
using BookTest::run;
using BookTest::value;

namespace {

// Key of the department the model book ships as its own; comesWithItsSystemRows checks that the
// System/Common/DepartmentID setting holds it and that its Type is 'O'. The helper also uses it as
// unitA's OfficeID.
const QString headOffice = u"{56876C91-041F-11D4-8DC9-FB823E97A00A}"_s;
// UserID of the ScrUsers row that comesWithItsSystemRows expects to belong to headOffice and to
// verify against an empty password.
const QString administrator = u"{7A3F0B2E-6D4C-4E98-B5A1-0C2F3E4D5B6C}"_s;
// Keys of the unit, hospital and employee that addUnitWithHospitalAndEmployee inserts; the
// deletion and view tests refer to these rows by these keys.
const QString unitA = u"{00000000-0000-0000-0000-00000000000A}"_s;
const QString hospitalA = u"{00000000-0000-0000-0000-0000000000A1}"_s;
const QString employeeA = u"{00000000-0000-0000-0000-0000000000E1}"_s;

// The expected schema read from bookschema.golden, keyed by table or view name. Because it is a
// QMap, iteration runs in key order rather than file order.
struct Golden
{
    QMap<QString, QStringList> tables; // "Column kind", in order
    QMap<QString, QStringList> views; // column names
};

// Parses a line format: "table X" or "view X" opens a section, and every other non-blank, non-#
// line is appended to the open section. Lines before the first header are dropped. A repeated
// header resumes the same list, because operator[] returns the existing entry. Throws ZavoraError
// when the file cannot be opened.
Golden readGolden()
{
    Golden golden;
    QFile file(QFINDTESTDATA("bookschema.golden"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw ZavoraError(u"bookschema.golden is missing"_s);
    QStringList *current = nullptr;
    while (!file.atEnd()) {
        // Trimming makes indentation and line endings irrelevant, so "  HospitalID guid\r\n" is
        // stored as "HospitalID guid".
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // mid(6) drops the six characters of "table " and mid(5) the five of "view ", so "table
        // Hospitals" opens the list for "Hospitals".
        if (line.startsWith(u"table "_s))
            current = &golden.tables[line.mid(6)];
        else if (line.startsWith(u"view "_s))
            current = &golden.views[line.mid(5)];
        else if (current)
            current->append(line);
    }
    return golden;
}

// The kind of a column as the book declares it; see the golden file's legend.
QString columnKind(const QString &tableSql, const QString &name, QString type, bool key)
{
    type = type.toUpper();
    if (type == u"GUID TEXT"_s)
        return u"guid"_s;
    // The declared type alone cannot tell a plain INTEGER key from an autonumber, so the table's
    // CREATE text is searched for the literal "<name> INTEGER PRIMARY KEY AUTOINCREMENT". An
    // INTEGER key without AUTOINCREMENT falls through to "integer".
    if (type == u"INTEGER"_s && key
        && tableSql.contains(name + u" INTEGER PRIMARY KEY AUTOINCREMENT"_s))
        return u"autonumber"_s;
    // Built once and shared by every call; maps the composite declared types to the kinds the
    // golden file uses.
    static const QMap<QString, QString> kinds {
        { u"INTEGER"_s, u"integer"_s },     { u"WORD INTEGER"_s, u"word"_s },
        { u"SMALLINT"_s, u"smallint"_s },   { u"MONEY INTEGER"_s, u"money"_s },
        { u"DATE TEXT"_s, u"date"_s },      { u"DATETIME TEXT"_s, u"datetime"_s },
        { u"YESNO INTEGER"_s, u"yesno"_s }, { u"BLOB"_s, u"binary"_s },
    };
    if (kinds.contains(type))
        return kinds.value(type);
    // A TEXT column's width exists only as a CHECK clause in the CREATE text. For example, "Name
    // TEXT CHECK (length(Name) <= 30)" yields "text(30)", and a TEXT column without such a clause
    // yields "memo".
    if (type == u"TEXT"_s) {
        // Both %1 are replaced by the escaped column name. The leading \b stops a column called
        // Name from matching the clause of one called HospitalName.
        const QRegularExpression width(u"\\b%1 TEXT CHECK \\(length\\(%1\\) <= (\\d+)\\)"_s.arg(
            QRegularExpression::escape(name)));
        const QRegularExpressionMatch match = width.match(tableSql);
        return match.hasMatch() ? u"text(%1)"_s.arg(match.captured(1)) : u"memo"_s;
    }
    // An unrecognised type keeps its declared text, so a mismatch shows it in the QCOMPARE
    // failure.
    return u"unknown "_s + type;
}

} // namespace

// Every test gets its own copy of the model book through init and cleanup, so rows inserted by one
// test never reach another.
class TestBookSchema : public QObject
{
    Q_OBJECT

private:
    // Held in std::optional so that init and cleanup can create and delete the temporary folder
    // once per test.
    std::optional<TempProgramFolder> m_folder;
    QSqlDatabase m_db;

    // A unit with one hospital and one employee, in the connection's scope.
    void addUnitWithHospitalAndEmployee()
    {
        // AreaID 9 must already be among the book's rows. The "area used by a hospital" deletion
        // case depends on this hospital pointing at it.
        run(m_db,
            u"INSERT INTO Departments (DepartmentID, Name, Type, OfficeID) VALUES (?, ?, 'O', ?)"_s,
            { unitA, u"上海办事处"_s, headOffice });
        // Listing unitA in CurrentDepartments puts it in the connection's scope.
        // employeesShowTheirLatestPosting adds headOffice the same way once the employee's latest
        // posting moves there.
        run(m_db, u"INSERT INTO CurrentDepartments VALUES (?)"_s, { unitA });
        run(m_db,
            u"INSERT INTO Hospitals (HospitalID, Name, AreaID, DepartmentID) VALUES (?, ?, 9, ?)"_s,
            { hospitalA, u"瑞金医院"_s, unitA });
        run(m_db, u"INSERT INTO Employees (EmployeeID, Name, DepartmentID) VALUES (?, ?, ?)"_s,
            { employeeA, u"张三"_s, unitA });
    }

private slots:
    void init()
    {
        m_folder.emplace();
        // makeBook gives the path of a fresh book named "test" in the temporary folder, and the
        // connection is registered as "schema".
        m_db = BookConnection::open(m_folder->makeBook(u"test"_s), u"schema"_s);
    }

    void cleanup()
    {
        // The handle is dropped before BookConnection::close so that this object holds no copy of
        // the connection while it is closed. The folder and its book file are removed only after
        // that.
        m_db = QSqlDatabase();
        BookConnection::close(u"schema"_s);
        m_folder.reset();
    }

    // Rebuilds each table's "<column> <kind>" lines from the engine's catalogue and compares them
    // with the golden list. It then checks that the book has no unlisted table and that each
    // listed view has exactly the listed column names.
    void matchesTheGoldenList()
    {
        const Golden golden = readGolden();
        // Guards against a truncated or misparsed golden file, which would otherwise let the loops
        // below pass on too little.
        QVERIFY(golden.tables.size() > 50 && golden.views.size() == 9);

        for (auto table = golden.tables.cbegin(); table != golden.tables.cend(); ++table) {
            // A missing table gives no row, and the null value turns into an empty string, which
            // the next check reports.
            const QString sql
                = value(m_db, u"SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"_s,
                        { table.key() })
                      .toString();
            QVERIFY2(!sql.isEmpty(), qPrintable(u"missing table "_s + table.key()));
            QStringList columns;
            // pk is the column's position in the primary key and 0 when the column is not part of
            // it, hence the > 0 test.
            QSqlQuery info
                = run(m_db, u"SELECT name, type, pk FROM pragma_table_info(?)"_s, { table.key() });
            while (info.next()) {
                const QString name = info.value(0).toString();
                columns << name + u' '
                        + columnKind(sql, name, info.value(1).toString(),
                                     info.value(2).toInt() > 0);
            }
            // Order matters: a reordered column fails even when every kind matches.
            QCOMPARE(columns, table.value());
        }

        // Nothing beyond the list but the engine's own tables.
        const QStringList bookTables = column(
            m_db,
            u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"_s);
        // Together with the loop above, this makes the set of book tables equal the golden set.
        // The engine's sqlite_ tables are excluded by the escaped LIKE pattern.
        for (const QString &name : bookTables)
            QVERIFY2(golden.tables.contains(name), qPrintable(u"unexpected table "_s + name));

        for (auto view = golden.views.cbegin(); view != golden.views.cend(); ++view) {
            const QStringList columns
                = column(m_db, u"SELECT name FROM pragma_table_info(?)"_s, { view.key() });
            QVERIFY2(!columns.isEmpty(), qPrintable(u"missing view "_s + view.key()));
            QCOMPARE(columns, view.value());
        }
    }

    // Each row holds one INSERT with a single text parameter and whether the engine must accept
    // it.
    void enforcesTextWidths_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        const QString hospital = u"INSERT INTO Hospitals (HospitalID, Name) VALUES ('{H}', ?)"_s;
        const QString viaView = u"INSERT INTO HospitalsView (HospitalID, Name) VALUES ('{H}', ?)"_s;
        const QString area = u"INSERT INTO SAreas (Description) VALUES (?)"_s;
        // Widths count characters, not bytes. Thirty CJK characters take 90 bytes in UTF-8 and
        // must still fit text(30), while 31 must not.
        QTest::newRow("30 characters fit text(30)") << hospital << QString(30, u'院') << true;
        QTest::newRow("31 characters exceed text(30)") << hospital << QString(31, u'院') << false;
        // The same width must hold when the row is written through HospitalsView rather than the
        // table.
        QTest::newRow("through a view") << viaView << QString(31, u'x') << false;
        // The INSERT names no width; these two rows require the schema to limit SAreas.Description
        // to 20 characters.
        QTest::newRow("unstated width takes 20") << area << QString(20, u'区') << true;
        QTest::newRow("21 exceed the unstated width") << area << QString(21, u'区') << false;
        // A memo column has no CHECK clause, so even 5000 characters are accepted.
        QTest::newRow("memo has no limit")
            << u"INSERT INTO Trains (TrainID, Remark) VALUES ('{T}', ?)"_s << QString(5000, u'注')
            << true;
    }

    // Accepted rows only need run to return without throwing. Refused rows must make run throw
    // DatabaseError, which is how a failed statement surfaces here.
    void enforcesTextWidths()
    {
        QFETCH(QString, sql);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        if (accepted)
            run(m_db, sql, { text });
        else
            QVERIFY_THROWS_EXCEPTION(DatabaseError, run(m_db, sql, { text }));
    }

    // setup is optional extra SQL run after the helper's rows. check and remaining are used only
    // when the deletion is not refused, to count what it left.
    void refusesDeletingRowsInUse_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("deletion");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("check"); // counts what should remain afterwards
        QTest::addColumn<int>("remaining");

        // hospitalA, inserted by the helper, uses area 9, so deleting that area must fail.
        QTest::newRow("area used by a hospital")
            << QString() << u"DELETE FROM SAreas WHERE AreaID = 9"_s << true << QString() << 0;
        QTest::newRow("hospital with a linkman")
            << u"INSERT INTO Linkmans (LinkmanID, Name, HospitalID) VALUES ('{L}', '李四', '%1')"_s
                   .arg(hospitalA)
            << u"DELETE FROM HospitalsView WHERE HospitalID = '%1'"_s.arg(hospitalA) << true
            << QString() << 0;
        QTest::newRow("expense item used by a daily expense")
            << u"INSERT INTO DailyExpenses (DailyExpenseID, EmployeeID, ExpenseTypeID) VALUES ('{X}', '%1', 1)"_s
                   .arg(employeeA)
            << u"DELETE FROM SExpenses WHERE ExpenseID = 1"_s << true << QString() << 0;
        QTest::newRow("employee with a visit")
            << u"INSERT INTO Visits (VisitID, EmployeeID) VALUES ('{V}', '%1')"_s.arg(employeeA)
            << u"DELETE FROM EmployeesView WHERE EmployeeID = '%1'"_s.arg(employeeA) << true
            << QString() << 0;
        // Deleting a hospital takes its competitive-product rows with it: the count afterwards is
        // 0, not refused.
        QTest::newRow("details go with their hospital")
            << u"INSERT INTO HspCompetitiveProducts (HospitalID, Product) VALUES ('%1', '某药')"_s
                   .arg(hospitalA)
            << u"DELETE FROM HospitalsView WHERE HospitalID = '%1'"_s.arg(hospitalA) << false
            << u"SELECT count(*) FROM HspCompetitiveProducts"_s << 0;
        // Deleting the unit is neither refused nor cascaded: hospitalA stays, so Hospitals still
        // counts 1.
        QTest::newRow("unit deleted under its records")
            << QString() << u"DELETE FROM Departments WHERE DepartmentID = '%1'"_s.arg(unitA)
            << false << u"SELECT count(*) FROM Hospitals"_s << 1;
        // A special-department row may be left pointing at a deleted clinical department: the
        // deletion succeeds and the row stays, so the count is 1.
        QTest::newRow("clinical department left dangling by special departments")
            << u"INSERT INTO HspSpecialDepartments VALUES ('%1', 3)"_s.arg(hospitalA)
            << u"DELETE FROM SHspDepartments WHERE DepartmentID = 3"_s << false
            << u"SELECT count(*) FROM HspSpecialDepartments"_s << 1;
    }

    // Each case starts from the same unit, hospital and employee rows, so the refusal comes only
    // from the rows that setup adds or that the book ships with.
    void refusesDeletingRowsInUse()
    {
        QFETCH(QString, setup);
        QFETCH(QString, deletion);
        QFETCH(bool, refused);
        QFETCH(QString, check);
        QFETCH(int, remaining);
        addUnitWithHospitalAndEmployee();
        if (!setup.isEmpty())
            run(m_db, setup);
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(DatabaseError, run(m_db, deletion));
        } else {
            run(m_db, deletion);
            QCOMPARE(value(m_db, check).toInt(), remaining);
        }
    }

    void writesThroughViews_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");

        QTest::newRow("departments") << u"DepartmentsView"_s << u"Departments"_s
                                     << u"DepartmentID"_s << u"Name"_s;
        QTest::newRow("hospitals") << u"HospitalsView"_s << u"Hospitals"_s << u"HospitalID"_s
                                   << u"Name"_s;
        QTest::newRow("linkmans") << u"LinkmansView"_s << u"Linkmans"_s << u"LinkmanID"_s
                                  << u"Name"_s;
        QTest::newRow("employees") << u"EmployeesView"_s << u"Employees"_s << u"EmployeeID"_s
                                   << u"Name"_s;
        QTest::newRow("visits") << u"VisitsView"_s << u"Visits"_s << u"VisitID"_s << u"Remark"_s;
        QTest::newRow("daily expenses") << u"DailyExpensesView"_s << u"DailyExpenses"_s
                                        << u"DailyExpenseID"_s << u"Remark"_s;
        QTest::newRow("promotions")
            << u"PloiesView"_s << u"Ploies"_s << u"PloyID"_s << u"Description"_s;
        QTest::newRow("product sales") << u"ProductSalesView"_s << u"ProductSales"_s
                                       << u"ProductSaleID"_s << u"Remark"_s;
        QTest::newRow("business sales") << u"BusinessSalesView"_s << u"BusinessSales"_s
                                        << u"BusinessSaleID"_s << u"Remark"_s;
    }

    // Inserts a row through the view, reads it in the table, updates it through the view, reads it
    // in both, then deletes it through the view and expects it gone from the table.
    void writesThroughViews()
    {
        QFETCH(QString, view);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, field);
        addUnitWithHospitalAndEmployee();
        // A key that neither the model book nor the helper uses.
        const QString id = u"{00000000-0000-0000-0000-00000000F00D}"_s;
        // Visits and daily expenses are scoped by their employee, the rest by their own unit.
        const bool byEmployee = view == u"VisitsView"_s || view == u"DailyExpensesView"_s;
        const QString scopeColumn = byEmployee ? u"EmployeeID"_s : u"DepartmentID"_s;
        const QString scopeValue = byEmployee ? employeeA : unitA;
        // Departments are written without a scope column. Every other view gets the unit, or for
        // visits and daily expenses the employee, so that the new row falls within the
        // connection's scope.
        const bool scoped = view != u"DepartmentsView"_s;

        // For "hospitals" this runs INSERT INTO HospitalsView (HospitalID, Name, DepartmentID)
        // VALUES (?, ?, ?) with id, 甲 and unitA.
        run(m_db,
            scoped ? u"INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)"_s.arg(view, key, field,
                                                                           scopeColumn)
                   : u"INSERT INTO %1 (%2, %3) VALUES (?, ?)"_s.arg(view, key, field),
            scoped ? QVariantList { id, u"甲"_s, scopeValue } : QVariantList { id, u"甲"_s });
        // One template read twice: with the base table, to show the write landed there, and with
        // the view, to show it reads back through the view.
        const QString read = u"SELECT %1 FROM %2 WHERE %3 = ?"_s;
        QCOMPARE(value(m_db, read.arg(field, table, key), { id }).toString(), u"甲"_s);
        run(m_db, u"UPDATE %1 SET %2 = '乙' WHERE %3 = ?"_s.arg(view, field, key), { id });
        QCOMPARE(value(m_db, read.arg(field, view, key), { id }).toString(), u"乙"_s);
        QCOMPARE(value(m_db, read.arg(field, table, key), { id }).toString(), u"乙"_s);

        run(m_db, u"DELETE FROM %1 WHERE %2 = ?"_s.arg(view, key), { id });
        // No row gives an invalid QVariant, so the row must be gone from the table itself.
        QVERIFY(!value(m_db, read.arg(field, table, key), { id }).isValid());
    }

    // EmployeesView shows the unit, position and pay of the employee's latest EmployeeChanges row
    // by Date. Fields that row leaves null come from the employee row. The query joins the three
    // with '/' and ifnull, so nulls show as empty parts.
    void employeesShowTheirLatestPosting()
    {
        addUnitWithHospitalAndEmployee();
        const QString posting
            = u"SELECT DepartmentID || '/' || ifnull(PositionID, '') || '/' || ifnull(Pay, '') "
              u"FROM EmployeesView WHERE EmployeeID = ?"_s;
        const QString change
            = u"INSERT INTO EmployeeChanges (EmployeeChangeID, EmployeeID, Date, DepartmentID, "
              u"PositionID, Pay) VALUES (?, ?, ?, ?, ?, ?)"_s;
        // Without change rows the employee row's own posting shows.
        QCOMPARE(value(m_db, posting, { employeeA }).toString(), unitA + u"//"_s);
        // A change row that leaves the unit empty keeps the employee row's unit.
        run(m_db, change,
            { u"{C1}"_s, employeeA, u"2024-01-01 08:00:00"_s, QVariant(), 8, 50000000 });
        // The change row has no DepartmentID, so the unit stays unitA while position 8 and pay
        // 50000000 come from the change.
        QCOMPARE(value(m_db, posting, { employeeA }).toString(), unitA + u"/8/50000000"_s);
        // The latest change by date wins, whatever order the rows came in.
        run(m_db, change, { u"{C0}"_s, employeeA, u"2023-06-01 08:00:00"_s, headOffice, 2, 1 });
        // C0 is dated before C1, so inserting it later changes nothing: the result is still
        // unitA/8/50000000.
        QCOMPARE(value(m_db, posting, { employeeA }).toString(), unitA + u"/8/50000000"_s);
        run(m_db, change,
            { u"{C2}"_s, employeeA, u"2024-07-01 08:00:00"_s, headOffice, 3, 60000000 });
        // C2 is now the latest and moves the employee to headOffice. headOffice is added to the
        // connection's scope before the employee is read through EmployeesView.
        run(m_db, u"INSERT INTO CurrentDepartments VALUES (?)"_s, { headOffice });
        QCOMPARE(value(m_db, posting, { employeeA }).toString(), headOffice + u"/3/60000000"_s);
        // A pay changed through the view lands on that change row.
        run(m_db, u"UPDATE EmployeesView SET Pay = 70000000 WHERE EmployeeID = ?"_s, { employeeA });
        // Updating Pay through the view writes only the latest change row: C2 becomes 70000000 and
        // C1 keeps 50000000.
        QCOMPARE(value(m_db, u"SELECT Pay FROM EmployeeChanges WHERE EmployeeChangeID = '{C2}'"_s)
                     .toLongLong(),
                 70000000LL);
        QCOMPARE(value(m_db, u"SELECT Pay FROM EmployeeChanges WHERE EmployeeChangeID = '{C1}'"_s)
                     .toLongLong(),
                 50000000LL);
    }

    // Checks the rows the model book ships with: its own department, the administrator, table
    // titles and filters.
    void comesWithItsSystemRows()
    {
        // The book's own department is the head office, an office.
        QCOMPARE(
            value(m_db,
                  u"SELECT K.Value FROM IniFiles F JOIN IniSections S ON S.FileID = F.FileID "
                  u"JOIN IniKeys K ON K.SectionID = S.SectionID "
                  u"WHERE F.Name = 'System' AND S.Name = 'Common' AND K.Name = 'DepartmentID'"_s)
                .toString(),
            headOffice);
        QCOMPARE(
            value(m_db, u"SELECT Type FROM Departments WHERE DepartmentID = ?"_s, { headOffice })
                .toString(),
            u"O"_s);
        // The administrator belongs to it and logs in with an empty password.
        QSqlQuery admin
            = run(m_db, u"SELECT Password, DepartmentID FROM ScrUsers WHERE UserID = ?"_s,
                  { administrator });
        QVERIFY(admin.next());
        // Verifying both an empty password and "x" shows that the stored hash matches the empty
        // one only, not any input.
        QVERIFY(PasswordHash::verify(admin.value(0).toString(), QString()));
        QVERIFY(!PasswordHash::verify(admin.value(0).toString(), u"x"_s));
        QCOMPARE(admin.value(1).toString(), headOffice);
        // Releases the open result set before the queries that follow.
        admin.finish();

        // Every table of the book has a Chinese title.
        QCOMPARE(value(m_db,
                       u"SELECT count(*) FROM sqlite_master M WHERE type = 'table' "
                       u"AND name NOT LIKE 'sqlite%' AND name <> 'CurrentDepartments' "
                       u"AND NOT EXISTS (SELECT 1 FROM USysTables T WHERE T.Name = M.name "
                       u"AND length(T.Description) > 0)"_s)
                     .toInt(),
                 0);
        // Department filters carry the marker; filters name listed tables.
        QCOMPARE(value(m_db,
                       u"SELECT count(*) FROM USysFilters WHERE FilterType = 1 "
                       u"AND instr(Filter, '<CurrentDepartments>') = 0"_s)
                     .toInt(),
                 0);
        // The LEFT JOIN leaves T.Name null for a filter whose TableID has no USysTables row; there
        // must be none.
        QCOMPARE(value(m_db,
                       u"SELECT count(*) FROM USysFilters F LEFT JOIN USysTables T "
                       u"ON T.TableID = F.TableID WHERE T.Name IS NULL"_s)
                     .toInt(),
                 0);
    }

    // Dictionaries are the USysTables entries whose Type contains 'D'. Each must have more than
    // one row, and where it has an Index column, that column must run 0..n-1.
    void dictionariesAreFilledInOrder()
    {
        const QStringList dictionaries
            = column(m_db, u"SELECT Name FROM USysTables WHERE instr(Type, 'D') > 0"_s);
        // Guards against an empty dictionary list, which would make the loop below pass vacuously.
        QVERIFY(dictionaries.contains(u"SHspDepartments"_s)
                && dictionaries.contains(u"SExpenses"_s));
        for (const QString &table : dictionaries) {
            const int count = value(m_db, u"SELECT count(*) FROM %1"_s.arg(table)).toInt();
            QVERIFY2(count > 1, qPrintable(table));
            const bool ordered
                = value(m_db, u"SELECT count(*) FROM pragma_table_info(?) WHERE name = 'Index'"_s,
                        { table })
                      .toBool();
            if (ordered) {
                // Index is quoted because it is an SQL keyword. With 5 rows the values must be
                // exactly {0, 1, 2, 3, 4}: minimum 0, maximum 4 and five distinct values, so no
                // gap or repeat.
                QVERIFY2(value(m_db,
                               u"SELECT min(\"Index\") = 0 AND max(\"Index\") = count(*) - 1 "
                               u"AND count(DISTINCT \"Index\") = count(*) FROM %1"_s.arg(table))
                             .toBool(),
                         qPrintable(table));
            }
        }
        // Categories 1 and 2 are visits and promotions; each later one has items.
        QCOMPARE(
            column(m_db, u"SELECT ExpenseTypeID FROM SExpenseTypes WHERE ExpenseTypeID <= 2"_s),
            (QStringList { u"1"_s, u"2"_s }));
        // Every expense category from 3 upwards needs at least one SExpenses item, while
        // categories 1 and 2 need none.
        QCOMPARE(
            value(
                m_db,
                u"SELECT count(*) FROM SExpenseTypes T WHERE ExpenseTypeID >= 3 "
                u"AND NOT EXISTS (SELECT 1 FROM SExpenses E WHERE E.ExpenseTypeID = T.ExpenseTypeID)"_s)
                .toInt(),
            0);
        QCOMPARE(value(m_db, u"SELECT count(*) FROM SExpenses WHERE ExpenseTypeID <= 2"_s).toInt(),
                 0);
    }

    // Checks the shipped model file on disk, not the test's copy, then compares the schema version
    // of the open copy.
    void modelBookIsACompleteFile()
    {
        // Rollback journal (file format bytes 1, not WAL's 2), so a plain copy is whole.
        QFile model(ProgramFolder::modelBookPath());
        QVERIFY(model.open(QIODevice::ReadOnly));
        // The first 100 bytes of an SQLite file are its database header.
        const QByteArray header = model.read(100);
        QCOMPARE(header.left(16), QByteArray("SQLite format 3\0", 16));
        // Bytes 18 and 19 are the header's write and read format versions. A 1 in both means the
        // rollback journal, so the main file holds all committed data.
        QCOMPARE(int(header.at(18)), 1);
        QCOMPARE(int(header.at(19)), 1);
        // The book's user_version must equal the version that BookConnection declares.
        QCOMPARE(value(m_db, u"PRAGMA user_version"_s).toInt(), BookConnection::SchemaVersion);
    }
};

ZAVORA_TEST_MAIN(TestBookSchema)
#include "tst_bookschema.moc"
