// The typed store beneath every row source: integer and GUID columns are held
// by dictionary while their values repeat and turn to a value per row when
// they do not; whichever way a column is held, and across the changes between
// the ways, every cell must read back as written and hash and compare by its
// value alone, also against a column of another store held the other way.

#include "book/guid.h"
#include "book/money.h"
#include "rowsource/cellindex.h"
#include "rowsource/columnstore.h"
#include "rowsource/fieldvalue.h"
#include "testmain.h"

#include <QDateTime>
#include <QTest>

#include <numeric>

namespace {

// Cell `row` of a column of `distinct` values: every seventh cell null, the
// values in a scrambled order so that codes and values differ in order.
QVariant cell(FieldType type, int distinct, int row)
{
    if (row % 7 == 3)
        return {};
    const int k = int(qint64(row) * 7919 % distinct);
    const QDate day = QDate(2020, 1, 1).addDays(k);
    switch (type) {
    case FieldType::Integer:
        return k - distinct / 2;
    case FieldType::Money:
        return QVariant::fromValue(Money::fromScaled(qint64(k) * 100));
    case FieldType::Date:
        return day;
    case FieldType::DateTime:
        return QDateTime(QDate(2020, 1, 1).addDays(k / 1000),
                         QTime::fromMSecsSinceStartOfDay(k % 1000 * 1000));
    case FieldType::Boolean:
        return k % 2 == 1;
    case FieldType::Guid:
        return QVariant::fromValue(Guid(QUuid(uint(k) * 2654435761U, ushort(k), 0x4000, 0x80, 0,
                                              0, 0, 0, 0, 0, uchar(k))));
    default:
        return {};
    }
}

int sign(int n)
{
    return (n > 0) - (n < 0);
}

// The order of two non-null cells as the store must give it.
int expectedOrder(FieldType type, const QVariant &a, const QVariant &b)
{
    if (type == FieldType::Guid) // the order of the text form
        return a.value<Guid>().toString().compare(b.value<Guid>().toString());
    if (type == FieldType::Money)
        return a.value<Money>().scaled() < b.value<Money>().scaled()
            ? -1
            : (b.value<Money>().scaled() < a.value<Money>().scaled() ? 1 : 0);
    const auto order = QVariant::compare(a, b);
    return order == QPartialOrdering::Less ? -1 : (order == QPartialOrdering::Greater ? 1 : 0);
}


} // namespace

class TestColumnStore : public QObject
{
    Q_OBJECT

private slots:
    void cellsReadBackHowEverHeld_data()
    {
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<int>("distinct");
        QTest::addColumn<int>("rows");
        QTest::newRow("integer, few") << FieldType::Integer << 5 << 1000;
        QTest::newRow("integer, past a byte of codes") << FieldType::Integer << 300 << 5000;
        QTest::newRow("integer, past two bytes") << FieldType::Integer << 70'000 << 200'000;
        QTest::newRow("integer, each once") << FieldType::Integer << 300'000 << 300'000;
        QTest::newRow("guid, few") << FieldType::Guid << 40 << 1000;
        QTest::newRow("guid, past two bytes") << FieldType::Guid << 70'000 << 200'000;
        QTest::newRow("guid, each once") << FieldType::Guid << 300'000 << 300'000;
        QTest::newRow("money") << FieldType::Money << 2000 << 10'000;
        QTest::newRow("date") << FieldType::Date << 1500 << 10'000;
        QTest::newRow("date-time, each once") << FieldType::DateTime << 300'000 << 300'000;
        QTest::newRow("yes/no") << FieldType::Boolean << 2 << 1000;
    }
    void cellsReadBackHowEverHeld()
    {
        QFETCH(FieldType, type);
        QFETCH(int, distinct);
        QFETCH(int, rows);
        ColumnStore store;
        store.addColumn(FieldType::Text); // a neighbour that must stay as it is
        const int column = store.addColumn(type);
        for (int row = 0; row < rows; ++row) {
            QCOMPARE(store.appendRow(), row);
            store.setValue(column, row, cell(type, distinct, row));
        }
        store.setValue(0, rows - 1, QStringLiteral("last"));
        for (int row = 0; row < rows; ++row) {
            const QVariant expected = cell(type, distinct, row);
            QCOMPARE(store.isNull(column, row), !expected.isValid());
            QCOMPARE(store.value(column, row), expected);
            QCOMPARE(store.isNull(0, row), row != rows - 1);
        }
        for (int row = 0; row + 1 < rows; ++row) {
            const QVariant a = cell(type, distinct, row);
            const QVariant b = cell(type, distinct, row + 1);
            const int order = !a.isValid() || !b.isValid() ? int(a.isValid()) - int(b.isValid())
                                                           : sign(expectedOrder(type, a, b));
            QVERIFY2(sign(store.compare(column, row, row + 1)) == order,
                     qPrintable(QStringLiteral("row %1: %2, %3")
                                    .arg(row)
                                    .arg(FieldValue::displayText(type, a), FieldValue::displayText(type, b))));
        }

        // A store of a few rows (as a lookup's probe is) finds its cells in
        // the big one through an index hashing each side's stored cells.
        ColumnStore probes;
        const int probeColumn = probes.addColumn(type);
        CellIndex index;
        std::vector<int> all(static_cast<std::size_t>(rows));
        std::iota(all.begin(), all.end(), 0);
        index.build(store, column, all);
        for (int row = 0; row < rows; row += 997) {
            const int probe = probes.appendRow();
            probes.setValue(probeColumn, probe, cell(type, distinct, row));
            const int found = index.find(probes, probeColumn, probe);
            if (!cell(type, distinct, row).isValid()) {
                QCOMPARE(found, -1);
                continue;
            }
            QVERIFY(found >= 0);
            QCOMPARE(store.value(column, found), cell(type, distinct, row));
            QCOMPARE(store.hashAt(column, found), probes.hashAt(probeColumn, probe));
            QCOMPARE(probes.compareAcross(probeColumn, probe, store, column, found), 0);
        }

        // Edits: a value never seen, null, and back to the row as it was.
        const std::vector<QVariant> before = store.snapshot(1);
        const QVariant fresh = cell(type, distinct + 7, distinct + 1);
        store.setValue(column, 1, fresh);
        QCOMPARE(store.value(column, 1), fresh);
        store.setValue(column, 2, QVariant());
        QVERIFY(store.isNull(column, 2));
        store.restore(1, before);
        QCOMPARE(store.value(column, 1), cell(type, distinct, 1));
        QCOMPARE(store.value(column, 0), cell(type, distinct, 0));
    }
};

ZAVORA_TEST_MAIN(TestColumnStore)
#include "tst_columnstore.moc"
