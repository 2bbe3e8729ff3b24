// Measures the spell-code rebuild on a book file with the generated pinyin
// table and one table of random Chinese names.
//
// Usage: bench_spellcodes [rows]   (default 100000)

#include "book/spellcodes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

// Runs one statement and stops the program with qFatal, giving the statement and the engine's
// error, if it fails; each setup step after it can rely on the ones before.
void run(QSqlQuery &query, const QString &sql)
{
    if (!query.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The default is 100000 rows; text that is not a number gives 0.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;

    // The temporary directory, and the book inside it, is removed when dir goes out of scope at
    // the end of main.
    QTemporaryDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(dir.filePath(QStringLiteral("bench.zvr")));
    if (!db.open())
        qFatal("cannot open the book");
    QSqlQuery query(db);
    run(query, QStringLiteral("PRAGMA journal_mode = WAL"));
    run(query, QStringLiteral("CREATE TABLE SPinyin (HZ TEXT, PYM TEXT)"));
    QFile sql(QStringLiteral(ZAVORA_PINYIN_SQL));
    if (!sql.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(sql.fileName()));
    // The driver's handle is the raw sqlite3 pointer, used because sqlite3_exec runs every
    // statement of the script in one call, while QSqlQuery::exec runs a single statement.
    auto *handle = *static_cast<sqlite3 *const *>(db.driver()->handle().constData());
    if (sqlite3_exec(handle, sql.readAll().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("cannot load the pinyin table");

    run(query, QStringLiteral("CREATE TABLE USysTables (Name TEXT, Description TEXT)"));
    run(query, QStringLiteral("INSERT INTO USysTables VALUES ('Linkmans', '联系人')"));
    run(query,
        QStringLiteral("CREATE TABLE Linkmans (LinkmanID TEXT PRIMARY KEY, "
                       "Name TEXT CHECK (length(Name) <= 15), "
                       "Spell TEXT CHECK (length(Spell) <= 10))"));
    QStringList characters;
    // Only HZ values between the two bounds are used for names.
    run(query, QStringLiteral("SELECT HZ FROM SPinyin WHERE HZ >= '一' AND HZ <= '龥'"));
    while (query.next())
        characters << query.value(0).toString();
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO Linkmans (LinkmanID, Name) VALUES (?, ?)"));
    auto *random = QRandomGenerator::global();
    for (int i = 0; i < rows; ++i) {
        QString name;
        // bounded(3) gives 0 to 2, so each name has 2 to 4 characters.
        for (int n = 2 + int(random->bounded(3)); n > 0; --n)
            name += characters[random->bounded(int(characters.size()))];
        // The key is i padded with zeros to 36 digits inside braces: row 7 becomes "{", then 35
        // zeros, then "7}".
        insert.addBindValue(QStringLiteral("{%1}").arg(i, 36, 10, QLatin1Char('0')));
        insert.addBindValue(name);
        insert.exec();
    }
    db.commit();

    SpellCodes codes(db);
    QElapsedTimer timer;
    timer.start();
    // An empty name is spelled first, and timed on its own, so that the loading named in the label
    // below stays out of the rebuild time.
    codes.makeSpell(QString());
    std::printf("load the pinyin table:       %6lld ms\n", timer.restart());
    codes.rebuildSpells();
    std::printf("rebuild %d rows:         %6lld ms\n", rows, timer.restart());
    // A second rebuild over the same unchanged rows.
    codes.rebuildSpells();
    std::printf("rebuild again, no changes:   %6lld ms\n", timer.restart());
    const QString name = QStringLiteral("北京协和医院");
    for (int i = 0; i < 1000000; ++i)
        codes.makeSpell(name);
    std::printf("1,000,000 x makeSpell(6):    %6lld ms\n", timer.restart());
    return 0;
}
