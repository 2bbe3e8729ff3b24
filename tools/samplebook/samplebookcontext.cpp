/*
 * Builds the state that the sample writers share. It reads every dictionary table into a list of
 * keys in key order plus a lookup by description, and it hands out creation and modification
 * stamps that fall on working days. readDictionary runs one query per table; intDictionary and
 * guidDictionary only choose how the key column is converted. The constructor then drops expense
 * items of types 1 and 2 and hobbies marked deleted from the key lists, while their descriptions
 * stay findable. Any failed query throws DatabaseError, so a book without one of these tables
 * cannot be started.
 */
#include "samplebookcontext.h"

#include "book/errors.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Rows come in ascending key order, so `keys` is sorted. When two rows share a description, the
// later insert into the QHash replaces the earlier, and the higher key wins the lookup.
template<typename Key>
Dictionary<Key> readDictionary(const QSqlDatabase &db, const char *table, const char *keyColumn,
                               Key (*convert)(const QVariant &))
{
    // Table and column names are the program's own.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT \"%1\", Description FROM \"%2\" ORDER BY \"%1\"")
                        .arg(QLatin1String(keyColumn), QLatin1String(table))))
        throw DatabaseError(query.lastError().text());
    Dictionary<Key> dictionary;
    while (query.next()) {
        const Key key = convert(query.value(0));
        dictionary.keys.push_back(key);
        dictionary.byDescription.insert(query.value(1).toString(), key);
    }
    return dictionary;
}

} // namespace

// `now` is initialised from `calendar`, which works only because `calendar` is declared before
// `now` in the struct.
SampleBookContext::SampleBookContext(const QSqlDatabase &database, sqlite3 *nativeHandle,
                                     std::uint64_t seed, int firstYear, int lastYear)
    : db(database)
    , handle(nativeHandle)
    , random(seed)
    , calendar(firstYear, lastYear)
    , spell(database)
    , now(calendar.day(calendar.workingDays() - 1))
{
    Dictionaries &d = dictionaries;
    d.sex = intDictionary("SSex", "SexID");
    d.areas = intDictionary("SAreas", "AreaID");
    d.positions = intDictionary("SPositions", "PositionID");
    d.educateDegrees = intDictionary("SEducateDegrees", "EducateDegreeID");
    d.hspGrades = intDictionary("SHspGrades", "HspGradeID");
    d.hspFeatures = intDictionary("SHspFeatures", "HospitalFetureID");
    d.usingAppraises = intDictionary("SUsingAppraises", "UseAppraiseID");
    d.potentialAppraises = intDictionary("SPotentialAppraises", "PoteApprID");
    d.hspPositions = intDictionary("SHspPositions", "HspPositionID");
    d.technicalTitles = intDictionary("STechnicalTitles", "TechnicalTitleID");
    d.operationSpecialties = intDictionary("SOperationSpecialties", "OperSpecialtyID");
    d.englishDegrees = intDictionary("SEnglishDegrees", "EnglishDegreeID");
    d.goodVisitTimes = intDictionary("SGoodVisitTimes", "GoodVisitTimeID");
    d.prelectPerforms = intDictionary("SPrelectPerforms", "PrelectPerformID");
    d.hspDepartments = intDictionary("SHspDepartments", "DepartmentID");
    d.likes = intDictionary("SLikes", "LikeID");
    d.vouchers = intDictionary("SVouchers", "VoucherID");
    d.effectEvaluates = intDictionary("SEffectEvaluates", "EffectEvaluateID");
    d.ployTypes = intDictionary("SPloyTypes", "PloyTypeID");
    d.ployRoles = intDictionary("SPloyRoles", "PloyRoleID");
    d.payGrades = intDictionary("SPayGrades", "PayGradeID");
    d.insuranceGrades = intDictionary("SInsuranceGrades", "InsuranceGradeID");
    d.marriages = intDictionary("SMarriages", "MarriageID");
    d.bargains = intDictionary("Bargains", "BargainID");
    d.nativePlaces = guidDictionary("SNativePlaces", "NativePlaceID");
    d.procreates = guidDictionary("SProcreates", "ProcreateID");
    // Daily expenses take the items of the daily groups: visits and promotions
    // (categories 1 and 2) carry their own expenses.
    d.expenses = intDictionary("SExpenses", "ExpenseID");
    {
        // Only `keys` is trimmed, so any() never returns these expense items, but named() can
        // still find them by description.
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(
                QStringLiteral("SELECT ExpenseID FROM SExpenses WHERE ExpenseTypeID IN (1, 2)")))
            throw DatabaseError(query.lastError().text());
        while (query.next()) {
            const qint64 key = query.value(0).toLongLong();
            std::erase_if(d.expenses.keys, [key](RowKey k) { return k.value == key; });
        }
    }
    // Hobbies marked deleted are not offered any more.
    {
        // Same trimming as for expenses: deleted hobbies stay in `byDescription` but leave the
        // list that any() and random picks draw from.
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT LikeID FROM SLikes WHERE Deleted = 1")))
            throw DatabaseError(query.lastError().text());
        while (query.next()) {
            const qint64 key = query.value(0).toLongLong();
            std::erase_if(d.likes.keys, [key](RowKey k) { return k.value == key; });
        }
    }
}

const SampleVocabulary::City &SampleBookContext::city(int index)
{
    // The index is not range-checked; callers pass indexes they took from the same cities() list.
    return SampleVocabulary::cities()[std::size_t(index)];
}

int SampleBookContext::workingSecond()
{
    // 8*3600+1800 = 30600 s is 08:30 and 17*3600+1800 = 63000 s is 17:30.
    return int(random.uniform(8 * 3600 + 1800, 17 * 3600 + 1800));
}

SampleBookContext::Audit SampleBookContext::audit(int office, QDate created)
{
    // Records fall back to the head office's users when `office` is negative or the office has no
    // users yet.
    const std::vector<QByteArray> &users = office < 0 || offices[std::size_t(office)].users.empty()
        ? head.users
        : offices[std::size_t(office)].users;
    // An empty user list falls back to the administrator read from the book.
    const QByteArray creator = users.empty() ? administrator : random.pick(users);
    // People work on working days: stamps fall on them, within the book's years.
    const int createdDay = std::min(calendar.indexOnOrAfter(created), calendar.workingDays() - 1);
    Audit audit;
    audit.creationUser = creator;
    audit.creationTime = SampleCalendar::dateTimeText(calendar.day(createdDay), workingSecond());
    // 40% of records were never changed: the modification stamp copies the creation stamp.
    if (random.percent(40)) {
        audit.modificationUser = creator;
        audit.modificationTime = audit.creationTime;
    } else {
        // The modification day is drawn between the creation day and the last day. When both land
        // on the same day and the drawn second is earlier, the stamp is pinned to the creation
        // time.
        const int changedDay = int(random.uniform(createdDay, calendar.workingDays() - 1));
        audit.modificationUser = users.empty() ? administrator : random.pick(users);
        audit.modificationTime
            = SampleCalendar::dateTimeText(calendar.day(changedDay), workingSecond());
        if (audit.modificationTime < audit.creationTime)
            audit.modificationTime = audit.creationTime;
    }
    return audit;
}

// Integer keys are wrapped in RowKey; GUID keys are kept as their Latin-1 text.
Dictionary<RowKey> SampleBookContext::intDictionary(const char *table, const char *keyColumn) const
{
    return readDictionary<RowKey>(db, table, keyColumn,
                                  [](const QVariant &v) { return RowKey { v.toLongLong() }; });
}

Dictionary<QByteArray> SampleBookContext::guidDictionary(const char *table,
                                                         const char *keyColumn) const
{
    return readDictionary<QByteArray>(db, table, keyColumn,
                                      [](const QVariant &v) { return v.toString().toLatin1(); });
}
