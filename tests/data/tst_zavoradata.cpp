// The data module on books made from the model book: its row sources and
// fields, the new-record and save rules, details following their master, the
// procreation list, reopening in place, the rewritten refusal to delete, and
// connecting with a login.

#include "book/bookconnection.h"
#include "booktesthelpers.h"
#include "book/errors.h"
#include "book/passwordhash.h"
#include "tempprogramfolder.h"
#include "testmain.h"
#include "book/transaction.h"
#include "datamodule/zavoradata.h"
#include "book/zavoradbsetting.h"
#include "datamodule/zavoraguarder.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The administrator's user ID. init sets this user's password to the hash of the empty string.
const QString admin = u"{7A3F0B2E-6D4C-4E98-B5A1-0C2F3E4D5B6C}"_s;
// The top unit: units A and B name it as their office, and the root row of currentDepartments
// starts from it.
const QString headOffice = u"{56876C91-041F-11D4-8DC9-FB823E97A00A}"_s;
// Units below the head office: office A with department A1, and department B.
const QString unitA = u"{00000000-0000-0000-0000-00000000000A}"_s;
const QString unitA1 = u"{00000000-0000-0000-0000-0000000000A1}"_s;
const QString unitB = u"{00000000-0000-0000-0000-00000000000B}"_s;
// Both hospitals belong to unit A, so a login under A sees two.
const QString hospital1 = u"{00000000-0000-0000-0000-000000000101}"_s;
const QString hospital2 = u"{00000000-0000-0000-0000-000000000102}"_s;

// Dereferences unchecked, so it is given only the well-formed literals of this file.
Guid guid(const QString &text)
{
    return *Guid::fromString(text);
}

// Runs statements on a closed book file through a connection of its own.
void prepareBook(const QString &path, const QStringList &statements, const QList<QVariantList> &values = {})
{
    {
        // The inner block ends this handle before the connection is closed by name.
        // values.value(i) gives an empty list to statements without parameters.
        QSqlDatabase db = BookConnection::open(path, u"prepare"_s);
        for (int i = 0; i < statements.size(); ++i)
            BookTest::run(db, statements[i], values.value(i));
    }
    BookConnection::close(u"prepare"_s);
}

} // namespace

// Each test gets a new book made from the model, a guarder and a data module. The optionals let
// init build them and cleanup destroy them in the order data, guarder, folder, since the data
// module is built on the guarder.
class TestZavoraData : public QObject
{
    Q_OBJECT

private:
    std::optional<TempProgramFolder> m_folder;
    std::optional<TZavoraGuarder> m_guarder;
    std::optional<TZavoraData> m_data;
    // ConnectBook is given this path in each test, not in init, so a test can still change the
    // closed book with prepareBook first.
    QString m_path;

    // The data module's connection, usable once ConnectBook has run.
    QSqlDatabase db() const { return m_data->connection(); }
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const
    {
        return BookTest::value(db(), sql, values);
    }

    // Logs in as the administrator (empty password) under `department`.
    void loginAs(const QString &department, const QString &password = QString())
    {
        // Captures by value so the choice outlives this call. The offered department is ignored:
        // the login always names `department`, the administrator and `password`.
        m_guarder->setLoginWindow([=](const Guid &) {
            return std::optional(TZavoraGuarder::LoginChoice{guid(department), guid(admin), u"管理员"_s, password});
        });
    }

private slots:
    void init()
    {
        // A fresh folder and book per test, so rows one test adds never reach the next.
        m_folder.emplace();
        m_path = m_folder->makeBook(u"test"_s);
        // Units A and B go under the head office and A1 under A, with both hospitals in A.
        // hospital1 gets two competing products and hospital2 one, and the administrator's
        // password is set to the empty one.
        prepareBook(m_path,
                    {u"INSERT INTO Departments (DepartmentID, Name, Type, OfficeID) VALUES "
                     "(?, '办事处A', 'O', ?), (?, '部门A1', 'D', ?), (?, '部门B', 'D', ?)"_s,
                     u"INSERT INTO Hospitals (HospitalID, Name, DepartmentID) VALUES (?, '一院', ?), (?, '二院', ?)"_s,
                     u"INSERT INTO HspCompetitiveProducts (HospitalID, Product) VALUES (?, '甲'), (?, '乙'), (?, '丙')"_s,
                     u"UPDATE ScrUsers SET Password = ? WHERE UserID = ?"_s},
                    {{unitA, headOffice, unitA1, unitA, unitB, headOffice},
                     {hospital1, unitA, hospital2, unitA},
                     {hospital1, hospital1, hospital2},
                     {PasswordHash::make(QString()), admin}});
        m_guarder.emplace();
        m_data.emplace(*m_guarder);
        // The next ConnectBook logs in under A unless a test installs another window.
        loginAs(unitA);
    }
    void cleanup()
    {
        m_data.reset();
        m_guarder.reset();
        m_folder.reset();
    }

    // ---- Fields from the definitions

    void visitFieldsShowLookupsAndTypes()
    {
        // Employee IDs reuse unit texts: 张三 is unitA1 and 李四 is unitB. The visit names 张三 and
        // hospital2, and its Expense 123456 is stored as scaled money.
        prepareBook(m_path,
                    {u"INSERT INTO Employees (EmployeeID, Name, DepartmentID) VALUES (?, '张三', ?), (?, '李四', ?)"_s,
                     u"INSERT INTO Visits (VisitID, EmployeeID, HospitalID, Date, Expense) VALUES (?, ?, ?, '2024-03-01', 123456)"_s},
                    {{unitA1, unitA, unitB, unitA},
                     {hospital1, unitA1, hospital2}});
        m_data->ConnectBook(m_path);
        RowSource &visits = m_data->adsVisits;
        visits.open();
        // The lookup sources were opened with it.
        QVERIFY(m_data->adsEmployees.isOpen());
        QCOMPARE(visits.value(u"Employee"_s).toString(), u"张三"_s);
        QCOMPARE(visits.value(u"Hospital"_s).toString(), u"二院"_s);
        QCOMPARE(visits.field(u"Employee"_s).displayLabel(), u"雇员"_s);
        // Caption, width and visibility come from the field definitions, and both ID and remark
        // columns stay hidden.
        QCOMPARE(visits.field(u"Hospital"_s).displayWidth(), 40);
        QVERIFY(!visits.field(u"VisitID"_s).isVisible());
        QVERIFY(!visits.field(u"Remark"_s).isVisible());
        QCOMPARE(visits.field(u"Expense"_s).type(), FieldType::Money);
        QCOMPARE(visits.field(u"Date"_s).type(), FieldType::Date);
        // 123456 is the scaled integer, so the sum reads 12.3456.
        QCOMPARE(visits.sumMoney(u"Expense"_s).toString(), u"12.3456"_s);
        // Visible columns in grid order.
        QStringList visible;
        for (const Field *f : visits.fields().visibleFields())
            visible << f->name();
        QCOMPARE(visible, (QStringList{u"Employee"_s, u"Date"_s, u"Product"_s, u"Hospital"_s, u"HspDepartment"_s,
                                       u"Linkman"_s, u"Sale"_s, u"Expense"_s, u"EffectEvaluate"_s, u"Voucher"_s}));
        // A changed key shows its name at once, and the view writes by VisitID.
        visits.edit();
        // unitB is 李四's EmployeeID.
        visits.setValue(u"EmployeeID"_s, unitB);
        QCOMPARE(visits.value(u"Employee"_s).toString(), u"李四"_s);
        visits.post();
        // The post reaches the Visits table on its one row.
        QCOMPARE(scalar(u"SELECT EmployeeID FROM Visits"_s).toString(), unitB);
    }

    // ---- New records

    void newRecordRules_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("key"); // gets a fresh GUID
        QTest::addColumn<QString>("department"); // DepartmentID afterwards
        QTest::addColumn<bool>("stamped"); // creation stamps
        QTest::newRow("hospital") << u"adsHospitals"_s << u"HospitalID"_s << unitA << true;
        QTest::newRow("linkman") << u"adsLinkmans"_s << u"LinkmanID"_s << unitA << true;
        QTest::newRow("promotion") << u"adsPloies"_s << u"PloyID"_s << unitA << false;
        QTest::newRow("product sale") << u"adstProductSales"_s << u"ProductSaleID"_s << unitA << false;
        // Business sales have no audit columns: the stamps are skipped.
        QTest::newRow("business sale") << u"adsBusinessSales"_s << u"BusinessSaleID"_s << unitA << false;
        // An empty department means DepartmentID, where the source has one, stays NULL after
        // append.
        QTest::newRow("business corp") << u"adsBusinessCorps"_s << u"BusinessCorpID"_s << QString() << true;
        // A training belongs to the book's own unit, not the login's.
        QTest::newRow("training") << u"adsTrains"_s << u"TrainID"_s << headOffice << false;
        QTest::newRow("visit") << u"adsVisits"_s << u"VisitID"_s << QString() << false;
        QTest::newRow("daily expense") << u"adsDailyExpenses"_s << u"DailyExpenseID"_s << QString() << false;
        QTest::newRow("department") << u"adsDepartments"_s << u"DepartmentID"_s << QString() << false;
        QTest::newRow("settings key") << u"adsIniKeys"_s << u"KeyID"_s << QString() << false;
        // Products have no GUID key to check, only the stamps and the Active default.
        QTest::newRow("product") << u"adsProducts"_s << QString() << QString() << true;
    }

    void newRecordRules()
    {
        QFETCH(QString, source);
        QFETCH(QString, key);
        QFETCH(QString, department);
        QFETCH(bool, stamped);
        m_data->ConnectBook(m_path);
        // The source is looked up by the name in the data row.
        RowSource &rs = *m_data->rowSource(source);
        rs.open();
        // append applies the new-record rules whose results are checked below.
        rs.append();
        if (!key.isEmpty()) {
            QCOMPARE(rs.field(key).type(), FieldType::Guid);
            QVERIFY(rs.value(key).isValid());
            const QVariant first = rs.value(key);
            // A second append after cancel must give another key, not the first again.
            rs.cancel();
            rs.append();
            QVERIFY(rs.value(key) != first);
        }
        // The display text of DepartmentID is compared with the GUID string.
        if (!department.isEmpty())
            QCOMPARE(rs.displayText(u"DepartmentID"_s), department);
        else if (rs.findField(u"DepartmentID"_s) && key != u"DepartmentID"_s)
            QVERIFY(rs.isNull(u"DepartmentID"_s));
        // A source with no audit columns must be one that expects no stamps.
        if (rs.findField(u"Creation_UserID"_s)) {
            QCOMPARE(rs.isNull(u"Creation_UserID"_s), !stamped);
            QCOMPARE(rs.isNull(u"Creation_DateTime"_s), !stamped);
            if (stamped)
                QCOMPARE(rs.displayText(u"Creation_UserID"_s), admin);
        } else {
            QVERIFY(!stamped);
        }
        // New products start active.
        if (source == u"adsProducts"_s)
            QCOMPARE(rs.value(u"Active"_s).toBool(), true);
        // Cancelled, so nothing is written to the book.
        rs.cancel();
    }

    // ---- Saving

    void saveRules_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("nameField");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("spell"); // empty: not computed
        QTest::addColumn<bool>("stamped"); // modification stamps
        // Spell is written on save. The expected codes keep Latin letters and give one capital per
        // Chinese character, so 北京医院 becomes BJYY.
        QTest::newRow("hospital") << u"adsHospitals"_s << u"Name"_s << u"北京医院"_s << u"Hospitals"_s
                                  << u"BJYY"_s << true;
        QTest::newRow("linkman") << u"adsLinkmans"_s << u"Name"_s << u"张三"_s << u"Linkmans"_s << u"ZS"_s << true;
        QTest::newRow("product") << u"adsProducts"_s << u"Name"_s << u"Ab阿司匹林"_s << u"Products"_s
                                 << u"AbASPL"_s << true;
        // Employees.Spell holds 10 letters: a longer code is cut, not refused.
        QTest::newRow("employee, long name") << u"adsEmpProperties"_s << u"Name"_s << u"张三李四王五赵六钱七孙八"_s
                                             << u"Employees"_s << u"ZSLSWWZLQQ"_s << true;
        // Departments and clinical departments get a code but no modification stamps.
        QTest::newRow("department") << u"adsDepartments"_s << u"Name"_s << u"销售部"_s << u"Departments"_s
                                    << u"XSB"_s << false;
        // Clinical departments are named by Description, not Name.
        QTest::newRow("clinical department") << u"adsSHspDepartments"_s << u"Description"_s << u"外科"_s
                                             << u"SHspDepartments"_s << u"WK"_s << false;
        // No code here. A NULL Spell reads back as an empty string, matching the empty column.
        QTest::newRow("business corp") << u"adsBusinessCorps"_s << u"Name"_s << u"医药公司"_s << u"BusinessCorps"_s
                                       << QString() << true;
        // Saved through another row source, a department gets no code.
        QTest::newRow("department properties") << u"adsDeptProperties"_s << u"Name"_s << u"财务部"_s
                                               << u"Departments"_s << QString() << false;
    }

    void saveRules()
    {
        QFETCH(QString, source);
        QFETCH(QString, nameField);
        QFETCH(QString, name);
        QFETCH(QString, table);
        QFETCH(QString, spell);
        QFETCH(bool, stamped);
        m_data->ConnectBook(m_path);
        RowSource &rs = *m_data->rowSource(source);
        rs.open();
        rs.append();
        rs.setValue(nameField, name);
        rs.post();
        // A batch source holds posted rows in memory until applyUpdates writes them, so the
        // queries below need it.
        if (rs.batchMode())
            rs.applyUpdates();
        // The saved row is found by its name in the table behind the source.
        const QString where = u" FROM %1 WHERE %2 = ?"_s.arg(table, nameField);
        QCOMPARE(scalar(u"SELECT Spell"_s + where, {name}).toString(), spell);
        if (stamped) {
            QCOMPARE(scalar(u"SELECT Modification_UserID"_s + where, {name}).toString(), admin);
            QVERIFY(!scalar(u"SELECT Modification_DateTime"_s + where, {name}).isNull());
        } else if (table != u"Departments"_s && table != u"SHspDepartments"_s) {
            // Unstamped tables must show no modifier. Departments and SHspDepartments are left
            // unchecked.
            QVERIFY(scalar(u"SELECT Modification_UserID"_s + where, {name}).isNull());
        }
    }

    void savedHospitalRereadsTheLookupList()
    {
        m_data->ConnectBook(m_path);
        m_data->adsSHospitals.open();
        m_data->adsHospitals.open();
        m_data->adsHospitals.append();
        m_data->adsHospitals.setValue(u"Name"_s, u"三院"_s);
        m_data->adsHospitals.post();
        // Posting a hospital rereads the open lookup list. The new hospital makes three, and the
        // delete brings it back to two.
        QCOMPARE(m_data->adsSHospitals.recordCount(), 3);
        m_data->adsHospitals.deleteRecord();
        QCOMPARE(m_data->adsSHospitals.recordCount(), 2);
    }

    // ---- Details

    void detailsFollowTheirMaster()
    {
        m_data->ConnectBook(m_path);
        RowSource &hospitals = m_data->adsHospitals;
        RowSource &products = m_data->adsHspCompetitiveProducts;
        hospitals.setSort(u"Name"_s);
        // The detail is opened before its master and still follows the master's current row.
        products.open();
        hospitals.open();
        QVERIFY(hospitals.locate(u"HospitalID"_s, hospital1));
        // hospital1 has two competing products, hospital2 one.
        QCOMPARE(products.recordCount(), 2);
        QVERIFY(hospitals.locate(u"HospitalID"_s, hospital2));
        QCOMPARE(products.recordCount(), 1);
        // A closed detail keeps the parameter and opens on the right rows.
        RowSource &special = m_data->adsHspSpecialDepartments;
        // hospital2 is the master's current row, so the closed detail's parameter already holds
        // its key.
        QCOMPARE(special.parameter(u"HospitalID"_s).value<Guid>(), guid(hospital2));
        // An appended master has no details; a new detail row takes its key.
        hospitals.append();
        QCOMPARE(products.recordCount(), 0);
        products.append();
        // The detail copies the appended master's fresh key before the master is posted.
        QCOMPARE(products.value(u"HospitalID"_s), hospitals.value(u"HospitalID"_s));
        products.setValue(u"Product"_s, u"丁"_s);
        products.post();
        hospitals.setValue(u"Name"_s, u"三院"_s);
        // The master is written on post, while the detail row waits in its batch. That batch is
        // applied in the transaction only after the hospital exists.
        hospitals.post();
        Transaction tx(db());
        products.applyUpdates();
        tx.commit();
        // The join shows the detail was stored under the key the new hospital was saved with.
        QCOMPARE(scalar(u"SELECT H.Name FROM HspCompetitiveProducts P JOIN Hospitals H USING (HospitalID) "
                        "WHERE Product = '丁'"_s)
                     .toString(),
                 u"三院"_s);
    }

    void editOfAnEmptyDetailInserts()
    {
        m_data->ConnectBook(m_path);
        m_data->adsHospitals.open();
        RowSource &products = m_data->adsHospitalProducts;
        products.open();
        QVERIFY(products.isEmpty());
        // On an empty detail, edit becomes an insert keyed to the master's current hospital.
        products.edit();
        QCOMPARE(products.state(), RowSourceState::Insert);
        QCOMPARE(products.value(u"HospitalID"_s), m_data->adsHospitals.value(u"HospitalID"_s));
    }

    void newEmployeeStartsWithOnePosting()
    {
        m_data->ConnectBook(m_path);
        RowSource &employee = m_data->adsEmpProperties;
        RowSource &changes = m_data->adsEmployeeChanges;
        // A NULL EmployeeID opens the source on no employee.
        employee.setParameter(u"EmployeeID"_s, QVariant());
        employee.open();
        // Appending an employee also opens the postings with one row carrying the new key, and
        // sets JoinDate to today.
        employee.append();
        QCOMPARE(employee.value(u"JoinDate"_s).toDate(), QDate::currentDate());
        QVERIFY(changes.isOpen());
        QCOMPARE(changes.recordCount(), 1);
        QCOMPARE(changes.value(u"EmployeeID"_s), employee.value(u"EmployeeID"_s));
        for (const QString &empty : {u"DepartmentID"_s, u"PositionID"_s, u"Pay"_s, u"PayGradeID"_s})
            QVERIFY2(changes.isNull(empty), qPrintable(empty));
        // The first posting has only its own key and date set, leaving the rest to be filled.
        QVERIFY(!changes.isNull(u"EmployeeChangeID"_s));
        QVERIFY(!changes.isNull(u"Date"_s));
        // The posting waits in its batch while the employee is written on post, so applying the
        // batch afterwards finds the employee in place.
        changes.post();
        employee.setValue(u"Name"_s, u"王五"_s);
        employee.post();
        {
            Transaction tx(db());
            changes.applyUpdates();
            tx.commit();
        }
        // Exactly one posting is stored, joined to the new employee by name.
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM EmployeeChanges C JOIN Employees E USING (EmployeeID) "
                        "WHERE E.Name = '王五'"_s)
                     .toInt(),
                 1);
    }

    void batchApplyIsAllOrNothing()
    {
        m_data->ConnectBook(m_path);
        m_data->adsHospitals.open();
        RowSource &competitors = m_data->adsHspCompetitiveProducts;
        RowSource &used = m_data->adsHospitalProducts;
        competitors.open();
        used.open();
        // A competitor row for the current hospital, then a used-product row whose ProductID no
        // product has.
        competitors.append();
        competitors.setValue(u"Product"_s, u"戊"_s);
        competitors.post();
        used.append();
        used.setValue(u"ProductID"_s, 999); // no such product: the engine refuses it
        used.post();
        {
            // tx is never committed, and the count below shows the competitor row applied first
            // did not stay after the block.
            Transaction tx(db());
            competitors.applyUpdates();
            QVERIFY_THROWS_EXCEPTION(DatabaseError, used.applyUpdates());
        }
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM HspCompetitiveProducts WHERE Product = '戊'"_s).toInt(), 0);
        // A failed apply keeps the batch pending, so its rows can still be dropped or corrected.
        QVERIFY(competitors.hasPendingUpdates());
        competitors.cancelUpdates();
        used.cancelUpdates();
        // After cancelling, competitors shows its two stored rows again and the used list is
        // empty.
        QCOMPARE(competitors.recordCount(), 2);
        QVERIFY(used.isEmpty());
    }

    // ---- The refusal to delete a referenced record

    void refusedDeleteNamesTheReferencingTable_data()
    {
        QTest::addColumn<QString>("linkmanTitle");
        QTest::addColumn<QString>("message");
        // With a table title, the engine's refusal is rewritten to name the table by it.
        QTest::newRow("titled") << u"联系人"_s << u"由于在 联系人 中包含了相关记录，不能删除该记录。"_s;
        // Without a title the engine's own text remains. The check is a substring match.
        QTest::newRow("untitled") << QString() << u"FOREIGN KEY constraint failed"_s;
    }

    void refusedDeleteNamesTheReferencingTable()
    {
        QFETCH(QString, linkmanTitle);
        QFETCH(QString, message);
        // A contact under hospital1, keyed with unitB's text, and the Linkmans title for this row.
        prepareBook(m_path,
                    {u"INSERT INTO Linkmans (LinkmanID, Name, HospitalID) VALUES (?, '张三', ?)"_s,
                     u"UPDATE USysTables SET Description = ? WHERE Name = 'Linkmans'"_s},
                    {{unitB, hospital1}, {linkmanTitle}});
        m_data->ConnectBook(m_path);
        RowSource &hospitals = m_data->adsHospitals;
        hospitals.open();
        QVERIFY(hospitals.locate(u"HospitalID"_s, hospital1));
        try {
            hospitals.deleteRecord();
            QFAIL("the delete went through");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
        // The refused hospital is still in the table.
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM Hospitals WHERE HospitalID = ?"_s, {hospital1}).toInt(), 1);
        // The other hospital has no contacts and goes, its details with it.
        QVERIFY(hospitals.locate(u"HospitalID"_s, hospital2));
        // hospital2 has competing products but no contacts, and deleting it takes the products
        // along.
        hospitals.deleteRecord();
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM HspCompetitiveProducts WHERE HospitalID = ?"_s, {hospital2}).toInt(),
                 0);
    }

    void refusedDictionaryDeleteIsTranslated()
    {
        // Every hospital now points at the smallest area, so that area is referenced.
        prepareBook(m_path, {u"UPDATE Hospitals SET AreaID = (SELECT MIN(AreaID) FROM SAreas)"_s});
        m_data->ConnectBook(m_path);
        RowSource &areas = m_data->adsSAreas;
        areas.open();
        QVERIFY(areas.locate(u"Index"_s, 0));
        // The first attempt must throw, and the second is caught to read its message.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, areas.deleteRecord());
        try {
            areas.deleteRecord();
        } catch (const DatabaseError &error) {
            // The referencing table is named by its title, 医院.
            QCOMPARE(error.message(), u"由于在 医院 中包含了相关记录，不能删除该记录。"_s);
        }
    }

    // ---- Records that mean nothing

    // A record without what it means nothing without is refused with the
    // caption the window shows for the first such field; these and no others
    // are required.
    void meaninglessRecordsAreRefused_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("required");
        QTest::newRow("visit") << u"adsVisits"_s << QStringList{u"雇员"_s, u"日期"_s};
        QTest::newRow("daily expense") << u"adsDailyExpenses"_s << QStringList{u"雇员"_s, u"日期"_s};
        QTest::newRow("promotion") << u"adsPloies"_s << QStringList{u"名称"_s, u"开始日期"_s};
        QTest::newRow("promotion participant") << u"adsPloyEmployees"_s << QStringList{u"雇员"_s};
        QTest::newRow("product sale") << u"adstProductSales"_s << QStringList{u"产品"_s, u"日期"_s};
        QTest::newRow("business sale") << u"adsBusinessSales"_s << QStringList{u"产品"_s, u"日期"_s};
        QTest::newRow("business company") << u"adsBusinessCorps"_s << QStringList{u"名称"_s};
        QTest::newRow("hospital") << u"adsHospitals"_s << QStringList{u"名称"_s};
        QTest::newRow("linkman") << u"adsLinkmans"_s << QStringList{u"姓名"_s};
        QTest::newRow("product") << u"adsProducts"_s << QStringList{u"名称"_s};
        QTest::newRow("employee") << u"adsEmpProperties"_s << QStringList{u"姓名"_s};
        QTest::newRow("posting") << u"adsEmployeeChanges"_s << QStringList{u"生效日期"_s};
        QTest::newRow("training") << u"adsTrains"_s << QStringList{u"名称"_s};
        QTest::newRow("training of an employee") << u"adsEmployeeTrains"_s << QStringList{u"培训名称"_s};
        QTest::newRow("department") << u"adsDeptProperties"_s << QStringList{u"名称"_s};
        QTest::newRow("office") << u"adsOfficeProperties"_s << QStringList{u"名称"_s};
    }
    void meaninglessRecordsAreRefused()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, required);
        m_data->ConnectBook(m_path);
        RowSource &rows = *m_data->rowSource(source);
        rows.open();
        QStringList captions;
        // The captions of required fields, in field order, must be exactly the listed ones.
        for (const auto &field : rows.fields())
            if (field->isRequired())
                captions << field->displayLabel();
        QCOMPARE(captions, required);

        rows.append();
        // Every required field is cleared, so the first in field order is the one reported.
        for (const auto &field : rows.fields())
            if (field->isRequired())
                rows.setValue(*field, QVariant());
        try {
            rows.post();
            QFAIL("an empty record was saved");
        } catch (const ZavoraError &error) {
            // The message quotes the first required caption.
            QCOMPARE(error.message(), u"“%1”必须填写，不能为空。请填写后再保存。"_s.arg(required.first()));
        }
        // The refused row stays in insert state, ready to complete.
        QCOMPARE(rows.state(), RowSourceState::Insert);
        rows.cancel();
    }

    // A promotion or a training that ends before it begins is refused with
    // the captions of both dates; the input stays.
    void periodsEndOnOrAfterTheirBeginning_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("begin");
        QTest::newRow("promotion") << u"adsPloies"_s << u"BeginDate"_s;
        QTest::newRow("training") << u"adsTrains"_s << u"StartDate"_s;
    }
    void periodsEndOnOrAfterTheirBeginning()
    {
        QFETCH(QString, source);
        QFETCH(QString, begin);
        m_data->ConnectBook(m_path);
        RowSource &rows = *m_data->rowSource(source);
        rows.open();
        rows.append();
        // The description is filled so that only the period is wrong.
        rows.setValue(u"Description"_s, u"春季推广"_s);
        rows.setValue(begin, QDate(2024, 3, 5));
        rows.setValue(u"EndDate"_s, QDate(2024, 3, 1));
        try {
            rows.post();
            QFAIL("a period ending before it begins was saved");
        } catch (const ZavoraError &error) {
            // Begins with the end date's caption and value and then names the beginning. That
            // holds though the beginning field is BeginDate in one source and StartDate in the
            // other.
            QVERIFY2(error.message().startsWith(u"“结束日期”（2024-03-01"_s), qPrintable(error.message()));
            QVERIFY2(error.message().contains(u"早于“开始日期”（2024-03-05"_s), qPrintable(error.message()));
        }
        // Refused, yet still inserting, with the typed end date kept.
        QCOMPARE(rows.state(), RowSourceState::Insert);
        QCOMPARE(rows.value(u"EndDate"_s).toDate(), QDate(2024, 3, 1));
        rows.cancel();
    }

    // ---- The procreation list

    void procreateListHasTheFindRowAboveTen_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("rows");
        QTest::newRow("10 entries") << 10 << 10;
        // Above ten entries one row is added, so 11 entries show 12 rows.
        QTest::newRow("11 entries") << 11 << 12;
    }

    void procreateListHasTheFindRowAboveTen()
    {
        QFETCH(int, entries);
        QFETCH(int, rows);
        // The list is emptied first. The leading {} is the DELETE's value list.
        QStringList statements{u"DELETE FROM SProcreates"_s};
        QList<QVariantList> values{{}};
        for (int i = 0; i < entries; ++i) {
            statements << u"INSERT INTO SProcreates (ProcreateID, Description) VALUES (?, ?)"_s;
            values << QVariantList{Guid::create().toString(), u"状况%1"_s.arg(i)};
        }
        prepareBook(m_path, statements, values);
        m_data->ConnectBook(m_path);
        MemoryRowSource &list = m_data->rmdSProcreates;
        list.open();
        QCOMPARE(list.recordCount(), rows);
        // Building the list must not leave adsQuery open.
        QVERIFY(!m_data->adsQuery.isOpen());
        list.first();
        // The added row comes first and is recognised by its description.
        const bool findRow = list.value(u"Description"_s).toString() == u"<查找...>"_s;
        QCOMPARE(findRow, entries > 10);
        // The find row keeps ProcreateID a GUID field.
        if (findRow)
            QCOMPARE(list.field(u"ProcreateID"_s).type(), FieldType::Guid);
        // Only in memory.
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM SProcreates"_s).toInt(), entries);
    }

    // Opening another book reads every list again: nothing of the first book
    // stays open, the procreation list with its "<查找...>" row included.
    void anotherBookShowsItsOwnLists()
    {
        const auto fillProcreates = [](const QString &path, const QString &prefix, int entries) {
            QStringList statements{u"DELETE FROM SProcreates"_s};
            QList<QVariantList> values{{}};
            for (int i = 0; i < entries; ++i) {
                statements << u"INSERT INTO SProcreates (ProcreateID, Description) VALUES (?, ?)"_s;
                values << QVariantList{Guid::create().toString(), prefix + QString::number(i)};
            }
            prepareBook(path, statements, values);
        };
        // Eleven entries give the first book a find row, and two give the second none.
        fillProcreates(m_path, u"甲"_s, 11);
        const QString second = m_folder->makeBook(u"second"_s);
        fillProcreates(second, u"乙"_s, 2);
        // The second book's areas read 乙地区 plus their ID, so any list left from the first book
        // would show.
        prepareBook(second, {u"UPDATE SAreas SET Description = '乙地区' || AreaID"_s});

        m_data->ConnectBook(m_path);
        for (RowSource *source : {static_cast<RowSource *>(&m_data->rmdSProcreates), &m_data->adsSAreas, &m_data->adsVisits,
                                  &m_data->adsEmployees})
            source->open();
        // Eleven entries plus the find row.
        QCOMPARE(m_data->rmdSProcreates.recordCount(), 12);

        m_data->ConnectBook(second);
        // Switching books closes every row source of the module.
        for (RowSource *source : m_data->rowSources())
            QVERIFY2(!source->isOpen(), qPrintable(source->name()));
        MemoryRowSource &list = m_data->rmdSProcreates;
        list.open();
        QStringList entries;
        for (list.first(); !list.eof(); list.next())
            entries << list.value(u"Description"_s).toString();
        // Exactly the second book's two entries and no find row.
        QCOMPARE(entries, (QStringList{u"乙0"_s, u"乙1"_s}));
        m_data->adsSAreas.open();
        QVERIFY(m_data->adsSAreas.value(u"Description"_s).toString().startsWith(u"乙地区"_s));
    }

    // ---- Reopening in place

    void reopenReturnsEachRowSourceToItsRecord()
    {
        m_data->ConnectBook(m_path);
        m_data->ReopenDataSets(); // nothing open: nothing happens
        RowSource &hospitals = m_data->adsHospitals;
        RowSource &areas = m_data->adsSAreas;
        RowSource &products = m_data->adsHspCompetitiveProducts;
        hospitals.open();
        products.open();
        QVERIFY(hospitals.locate(u"HospitalID"_s, hospital1));
        // The detail moves to the last of hospital1's products.
        products.last();
        const QVariant product = products.value(u"Product"_s);
        areas.open();
        // Five rows on from the first area.
        areas.moveBy(5);
        const QVariant area = areas.value(u"AreaID"_s);
        // Only the open sources are reopened, each on the record it was on.
        m_data->ReopenDataSets();
        QVERIFY(hospitals.isOpen() && areas.isOpen() && products.isOpen());
        QVERIFY(!m_data->adsVisits.isOpen());
        QCOMPARE(hospitals.displayText(u"HospitalID"_s), hospital1);
        QCOMPARE(areas.value(u"AreaID"_s), area);
        QCOMPARE(products.value(u"Product"_s), product);
        // The detail is again filtered to hospital1's two products.
        QCOMPARE(products.recordCount(), 2);
    }

    // ---- Connecting and logging in

    void connectBookLogsIn()
    {
        // bookOpened must fire once per connect.
        QSignalSpy opened(&*m_data, &TZavoraData::bookOpened);
        m_data->ConnectBook(m_path);
        QVERIFY(m_data->BookOpen());
        QCOMPARE(m_data->BookFileName(), m_path);
        QCOMPARE(m_data->BookFileExt(), u"zvr"_s);
        QCOMPARE(opened.count(), 1);
        // The department chosen at login becomes the guarder's.
        QCOMPARE(m_guarder->DepartmentID, guid(unitA));
        // The hospitals of the login's scope are visible.
        m_data->adsHospitals.open();
        // Both hospitals lie in unit A, so both are in scope.
        QCOMPARE(m_data->adsHospitals.recordCount(), 2);
        // Disconnecting logs out and closes every source but keeps the file name.
        m_data->DisconnectBook();
        QVERIFY(!m_data->BookOpen());
        QVERIFY(!m_guarder->LoggedIn);
        QVERIFY(!m_data->adsHospitals.isOpen());
        QCOMPARE(m_data->BookFileName(), m_path);
    }

    void loginWindowPreselectsTheBooksDepartment()
    {
        // The book's DepartmentID setting now names unitB, which the login window must be offered.
        prepareBook(m_path, {u"UPDATE IniKeys SET Value = ? WHERE Name = 'DepartmentID'"_s}, {{unitB}});
        Guid offered;
        m_guarder->setLoginWindow([&](const Guid &bookDepartment) {
            offered = bookDepartment;
            // Accepts the offered unit as the administrator with the empty password.
            return std::optional(TZavoraGuarder::LoginChoice{bookDepartment, guid(admin), u"管理员"_s, {}});
        });
        m_data->ConnectBook(m_path);
        QCOMPARE(offered, guid(unitB));
    }

    void failedConnectLeavesNoBook_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("password");
        QTest::newRow("cancelled") << true << QString();
        QTest::newRow("wrong password") << false << u"x"_s;
    }

    void failedConnectLeavesNoBook()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, password);
        // Either the window returns no choice, or the administrator gives 'x' against the stored
        // empty password.
        if (cancel)
            m_guarder->setLoginWindow([](const Guid &) { return std::optional<TZavoraGuarder::LoginChoice>(); });
        else
            loginAs(unitA, password);
        try {
            m_data->ConnectBook(m_path);
            QFAIL("the book opened");
        } catch (const ELoginError &error) {
            // Both failures raise the same login error text.
            QCOMPARE(error.message(), u"用户注册失败"_s);
        }
        QVERIFY(!m_data->BookOpen());
        // Unlike DisconnectBook, a failed connect clears the file name.
        QVERIFY(m_data->BookFileName().isEmpty());
        // The next attempt starts afresh.
        loginAs(unitA);
        // A later connect with a good login opens the book.
        m_data->ConnectBook(m_path);
        QVERIFY(m_data->BookOpen());
    }

    void usersOfOneNameLogInWithTheirOwnPasswords_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        const QString first = u"{00000000-0000-0000-0000-000000000E01}"_s;
        const QString second = u"{00000000-0000-0000-0000-000000000E02}"_s;
        QTest::newRow("first, own password") << first << u"one"_s << true;
        QTest::newRow("first, other's password") << first << u"two"_s << false;
        QTest::newRow("second, own password") << second << u"two"_s << true;
        QTest::newRow("second, other's password") << second << u"one"_s << false;
    }

    void usersOfOneNameLogInWithTheirOwnPasswords()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        // Same name, one with a quote in it, in two units.
        prepareBook(m_path,
                    {u"INSERT INTO ScrUsers (UserID, UserName, Password, DepartmentID) VALUES (?, ?, ?, ?), (?, ?, ?, ?)"_s},
                    {{u"{00000000-0000-0000-0000-000000000E01}"_s, u"O'Neil"_s, PasswordHash::make(u"one"_s), unitA,
                      u"{00000000-0000-0000-0000-000000000E02}"_s, u"O'Neil"_s, PasswordHash::make(u"two"_s), unitB}});
        // The choice always names unit A and the user's own ID, so the ID decides whose password
        // is checked. The second user, who belongs to B, is still accepted with their own
        // password.
        m_guarder->setLoginWindow([=](const Guid &) {
            return std::optional(TZavoraGuarder::LoginChoice{guid(unitA), guid(user), u"O'Neil"_s, password});
        });
        if (accepted) {
            m_data->ConnectBook(m_path);
            QCOMPARE(m_guarder->UserID, guid(user));
        } else {
            QVERIFY_THROWS_EXCEPTION(ELoginError, m_data->ConnectBook(m_path));
        }
        // A refused login leaves no book open.
        QCOMPARE(m_data->BookOpen(), accepted);
    }

    // ---- The department scope

    void currentDepartments_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QStringList>("scope"); // in the order written
        QTest::newRow("leaf") << unitA1 << QStringList{unitA1};
        // An office is followed by the units under it.
        QTest::newRow("office") << unitA << QStringList{unitA, unitA1};
        // Units under one parent come in the order of the OfficeID, Type index ("D" before "O").
        QTest::newRow("root") << headOffice << QStringList{headOffice, unitB, unitA, unitA1};
        // A1 is made the parent of A: A -> A1 -> A is walked once.
        QTest::newRow("cycle") << unitA << QStringList{unitA, unitA1};
    }

    void currentDepartments()
    {
        QFETCH(QString, root);
        QFETCH(QStringList, scope);
        // Only the cycle row rewrites the book, making A1 the office of A before connecting.
        if (QByteArray(QTest::currentDataTag()) == "cycle")
            prepareBook(m_path, {u"UPDATE Departments SET OfficeID = ? WHERE DepartmentID = ?"_s}, {{unitA1, unitA}});
        m_data->ConnectBook(m_path);
        // Writes the units under root into CurrentDepartments, root first.
        m_data->BuildCurrentDepartments(guid(root));
        // The rows are compared in the order the table returns them, so the scope must be written
        // in the listed order.
        QCOMPARE(BookTest::column(db(), u"SELECT DepartmentID FROM CurrentDepartments"_s), scope);
    }
};

ZAVORA_TEST_MAIN(TestZavoraData)
#include "tst_zavoradata.moc"
