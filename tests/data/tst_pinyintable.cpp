/*
 * Builds an in-memory SQLite table from the pinyin SQL file once in initTestCase, then copies
 * every HZ and PYM pair into m_readings and counts the rows read in m_rows. The later slots check
 * only those copies: one upper-case reading per single character, coverage of every GB2312 hanzi
 * produced through iconv, a few known readings, and SpellCodes working from the same connection.
 * cleanupTestCase has to drop its own handle before it removes the named connection.
 */
#include "book/spellcodes.h"

#include "testmain.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>

#include <iconv.h>
#include <sqlite3.h>

// The generated SQL of the pinyin table, loaded into an empty SPinyin.
class TestPinyinTable : public QObject
{
    Q_OBJECT

    QSqlDatabase m_db;
    QHash<QString, QString> m_readings; // HZ -> PYM
    // Counts rows as read, because the hash folds repeated characters into one key; the two counts
    // differ exactly when the table holds a character twice.
    int m_rows = 0;

    // Every character of GB2312: rows 16 to 87 of the code table, each of 94 cells.
    static QStringList gb2312Hanzi()
    {
        QStringList characters;
        // Each two-byte GB2312 code is converted to UTF-16LE. If the converter cannot be opened,
        // the list comes back empty and the 6763 count below fails.
        iconv_t converter = iconv_open("UTF-16LE", "GB2312");
        if (converter == iconv_t(-1))
            return characters;
        for (int row = 0xB0; row <= 0xF7; ++row) {
            for (int cell = 0xA1; cell <= 0xFE; ++cell) {
                char in[2] = { char(row), char(cell) };
                char16_t out[2] = {};
                char *inPtr = in;
                char *outPtr = reinterpret_cast<char *>(out);
                size_t inLeft = 2, outLeft = sizeof out;
                // Codes without a character fail to convert and are skipped. One UTF-16 unit is
                // enough per code because every GB2312 character lies in the basic plane.
                if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1))
                    characters << QString(QChar(out[0]));
                // Resets the converter after each code, so a failed conversion leaves no state
                // that could spoil the next pair.
                iconv(converter, nullptr, nullptr, nullptr, nullptr);
            }
        }
        iconv_close(converter);
        return characters;
    }

private slots:
    void initTestCase()
    {
        QFile file(QStringLiteral(ZAVORA_PINYIN_SQL));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pinyin"));
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(m_db.open());
        QSqlQuery query(m_db);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE SPinyin (HZ TEXT, PYM TEXT)")));
        // Takes the raw sqlite3 handle out of the QSQLITE driver, because sqlite3_exec runs every
        // statement in the file, whereas QSqlQuery::exec runs only one.
        auto *handle = *static_cast<sqlite3 *const *>(m_db.driver()->handle().constData());
        QCOMPARE(sqlite3_exec(handle, file.readAll().constData(), nullptr, nullptr, nullptr),
                 SQLITE_OK);
        QVERIFY(query.exec(QStringLiteral("SELECT HZ, PYM FROM SPinyin")));
        while (query.next()) {
            ++m_rows;
            m_readings.insert(query.value(0).toString(), query.value(1).toString());
        }
    }

    void oneReadingPerCharacter()
    {
        // Equal sizes mean no character appears twice in the table.
        QCOMPARE(m_readings.size(), m_rows);
        static const QRegularExpression syllable(QStringLiteral("^[A-ZÜÊ]+$"));
        for (auto it = m_readings.cbegin(); it != m_readings.cend(); ++it) {
            QVERIFY2(it.key().size() == 1, qPrintable(it.key()));
            QVERIFY2(syllable.match(it.value()).hasMatch(), qPrintable(it.key() + it.value()));
        }
    }

    void coversGb2312()
    {
        const QStringList characters = gb2312Hanzi();
        // 6763 is the number of hanzi GB2312 defines; a smaller count means some codes failed to
        // convert.
        QCOMPARE(characters.size(), 6763);
        QStringList missing;
        for (const QString &character : characters) {
            if (!m_readings.contains(character))
                missing << character;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QString())));
    }

    void readings_data()
    {
        QTest::addColumn<QString>("hz");
        QTest::addColumn<QString>("pym");
        QTest::newRow("张") << "张"
                            << "ZHANG";
        QTest::newRow("三") << "三"
                            << "SAN";
        QTest::newRow("行, first reading") << "行"
                                           << "XING";
        QTest::newRow("绿 keeps its ü") << "绿"
                                        << "LÜ";
    }

    void readings()
    {
        QFETCH(QString, hz);
        QFETCH(QString, pym);
        QCOMPARE(m_readings.value(hz), pym);
    }

    void spellCodesFromTheTable()
    {
        SpellCodes codes(m_db);
        QCOMPARE(codes.makeSpell(QStringLiteral("张三")), QStringLiteral("ZS"));
        QCOMPARE(codes.makeSpell(QStringLiteral("北京协和医院")), QStringLiteral("BJXHYY"));
    }

    void cleanupTestCase()
    {
        m_db.close();
        // Clears this copy of the connection so that removeDatabase finds it no longer in use.
        m_db = {};
        QSqlDatabase::removeDatabase(QStringLiteral("pinyin"));
    }
};

ZAVORA_TEST_MAIN(TestPinyinTable)
#include "tst_pinyintable.moc"
