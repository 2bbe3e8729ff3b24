/*
 * Builds a small SQLite book on its own named connection: employees, visits with a writable view
 * over them, hospitals and one linkman, all with fixed keys so tests can name rows directly. Each
 * instance takes a fresh connection name from a counter, so several books can be open at once. A
 * second connection to the same file is opened only when first asked for, and waits for no lock.
 * exec throws DatabaseError on any failure to prepare or run a statement. The destructor closes
 * and removes each connection that was opened.
 */
#include "testbook.h"

#include "book/errors.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// Never reset, so every TestBook in one run gets a connection name no earlier one used.
int nextConnection = 0;

// Employee keys looked up by name; a name not in the table gives an empty string from
// QHash::value.
const QHash<QString, QString> &employeeIds()
{
    // Key order differs from name order, so a sort by key is told from one by name.
    static const QHash<QString, QString> ids{
        {u"张三"_s, u"{40000000-0000-0000-0000-000000000001}"_s},
        {u"李四"_s, u"{20000000-0000-0000-0000-000000000002}"_s},
        {u"王五"_s, u"{50000000-0000-0000-0000-000000000003}"_s},
        {u"赵六"_s, u"{10000000-0000-0000-0000-000000000004}"_s},
        {u"阿明"_s, u"{30000000-0000-0000-0000-000000000005}"_s},
    };
    return ids;
}

} // namespace

// The first instance is named testbook1, the next testbook2, and so on.
TestBook::TestBook()
    : m_connection(u"testbook%1"_s.arg(++nextConnection))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connection);
    db.setDatabaseName(path());
    if (!db.open())
        throw DatabaseError(db.lastError().text());
    // SQLite keeps this setting per connection, so REFERENCES are enforced here but not on
    // otherConnection.
    exec(u"PRAGMA foreign_keys = ON"_s);
    // SQLite takes GUID, DATE, MONEY and YESNO only as type names; the CHECK refuses a Name longer
    // than 10 characters.
    exec(u"CREATE TABLE Employees (EmployeeID GUID PRIMARY KEY, Name TEXT CHECK (length(Name) <= 10), "
         "Spell TEXT, BirthDate DATE, Pay MONEY, Active YESNO)"_s);
    exec(u"CREATE TABLE Visits (VisitID INTEGER PRIMARY KEY, "
         "EmployeeID GUID REFERENCES Employees (EmployeeID), Date DATE, Expense MONEY)"_s);
    exec(u"CREATE VIEW VisitsView AS SELECT v.VisitID, v.EmployeeID, v.Date, v.Expense, e.Name AS EmployeeName "
         "FROM Visits AS v LEFT JOIN Employees AS e ON e.EmployeeID = v.EmployeeID"_s);
    // These three INSTEAD OF triggers make VisitsView writable by passing each insert, update and
    // delete on to Visits; EmployeeName comes from the join and is dropped on write.
    exec(u"CREATE TRIGGER VisitsViewInsert INSTEAD OF INSERT ON VisitsView BEGIN "
         "INSERT INTO Visits (VisitID, EmployeeID, Date, Expense) "
         "VALUES (NEW.VisitID, NEW.EmployeeID, NEW.Date, NEW.Expense); END"_s);
    exec(u"CREATE TRIGGER VisitsViewUpdate INSTEAD OF UPDATE ON VisitsView BEGIN "
         "UPDATE Visits SET EmployeeID = NEW.EmployeeID, Date = NEW.Date, Expense = NEW.Expense "
         "WHERE VisitID = OLD.VisitID; END"_s);
    exec(u"CREATE TRIGGER VisitsViewDelete INSTEAD OF DELETE ON VisitsView BEGIN "
         "DELETE FROM Visits WHERE VisitID = OLD.VisitID; END"_s);
    exec(u"CREATE TABLE Hospitals (HospitalID GUID PRIMARY KEY, Name TEXT)"_s);
    exec(u"CREATE TABLE Linkmans (LinkmanID GUID PRIMARY KEY, "
         "HospitalID GUID REFERENCES Hospitals (HospitalID), Name TEXT)"_s);

    const QString insert = u"INSERT INTO Employees VALUES (?, ?, ?, ?, ?, ?)"_s;
    exec(insert, {employeeId(u"张三"_s), u"张三"_s, u"ZS"_s, u"1980-05-01"_s, 30000000, 1});
    exec(insert, {employeeId(u"李四"_s), u"李四"_s, u"LS"_s, u"1975-01-31"_s, 20000000, 1});
    exec(insert, {employeeId(u"王五"_s), u"王五"_s, u"WW"_s, u"1990-12-24"_s, 10000000, 0});
    exec(insert, {employeeId(u"赵六"_s), u"赵六"_s, u"ZL"_s, u"1985-07-07"_s, 40000000, 0});
    // The fifth employee has a NULL birth date.
    exec(insert, {employeeId(u"阿明"_s), u"阿明"_s, u"AM"_s, QVariant(), 30005000, 1});
    const QString visit = u"INSERT INTO Visits (EmployeeID, Date, Expense) VALUES (?, ?, ?)"_s;
    // VisitID is left out, so SQLite numbers the three visits 1, 2 and 3.
    exec(visit, {employeeId(u"张三"_s), u"2024-01-02"_s, 1000});
    exec(visit, {employeeId(u"张三"_s), u"2024-01-03"_s, 2000});
    exec(visit, {employeeId(u"李四"_s), u"2024-01-04"_s, 3000});
    exec(u"INSERT INTO Hospitals VALUES (?, '协和医院')"_s, {hospitalId(1)});
    exec(u"INSERT INTO Hospitals VALUES (?, '同仁医院')"_s, {hospitalId(2)});
    exec(u"INSERT INTO Linkmans VALUES ('{90000000-0000-0000-0000-000000000001}', ?, '刘医生')"_s, {hospitalId(1)});
}

TestBook::~TestBook()
{
    // m_other stays empty until otherConnection is called, so that entry is skipped;
    // database(name, false) fetches the connection without reopening it.
    for (const QString &name : {m_connection, m_other}) {
        if (name.isEmpty())
            continue;
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

QSqlDatabase TestBook::otherConnection()
{
    if (m_other.isEmpty()) {
        m_other = m_connection + u"other"_s;
        QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_other);
        other.setDatabaseName(path());
        // With a zero busy timeout, a statement on this connection fails at once while the main
        // connection holds a conflicting lock.
        other.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=0"_s);
        if (!other.open())
            throw DatabaseError(other.lastError().text());
    }
    return QSqlDatabase::database(m_other);
}

void TestBook::exec(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query(db());
    if (!query.prepare(sql))
        throw DatabaseError(query.lastError().text());
    // Values bind by position, so their order must match the order of the placeholders.
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    if (!query.exec())
        throw DatabaseError(query.lastError().text());
}

QVariant TestBook::scalar(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query(db());
    query.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    if (!query.exec())
        throw DatabaseError(query.lastError().text());
    // finish releases the statement after one row, so no read stays open on the file to block a
    // write from the other connection.
    const QVariant value = query.next() ? query.value(0) : QVariant();
    query.finish();
    return value;
}

QString TestBook::employeeId(const QString &name)
{
    return employeeIds().value(name);
}

QString TestBook::hospitalId(int n)
{
    // %1 fills only the last digit: hospitalId(1) ends in ...000000000001, and numbers 1 to 9 keep
    // the key its usual length.
    return u"{A0000000-0000-0000-0000-00000000000%1}"_s.arg(n);
}
