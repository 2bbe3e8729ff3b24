// Every row source of the data module opens on the model book and on a sample
// book: each data field finds its column and each lookup field its list, and
// on the sample book every lookup shows a name where its key is set. Details
// follow their master and new detail rows take the master's key.

#include "book/guid.h"
#include "book/money.h"
#include "book/passwordhash.h"
#include "book/sqlexec.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "rowsource/fieldvalue.h"
#include "samplebookgenerator.h"
#include "tempprogramfolder.h"
#include "testmain.h"

#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Login answers that connect gives the guarder: the shipped administrator and the head office
// department.
const QString admin = u"{7A3F0B2E-6D4C-4E98-B5A1-0C2F3E4D5B6C}"_s;
const QString headOffice = u"{56876C91-041F-11D4-8DC9-FB823E97A00A}"_s;

// The parameters of the detail and property row sources, each given the key of
// a row that has details where the book has any.
const QList<std::pair<QString, QString>> parameterKeys{
    {u"HospitalID"_s, u"SELECT HospitalID FROM HspSpecialDepartments UNION ALL SELECT HospitalID FROM Hospitals"_s},
    {u"LinkmanID"_s, u"SELECT LinkmanID FROM LinkmanLikes UNION ALL SELECT LinkmanID FROM Linkmans"_s},
    {u"EmployeeID"_s, u"SELECT EmployeeID FROM EmployeeTrains UNION ALL SELECT EmployeeID FROM Employees"_s},
    {u"PloyID"_s, u"SELECT PloyID FROM PloyEmployees UNION ALL SELECT PloyID FROM Ploies"_s},
    {u"DeptID"_s, u"SELECT DepartmentID FROM Departments WHERE Type = 'D'"_s},
    {u"OfficeID"_s, u"SELECT OfficeID FROM Offices"_s},
};

} // namespace

// Each test builds a temporary folder, a guarder and a data module connected to a book, and tears
// them down in reverse order in cleanup.
class TestDataModuleSources : public QObject
{
    Q_OBJECT

private:
    std::optional<TempProgramFolder> m_folder;
    // Held in std::optional so that each test can create and destroy it. m_data is built on
    // *m_guarder, so the guarder must outlive it.
    std::optional<TZavoraGuarder> m_guarder;
    std::optional<TZavoraData> m_data;

    // Creates a copy of the model book. With sample set, it copies that into a "sample" book and
    // fills it from a fixed seed, so every run sees the same rows. It then connects the data
    // module to the chosen book.
    void connect(bool sample)
    {
        QString path = m_folder->makeBook(u"book"_s);
        if (sample) {
            SampleBookOptions options;
            options.visits = 300;
            options.seed = 7;
            options.modelBook = path;
            path = m_folder->bookPath(u"sample"_s);
            // The sample book starts as a byte copy of the model book, and the generator fills it
            // in place.
            QFile::copy(options.modelBook, path);
            SampleBookGenerator(options).fill(path);
        }
        m_guarder.emplace();
        // The login window ignores the Guid it is given and always chooses the head office and the
        // administrator, so ConnectBook needs no user input.
        m_guarder->setLoginWindow([](const Guid &) {
            return std::optional(TZavoraGuarder::LoginChoice{*Guid::fromString(headOffice), *Guid::fromString(admin),
                                                             u"管理员"_s, QString()});
        });
        m_data.emplace(*m_guarder);
        m_data->ConnectBook(path);
    }

private slots:
    void init() { m_folder.emplace(); }
    void cleanup()
    {
        // The data module goes before the guarder it was built on, and the folder with its books
        // goes last.
        m_data.reset();
        m_guarder.reset();
        m_folder.reset();
    }

    void everyRowSourceOpens_data()
    {
        QTest::addColumn<bool>("sample");
        QTest::newRow("model book") << false;
        QTest::newRow("sample book") << true;
    }
    void everyRowSourceOpens()
    {
        QFETCH(bool, sample);
        connect(sample);
        // Each parameter is set on every row source, whether or not the source uses it. The query
        // lists detail-table keys before master-table keys, so the first value is a row with
        // details whenever the book has any.
        for (const auto &[name, sql] : parameterKeys) {
            const QVariant key = selectValue(m_data->connection(), sql);
            for (RowSource *source : m_data->rowSources())
                source->setParameter(name, key);
        }
        int opened = 0;
        for (RowSource *source : m_data->rowSources()) {
            // Scratch sources with neither a table nor SQL are skipped, but rmdSProcreates is
            // opened anyway.
            if (source->tableName().isEmpty() && source->sql().isEmpty() && source->name() != u"rmdSProcreates"_s)
                continue; // scratch row sources get their statement from their user
            source->open();
            QVERIFY2(source->isOpen(), qPrintable(source->name()));
            ++opened;
            for (const auto &field : source->fields()) {
                const QString where = source->name() + u'.' + field->name();
                if (field->kind() == FieldKind::Data) {
                    // A data field must have found its column in the result and a known type.
                    QVERIFY2(field->column() >= 0 && field->type() != FieldType::Unknown, qPrintable(where));
                    continue;
                }
                if (field->kind() != FieldKind::Lookup)
                    continue;
                RowSource *list = field->lookupSource();
                // Opening a source must also have opened each lookup field's list, and the list
                // must contain the lookup's result field.
                QVERIFY2(list && list->isOpen(), qPrintable(where));
                QVERIFY2(list->findField(field->lookupResultField()), qPrintable(where));
                if (!sample)
                    continue;
                // Wherever the key is set, the lookup shows something.
                const QList<Field *> keys = source->fields().fieldsByNames(field->keyFields());
                for (int row = 0; row < source->recordCount(); ++row) {
                    bool keySet = true;
                    for (const Field *key : keys)
                        keySet = keySet && source->valueAt(row, *key).isValid();
                    if (keySet)
                        QVERIFY2(source->valueAt(row, *field).isValid(),
                                 qPrintable(where + u" row "_s + QString::number(row)));
                }
            }
        }
        // Guards against a loop that skips almost everything, for example if the row sources lost
        // their tables or SQL.
        QVERIFY(opened > 60);
        if (sample) {
            // On the sample book these lists must have rows, so the lookup checks above ran over
            // real data.
            for (RowSource *list : {&m_data->adsVisits, &m_data->adsLinkmans, &m_data->adsPloyEmployees,
                                    &m_data->adsEmployeeTrains, &m_data->adsLinkmanLikes})
                QVERIFY2(!list->isEmpty(), qPrintable(list->name()));
        }
    }

    // Details hold the rows of their master's key, and a new detail row gets
    // that key in the key column and nothing in the other.
    void detailsTakeTheirMastersKey_data()
    {
        // master and detail are row-source names, key is the field linking them, other is a second
        // detail key left empty on a new row, and shown is the lookup field displaying it.
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("shown");
        QTest::newRow("linkman likes") << u"adsLinkmans"_s << u"LinkmanID"_s << u"adsLinkmanLikes"_s << u"LikeID"_s
                                       << u"Like"_s;
        QTest::newRow("promotion participants") << u"adsPloies"_s << u"PloyID"_s << u"adsPloyEmployees"_s
                                                << u"EmployeeID"_s << u"Employee"_s;
        QTest::newRow("employee trainings") << u"adsEmpProperties"_s << u"EmployeeID"_s << u"adsEmployeeTrains"_s
                                            << u"TrainID"_s << u"Train"_s;
    }
    // Takes the first key found in the detail table, so the master row is sure to have details,
    // and checks the details against that master.
    void detailsTakeTheirMastersKey()
    {
        QFETCH(QString, master);
        QFETCH(QString, key);
        QFETCH(QString, detail);
        QFETCH(QString, other);
        QFETCH(QString, shown);
        connect(true);
        RowSource &masters = *m_data->rowSource(master);
        RowSource &details = *m_data->rowSource(detail);
        // A master row that has details.
        const QString detailTable = details.updateTable();
        const QVariant withDetails = selectValue(m_data->connection(), u"SELECT %1 FROM %2"_s.arg(key, detailTable));
        QVERIFY(withDetails.isValid());
        // The parameter is set before opening so that the master's rows include the one with
        // details.
        masters.setParameter(key, withDetails);
        details.open();
        masters.open();
        // Details open before their master; locating the master row must bring the details to that
        // row's key.
        QVERIFY(masters.locate(key, withDetails));
        QVERIFY(!details.isEmpty());
        // The details must hold every row of the detail table with that key, and no more.
        QCOMPARE(details.recordCount(),
                 selectValue(m_data->connection(), u"SELECT COUNT(*) FROM %1 WHERE %2 = ?"_s.arg(detailTable, key),
                             {withDetails})
                     .toInt());
        for (int row = 0; row < details.recordCount(); ++row) {
            QCOMPARE(details.valueAt(row, details.field(key)), masters.value(key));
            QVERIFY(!details.displayTextAt(row, details.field(shown)).isEmpty());
        }
        // A new detail row takes the master's key at once; cancel discards it, so nothing is
        // written to the book.
        details.append();
        QCOMPARE(details.value(key), masters.value(key));
        QVERIFY(!details.value(other).isValid());
        details.cancel();
    }

    // The fields and the formats they are shown in; what a field shows reads
    // back as the value it shows.
    void fieldsShowTheirFormats_data()
    {
        // Each row gives a source and field, a value, and the text that field must show for it.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        // Money holds four decimal places in its scaled integer: 12345700 is 1234.5700, shown as
        // "1,234.57".
        const auto money = [](qint64 scaled) { return QVariant::fromValue(Money::fromScaled(scaled)); };
        const QVariant midnight = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
        QTest::newRow("visit expense") << u"adsVisits"_s << u"Expense"_s << money(12345700) << u"1,234.57"_s;
        QTest::newRow("promotion expense") << u"adsPloies"_s << u"ExpenseSum"_s << money(-12345000) << u"-1,234.50"_s;
        QTest::newRow("promotion own expense") << u"adsPloies"_s << u"Expense"_s << money(10000000) << u"1,000.00"_s;
        // This field shows all four decimals: 333334 becomes "33.3334" rather than a two-place
        // figure.
        QTest::newRow("participant share") << u"adsPloyEmployees"_s << u"Expense"_s << money(333334)
                                           << u"33.3334"_s;
        QTest::newRow("daily expense") << u"adsDailyExpenses"_s << u"Expense"_s << money(25000) << u"2.50"_s;
        // 1202400000000 / 10000 = 120240000, shown grouped as "120,240,000.00".
        QTest::newRow("product sale amount") << u"adstProductSales"_s << u"Sum"_s << money(1202400000000)
                                             << u"120,240,000.00"_s;
        QTest::newRow("business sale amount") << u"adsBusinessSales"_s << u"Sum"_s << money(10002500) << u"1,000.25"_s;
        QTest::newRow("hospital purchases") << u"adsHospitals"_s << u"StockMoney"_s << money(17200000000)
                                            << u"1,720,000.00"_s;
        QTest::newRow("outpatient limit") << u"adsHospitals"_s << u"OutLimit"_s << money(500000) << u"50.00"_s;
        QTest::newRow("inpatient limit") << u"adsHospitals"_s << u"InLimit"_s << money(5000000) << u"500.00"_s;
        QTest::newRow("product price") << u"adsProducts"_s << u"Price"_s << money(129900) << u"12.99"_s;
        QTest::newRow("employee pay") << u"adsEmployees"_s << u"Pay"_s << money(35000000) << u"3,500.00"_s;
        QTest::newRow("posting pay") << u"adsEmployeeChanges"_s << u"Pay"_s << money(35000000) << u"3,500.00"_s;
        QTest::newRow("visit date") << u"adsVisits"_s << u"Date"_s << QVariant(QDate(2024, 3, 5)) << u"2024-03-05"_s;
        // A midnight date-time in these fields shows as a date alone.
        QTest::newRow("product sale date") << u"adstProductSales"_s << u"Date"_s << midnight << u"2024-03-05"_s;
        QTest::newRow("business sale date") << u"adsBusinessSales"_s << u"Date"_s << midnight << u"2024-03-05"_s;
        QTest::newRow("posting date") << u"adsEmployeeChanges"_s << u"Date"_s << midnight << u"2024-03-05"_s;
        QTest::newRow("training start") << u"adsTrains"_s << u"StartDate"_s << midnight << u"2024-03-05"_s;
        QTest::newRow("employee's training end") << u"adsEmployeeTrains"_s << u"EndDate"_s << midnight
                                                 << u"2024-03-05"_s;
        QTest::newRow("insurance date") << u"adsEmployees"_s << u"InsuranceDate"_s << midnight << u"2024-03-05"_s;
        // A field whose name ends in _DateTime keeps its time of day.
        QTest::newRow("a time kept") << u"adsHospitals"_s << u"Creation_DateTime"_s
                                     << QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 30, 5)))
                                     << u"2024-03-05 08:30:05"_s;
    }
    // Round trip: the value must display as the given text, and that text must parse back through
    // fromInput into the same value.
    void fieldsShowTheirFormats()
    {
        QFETCH(QString, source);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        connect(false);
        RowSource &rows = *m_data->rowSource(source);
        // With every parameter null, the source opens without needing any row of the model book.
        for (const auto &[name, sql] : parameterKeys)
            rows.setParameter(name, QVariant());
        rows.open();
        const Field &f = rows.field(field);
        QCOMPARE(f.displayText(value), shown);
        QCOMPARE(FieldValue::fromInput(f.type(), shown, f.name()), value);
    }

    // Every amount of every list is shown as money (grouped, or with its four
    // decimals), and every date-time holding whole days as a date.
    void everyAmountIsMoney()
    {
        connect(false);
        for (RowSource *source : m_data->rowSources()) {
            // Unlike everyRowSourceOpens, every source without a table or SQL is skipped here,
            // rmdSProcreates included.
            if (source->tableName().isEmpty() && source->sql().isEmpty())
                continue;
            for (const auto &[name, sql] : parameterKeys)
                source->setParameter(name, QVariant());
            source->open();
            for (const auto &field : source->fields()) {
                const QString where = source->name() + u'.' + field->name();
                // Money fields must show either grouped with two decimals (Currency) or with all
                // four (Exact).
                if (field->type() == FieldType::Money)
                    QVERIFY2(field->displayFormat() == DisplayFormat::Currency
                                 || field->displayFormat() == DisplayFormat::Exact,
                             qPrintable(where));
                // Any date-time not named *_DateTime must display as a day only.
                if (field->type() == FieldType::DateTime && !field->name().endsWith(u"_DateTime"_s))
                    QVERIFY2(field->displayFormat() == DisplayFormat::Day, qPrintable(where));
            }
        }
    }
};

ZAVORA_TEST_MAIN(TestDataModuleSources)
#include "tst_datamodulesources.moc"
