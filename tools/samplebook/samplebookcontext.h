#pragma once

#include "samplecalendar.h"
#include "samplerandom.h"
#include "samplevocabulary.h"
#include "book/spellcodes.h"
#include "bulkinsert.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>

#include <algorithm>
#include <vector>

struct sqlite3;

// The entries of one dictionary of the book, as the book holds them: sample
// rows only ever point at keys read from it.
template<typename Key> struct Dictionary
{
    std::vector<Key> keys;
    QHash<QString, Key> byDescription;

    Key any(SampleRandom &random) const { return keys.empty() ? Key() : random.pick(keys); }
    // The entry of that wording, or any entry when the book has none of it.
    Key named(const QString &description, SampleRandom &random) const
    {
        const auto found = byDescription.constFind(description);
        return found != byDescription.cend() ? *found : any(random);
    }
};

// What the parts of a sample book share while it is being written: the
// connection, the random source, the calendar and the rows made so far that
// later rows point at. Indexes into the vectors stand for the rows.
struct SampleBookContext
{
    struct Unit
    {
        QByteArray id;
        QString name;
    };
    struct Office
    {
        QByteArray id;
        QString name;
        int city = 0; // index into SampleVocabulary::cities()
        std::vector<int> cities;
        RowKey area;
        std::vector<Unit> units; // its departments (for the head office, its staff departments)
        std::vector<int> staff; // employees, managers first
        std::vector<int> reps;
        std::vector<int> hospitals;
        std::vector<int> corps;
        std::vector<QByteArray> users;
    };
    struct Employee
    {
        QByteArray id;
        QString name;
        int office = -1; // -1: head office
        QByteArray unit;
        QDate joined;
        bool rep = false;
        std::vector<int> hospitals; // a representative's territory
        std::vector<int> hospitalWeights; // running sums for weighted picks
    };
    struct Hospital
    {
        QByteArray id;
        QString name;
        int office = 0;
        int city = 0;
        int tier = 0; // 0 provincial and first hospitals, 1 city, 2 community
        QByteArray unit;
        std::vector<RowKey> departments; // SHspDepartments keys it has
        std::vector<int> products; // indexes into products
        std::vector<int> linkmans;
    };
    struct Linkman
    {
        QByteArray id;
        RowKey hspDepartment;
    };
    struct Product
    {
        RowKey id;
        QString name;
        qint64 price = 0; // ten-thousandths of a yuan
    };
    struct Corp
    {
        QByteArray id;
        int office = 0;
    };

    // Every dictionary the sample rows point into.
    struct Dictionaries
    {
        Dictionary<RowKey> sex, areas, positions, educateDegrees, hspGrades, hspFeatures,
            usingAppraises, potentialAppraises, hspPositions, technicalTitles, operationSpecialties,
            englishDegrees, goodVisitTimes, prelectPerforms, hspDepartments, likes, vouchers,
            effectEvaluates, ployTypes, ployRoles, expenses, payGrades, insuranceGrades, marriages,
            bargains;
        Dictionary<QByteArray> nativePlaces, procreates;
    };

    SampleBookContext(const QSqlDatabase &database, sqlite3 *handle, std::uint64_t seed,
                      int firstYear, int lastYear);

    // Money in the book's scale (ten-thousandths) from whole fen (cents).
    static qint64 fen(qint64 fen) { return fen * 100; }
    // The four audit values of a record of `office` (-1: head office) made on `created`.
    struct Audit
    {
        QByteArray creationUser, creationTime, modificationUser, modificationTime;
    };
    Audit audit(int office, QDate created);
    // A time of the working day in seconds, 08:30 to 17:30.
    int workingSecond();
    static const SampleVocabulary::City &city(int index);
    // The entries of a dictionary table of the book, keyed by `keyColumn`.
    Dictionary<RowKey> intDictionary(const char *table, const char *keyColumn) const;
    Dictionary<QByteArray> guidDictionary(const char *table, const char *keyColumn) const;

    QSqlDatabase db;
    sqlite3 *handle;
    SampleRandom random;
    SampleCalendar calendar;
    SpellCodes spell;
    QDate now; // the fixed "now" of the book: the last working day
    QByteArray administrator;
    Dictionaries dictionaries;

    Office head;
    std::vector<Office> offices;
    std::vector<Employee> employees;
    std::vector<Hospital> hospitals;
    std::vector<Linkman> linkmans;
    std::vector<Product> products;
    std::vector<Corp> corps;
};
