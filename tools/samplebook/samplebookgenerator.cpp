/*
 * Fills a newly created book file with sample data in one transaction. fill opens the connection,
 * turns off journaling, syncing and foreign keys, and builds the shared SampleBookContext. It then
 * runs writeOrganisation and SampleActivityWriter, commits, checks foreign keys and switches the
 * file to WAL with ANALYZE. MasterDataWriter must run organisation, products, corps and hospitals
 * in that order: products are sized from the representatives, and hospitals need the offices'
 * units, reps and products. Each step writes its rows through BulkInsert and records their indexes
 * in the context's vectors, so later rows can point back at them. Any exception closes the
 * connection and is rethrown.
 */
#include "samplebookgenerator.h"

#include "book/bookconnection.h"
#include "book/errors.h"
#include "book/passwordhash.h"
#include "sampleactivitywriter.h"
#include "samplebookcontext.h"
#include "samplevocabulary.h"
#include "bulkinsert.h"

#include <QElapsedTimer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cmath>
#include <numeric>

using namespace Qt::StringLiterals;
using SampleVocabulary::City;

namespace {

// The same name is given to open and close, so the connection can be removed again after use or on
// failure.
const QString connectionName = u"zavora-samplebook"_s;

// Returns an empty string when the query gives no row; throws DatabaseError when the query fails.
QString scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw DatabaseError(query.lastError().text());
    return query.next() ? query.value(0).toString() : QString();
}

// The pay range of a position, in yuan a month.
std::pair<int, int> payRange(const QString &position)
{
    static const QHash<QString, std::pair<int, int>> ranges = {
        { u"总经理"_s, { 30000, 50000 } },   { u"副总经理"_s, { 20000, 30000 } },
        { u"大区经理"_s, { 15000, 22000 } }, { u"办事处经理"_s, { 10000, 16000 } },
        { u"产品经理"_s, { 9000, 14000 } },  { u"学术推广专员"_s, { 6000, 9000 } },
        { u"医药代表"_s, { 5000, 8000 } },   { u"商务专员"_s, { 4500, 6500 } },
        { u"财务"_s, { 5000, 8000 } },       { u"行政文员"_s, { 3500, 5000 } },
    };
    // Positions missing from the table get the 5000–8000 range.
    return ranges.value(position, { 5000, 8000 });
}

// Writes the organisation, the staff and the customers.
class MasterDataWriter
{
public:
    // Only references are kept: the book, its random source and the options must outlive the
    // writer.
    MasterDataWriter(SampleBookContext &book, const SampleBookOptions &options)
        : b(book)
        , d(book.dictionaries)
        , r(book.random)
        , m_options(options)
    {
    }

    void organisation();
    void products();
    void corps();
    void hospitals();

private:
    int addEmployee(int office, const QByteArray &unit, const QString &position, QDate joined,
                    bool rep, bool user);
    void addPostings(const QByteArray &employee, const QByteArray &unit, RowKey position,
                     qint64 pay, QDate joined, QByteArray &firstChange);
    void addUnit(SampleBookContext::Office &office, const QString &name);
    QString uniqueName(bool male, QSet<QString> &taken);
    RowKey payGradeOf(qint64 payYuan) const;
    void addHospital(int office, int city, int tier, const QString &name);
    void addLinkman(int hospital);
    std::vector<std::pair<int, QString>> hospitalNames(const SampleBookContext::Office &office,
                                                       int tier);

    SampleBookContext &b;
    const SampleBookContext::Dictionaries &d;
    SampleRandom &r;
    const SampleBookOptions &m_options;
    // Holds the names of users already in the book plus those created here, so new login names
    // never clash.
    QSet<QString> m_userNames;
    // Hashed once in organisation(); every user created afterwards shares this hash.
    QByteArray m_passwordHash;
    // Counts up with each employee. It is read again after its increment for the contract number,
    // so employee ZV00001 gets contract HT<year>-0002.
    int m_nextCode = 1;
};

// The grade is pay / 5000, capped at 7 and then at the last key. 12000 yuan gives 2, the third
// key; 50000 yuan gives 10, capped to 7. With no grades in the book it returns an empty RowKey.
RowKey MasterDataWriter::payGradeOf(qint64 payYuan) const
{
    if (d.payGrades.keys.empty())
        return {};
    const std::size_t grade = std::size_t(std::min<qint64>(payYuan / 5000, 7));
    return d.payGrades.keys[std::min(grade, d.payGrades.keys.size() - 1)];
}

// Draws names until one is not in `taken` and records it there, so later calls also avoid it.
QString MasterDataWriter::uniqueName(bool male, QSet<QString> &taken)
{
    for (;;) {
        const QString name = SampleVocabulary::personName(r, male);
        if (!taken.contains(name)) {
            taken.insert(name);
            return name;
        }
    }
}

// Units are appended in creation order. organisation() relies on the head office's first four
// units being finance, marketing, personnel and medical.
void MasterDataWriter::addUnit(SampleBookContext::Office &office, const QString &name)
{
    BulkInsert insert(b.handle,
                           "INSERT INTO Departments (DepartmentID, Name, Type, OfficeID, "
                           "Spell) VALUES (?, ?, 'D', ?, ?)");
    const QByteArray id = r.guid();
    insert.insert(id, name, office.id, b.spell.makeSpell(name, u"Departments"_s));
    office.units.push_back({ id, name });
}

void MasterDataWriter::organisation()
{
    // The head office is the first department of type 'O' without a parent office, by rowid;
    // without one nothing can be built.
    b.head.id = scalar(b.db,
                       u"SELECT DepartmentID FROM Departments WHERE Type = 'O' AND OfficeID "
                       u"IS NULL ORDER BY rowid LIMIT 1"_s)
                    .toLatin1();
    if (b.head.id.isEmpty())
        throw ZavoraError(u"The model book has no head office."_s);
    // The first user by rowid becomes the administrator, the fallback author of every audit stamp.
    b.administrator
        = scalar(b.db, u"SELECT UserID FROM ScrUsers ORDER BY rowid LIMIT 1"_s).toLatin1();
    b.head.name = scalar(b.db,
                         u"SELECT Name FROM Departments WHERE DepartmentID = '%1'"_s.arg(
                             QString::fromLatin1(b.head.id)));
    {
        // Existing login names are loaded so that uniqueName never reuses them for new users.
        QSqlQuery names(b.db);
        names.exec(u"SELECT UserName FROM ScrUsers"_s);
        while (names.next())
            m_userNames.insert(names.value(0).toString());
    }
    // Putting the administrator in the head office's users lets head-office records be stamped by
    // it too.
    b.head.users.push_back(b.administrator);
    m_passwordHash = PasswordHash::make(m_options.password).toLatin1();

    const std::vector<City> &cities = SampleVocabulary::cities();
    // A city name not in the vocabulary maps to index 0.
    auto cityIndex = [&](const QString &name) {
        for (std::size_t i = 0; i < cities.size(); ++i)
            if (cities[i].name == name)
                return int(i);
        return 0;
    };
    static const char16_t *headCities[]
        = { u"北京", u"上海", u"广州", u"杭州", u"南京", u"成都", u"武汉" };
    b.head.city = cityIndex(QString::fromUtf16(r.pick(std::span(headCities))));
    // The area is the dictionary entry named after the province, or any area if the book has none
    // of that name.
    b.head.area = d.areas.named(b.city(b.head.city).province, r);
    BulkInsert updateHead(b.handle,
                               "UPDATE Offices SET AreaID = ?, CityID = ? WHERE OfficeID = ?");
    // The city's area code is stored as an integer CityID.
    updateHead.insert(b.head.area, int(b.city(b.head.city).areaCode.toInt()), b.head.id);

    // The company record the book options show, at the head office's city.
    const City &headCity = b.city(b.head.city);
    BulkInsert insertCompany(b.handle,
                                  "INSERT INTO Corporations (CorporationID, Name, AreaID, Address, "
                                  "Telphone, Postalcode, Fax) VALUES (?, ?, ?, ?, ?, ?, ?)");
    insertCompany.insert(r.guid(), headCity.name + u"华康医药有限公司"_s, b.head.area,
                         SampleVocabulary::streetAddress(r, headCity),
                         SampleVocabulary::landline(r, headCity),
                         headCity.postcode, SampleVocabulary::landline(r, headCity));

    // Representatives: about two and a half visits a working day each.
    const int workingDays = b.calendar.workingDays();
    // Sizes the sales force to about 2.5 visits per rep per working day, with at least 3 reps. For
    // example, 100000 visits over 250 working days gives ceil(100000 / 625) = 160 reps.
    const qint64 reps = std::max<qint64>(
        3, qint64(std::ceil(double(m_options.visits) / (double(workingDays) * 2.5))));
    // Provinces are collected without repeats in city order, then shuffled so offices land in
    // random provinces.
    std::vector<QString> provinces;
    for (const City &city : cities)
        if (std::find(provinces.begin(), provinces.end(), city.province) == provinces.end())
            provinces.push_back(city.province);
    r.shuffle(provinces);
    // About one office per ten reps, at least 2 and never more than there are provinces, since
    // each office takes its own province. 160 reps give (160+9)/10 = 16 offices.
    const int officeCount = int(std::clamp<qint64>((reps + 9) / 10, 2, qint64(provinces.size())));

    for (const QString &unit : { u"财务部"_s, u"市场部"_s, u"人力资源部"_s, u"医学部"_s })
        addUnit(b.head, unit);

    BulkInsert insertOffice(
        b.handle,
        "INSERT INTO Departments (DepartmentID, Name, Type, OfficeID, Spell) "
        "VALUES (?, ?, 'O', ?, ?)");
    BulkInsert insertOfficeData(
        b.handle,
        "INSERT INTO Offices (OfficeID, Name, AreaID, CityID, Remark) VALUES (?, ?, ?, ?, ?)");
    // Office `o` takes the o-th shuffled province, all of that province's cities, and the first of
    // them as its seat.
    for (int o = 0; o < officeCount; ++o) {
        SampleBookContext::Office office;
        for (std::size_t c = 0; c < cities.size(); ++c)
            if (cities[c].province == provinces[std::size_t(o)])
                office.cities.push_back(int(c));
        office.city = office.cities.front();
        const City &city = b.city(office.city);
        office.id = r.guid();
        office.name = city.name + u"办事处"_s;
        office.area = d.areas.named(city.province, r);
        insertOffice.insert(office.id, office.name, b.head.id,
                            b.spell.makeSpell(office.name, u"Departments"_s));
        insertOfficeData.insert(office.id, office.name, office.area, int(city.areaCode.toInt()),
                                u"负责%1的医院、商业公司和学术推广"_s.arg(city.provinceFull));
        // Reps are split evenly, and the first reps % officeCount offices take one extra. For 23
        // reps over 3 offices: 8, 8 and 7.
        const qint64 officeReps = reps / officeCount + (o < reps % officeCount ? 1 : 0);
        // One sales unit per eight reps, rounded up and kept between 1 and 4; 10 reps give 2
        // units.
        const qint64 salesUnits = std::clamp<qint64>((officeReps + 7) / 8, 1, 4);
        for (qint64 u = 0; u < salesUnits; ++u)
            addUnit(office, u"销售"_s + SampleVocabulary::chineseNumbers()[u] + u"部"_s);
        b.offices.push_back(std::move(office));
    }

    // Head-office staff, then each office: its manager, its clerk, its representatives.
    const QDate first = b.calendar.first();
    // A date between minYears and maxYears (as 365-day years) before the book's first day.
    auto longAgo = [&](int minYears, int maxYears) {
        return first.addDays(-r.uniform(minYears * 365, maxYears * 365));
    };
    const SampleBookContext::Unit &finance = b.head.units[0];
    const SampleBookContext::Unit &marketing = b.head.units[1];
    const SampleBookContext::Unit &personnel = b.head.units[2];
    const SampleBookContext::Unit &medical = b.head.units[3];
    // Only the general manager and the first finance clerk become users at head office, besides
    // the administrator.
    addEmployee(-1, b.head.id, u"总经理"_s, longAgo(6, 15), false, true);
    addEmployee(-1, b.head.id, u"副总经理"_s, longAgo(4, 12), false, false);
    addEmployee(-1, finance.id, u"财务"_s, longAgo(2, 10), false, true);
    addEmployee(-1, finance.id, u"财务"_s, longAgo(1, 8), false, false);
    addEmployee(-1, personnel.id, u"行政文员"_s, longAgo(1, 6), false, false);
    // One regional manager per five offices, and at least one.
    for (int i = 0; i < std::max(1, officeCount / 5); ++i)
        addEmployee(-1, marketing.id, u"大区经理"_s, longAgo(3, 10), false, false);
    for (int i = 0; i < 2; ++i)
        addEmployee(-1, marketing.id, u"产品经理"_s, longAgo(1, 8), false, false);
    addEmployee(-1, medical.id, u"学术推广专员"_s, longAgo(1, 6), false, false);

    for (int o = 0; o < officeCount; ++o) {
        SampleBookContext::Office &office = b.offices[std::size_t(o)];
        // Recomputed with the same formula as above, so the staff match the units sized for this
        // office.
        const qint64 officeReps = reps / officeCount + (o < reps % officeCount ? 1 : 0);
        addEmployee(o, office.id, u"办事处经理"_s, longAgo(2, 10), false, true);
        // The manager, and the clerk when there are at least 4 reps, become users of the office,
        // so its records get stamped by them.
        if (officeReps >= 4)
            addEmployee(o, office.id, u"商务专员"_s, longAgo(1, 6), false, true);
        // The first representatives were there before the book began; later
        // ones join during its years.
        const int lastJoin = std::max(0, workingDays * 85 / 100);
        for (qint64 i = 0; i < officeReps; ++i) {
            // Reps are spread round-robin over the office's sales units.
            const QByteArray &unit = office.units[std::size_t(i) % office.units.size()].id;
            // The first rep of each office, and 65% of the others, joined before the book began;
            // the rest join on a working day up to lastJoin.
            const QDate joined = i == 0 || r.percent(65)
                ? longAgo(0, 8)
                : b.calendar.day(int(r.uniform(0, lastJoin)));
            addEmployee(o, unit, r.percent(80) ? u"医药代表"_s : u"学术推广专员"_s, joined, true,
                        false);
        }
    }
}

int MasterDataWriter::addEmployee(int officeIndex, const QByteArray &unit, const QString &position,
                                  QDate joined, bool rep, bool user)
{
    static const char *sql
        = "INSERT INTO Employees (EmployeeID, Code, Name, SexID, BirthDate, EducateDegreeID, "
          "MarriageID, NativePlaceID, ProcreateID, JoinDate, PositionID, EmployeeChangeID, Pay, "
          "PayGradeID, DepartmentID, Telphone, Handset, Pager, BargainCode, BargainID, IDCardNo, "
          "PsnAddress, PsnTelphone, PsnAreaID, PsnPostalcode, EMail, UrgencyLinkman, "
          "ArchivesWhere, ArchivesAttachDate, InsuranceCode, InsuranceDate, InsuranceGradeID, "
          "Photo, Remark, FinishSchool, Active, Spell, Creation_UserID, Creation_DateTime, "
          "Modification_UserID, Modification_DateTime, Deleted, Deletion_UserID, "
          "Deletion_DateTime) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
          "NULL, "
          "?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, NULL, NULL, ?32, "
          "1, "
          "?33, ?34, ?35, ?36, ?37, 0, NULL, NULL)";
    BulkInsert insert(b.handle, sql);
    // Office index -1 means the head office.
    SampleBookContext::Office &office
        = officeIndex < 0 ? b.head : b.offices[std::size_t(officeIndex)];
    const City &city = b.city(office.city);

    const bool male = r.percent(rep ? 55 : 50);
    // Only users must have unique names; other staff may share one.
    const QString name
        = user ? uniqueName(male, m_userNames) : SampleVocabulary::personName(r, male);
    // Staff were 22 to 40 years old, plus up to 364 days, at joining.
    const QDate born = joined.addYears(-r.uniform(22, 40)).addDays(-r.uniform(0, 364));
    // Staff older than 30 at the book's "now" are married 85% of the time, younger ones 30%.
    const bool married = born.daysTo(b.now) > 30 * 365 ? r.percent(85) : r.percent(30);
    const auto [payLow, payHigh] = payRange(position);
    // Pay is drawn in hundreds of yuan: the range 5000–8000 becomes 50–80, and a draw of 63 gives
    // 6300.
    const qint64 payYuan = r.uniform(payLow / 100, payHigh / 100) * 100;
    const RowKey positionKey = d.positions.named(position, r);
    const RowKey payGrade = payGradeOf(payYuan);

    SampleBookContext::Employee employee;
    employee.id = r.guid();
    employee.name = name;
    employee.office = officeIndex;
    employee.unit = unit;
    employee.joined = joined;
    employee.rep = rep;

    // Filled by addPostings with the first posting's id. That row is written before the employee
    // row it names, which works only because foreign keys stay off until the check after commit.
    QByteArray firstChange;
    addPostings(employee.id, unit, positionKey, payYuan, joined, firstChange);

    const QString code = u"ZV%1"_s.arg(m_nextCode++, 5, 10, QLatin1Char('0'));
    const QString spellName = SampleVocabulary::personName(r, !male); // emergency contact
    // The address is the lower-case spelling of the name followed by the birth year.
    const QString email
        = b.spell.makeSpell(name).toLower() + QString::number(born.year()) + u"@zavora.com.cn"_s;
    // Made of the postcode's first two digits, four random digits, the birth date as yyMMdd and
    // three random digits.
    const QString idCard = city.postcode.left(2) + QString::number(r.uniform(1000, 9999))
        + born.toString(u"yyMMdd"_s) + QString::number(r.uniform(100, 999));
    const QDate insured = joined.addDays(r.uniform(0, 60));
    // Employee records are always stamped by head-office users, dated on joining; audit() clamps
    // that date into the book's working days.
    const SampleBookContext::Audit audit = b.audit(-1, joined);
    // The education index is drawn from 0–4 (1–4 for reps) and capped at the last key, so reps
    // never get the first entry. Pay is stored as payYuan × 10000 ten-thousandths. The contract
    // number reads m_nextCode after its increment above.
    insert.insert(
        employee.id, code, name, d.sex.named(male ? u"男"_s : u"女"_s, r),
        SampleCalendar::dateText(born),
        d.educateDegrees.keys.empty()
            ? RowKey {}
            : d.educateDegrees.keys[std::size_t(std::min<qint64>(
                r.uniform(rep ? 1 : 0, 4), qint64(d.educateDegrees.keys.size()) - 1))],
        d.marriages.named(married ? u"已婚"_s : u"未婚"_s, r),
        d.nativePlaces.named(r.percent(70) ? city.province : b.city(int(r.uniform(0, 80))).province,
                             r),
        d.procreates.named(married && r.percent(70) ? u"已育"_s : u"未育"_s, r),
        SampleCalendar::dateText(joined), positionKey, firstChange,
        SampleBookContext::fen(payYuan * 100), payGrade, unit, SampleVocabulary::landline(r, city),
        SampleVocabulary::mobile(r),
        u"HT%1-%2"_s.arg(joined.year()).arg(m_nextCode, 4, 10, QLatin1Char('0')), d.bargains.any(r),
        idCard, SampleVocabulary::homeAddress(r, city), SampleVocabulary::landline(r, city),
        d.areas.named(city.province, r), SampleVocabulary::postcode(r, city), email, spellName,
        city.name + u"市人才交流中心"_s, SampleCalendar::dateTimeText(joined, 9 * 3600),
        u"BX%1"_s.arg(r.uniform(10000000, 99999999)),
        SampleCalendar::dateTimeText(insured, 9 * 3600), d.insuranceGrades.any(r),
        r.pick(SampleVocabulary::universities()), b.spell.makeSpell(name, u"Employees"_s),
        audit.creationUser, audit.creationTime, audit.modificationUser, audit.modificationTime);

    // The index is taken before the push, so it is the new employee's position in b.employees.
    const int index = int(b.employees.size());
    b.employees.push_back(std::move(employee));
    // Per office the manager and clerk are added before the reps, which keeps managers first in
    // `staff`.
    office.staff.push_back(index);
    if (rep)
        office.reps.push_back(index);
    // A user logs in with the employee's name and the shared password hash and belongs to the
    // employee's unit. Its id joins the office's users for later audit stamps.
    if (user) {
        BulkInsert insertUser(
            b.handle,
            "INSERT INTO ScrUsers (UserID, UserName, Password, DepartmentID) VALUES (?, ?, ?, ?)");
        const QByteArray userId = r.guid();
        insertUser.insert(userId, name, m_passwordHash, unit);
        office.users.push_back(userId);
    }
    return index;
}

// Writes the posting at joining. Then, for each year from the later of the year after joining and
// the book's first year up to now's year, it adds a raise with 40% chance, dated January–March,
// day 1–28.
void MasterDataWriter::addPostings(const QByteArray &employee, const QByteArray &unit,
                                   RowKey position, qint64 pay, QDate joined,
                                   QByteArray &firstChange)
{
    BulkInsert insert(
        b.handle,
        "INSERT INTO EmployeeChanges (EmployeeChangeID, EmployeeID, Date, "
        "DepartmentID, PositionID, Pay, PayGradeID) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // The posting at joining, then a raise in some of the years since.
    QDate date = joined;
    firstChange = r.guid();
    insert.insert(firstChange, employee, SampleCalendar::dateTimeText(date, 9 * 3600), unit,
                  position, SampleBookContext::fen(pay * 100), payGradeOf(pay));
    // A raise dated on or before the previous posting, or after "now", is skipped, so postings
    // stay in date order.
    for (int year = std::max(joined.year() + 1, b.calendar.first().year()); year <= b.now.year();
         ++year) {
        if (!r.percent(40))
            continue;
        const QDate raised(year, int(r.uniform(1, 3)), int(r.uniform(1, 28)));
        if (raised <= date || raised > b.now)
            continue;
        date = raised;
        // Raises of 5–15% are truncated to hundreds of yuan: 6300 × 110 / 100 = 6930, which
        // becomes 6900.
        pay = pay * r.uniform(105, 115) / 100 / 100 * 100;
        insert.insert(r.guid(), employee, SampleCalendar::dateTimeText(date, 9 * 3600), unit,
                      position, SampleBookContext::fen(pay * 100), payGradeOf(pay));
    }
}

void MasterDataWriter::products()
{
    // Starts from the whole product vocabulary in random order and keeps 6 + reps / 12 of them,
    // between 6 and all. 160 reps keep 19.
    std::vector<SampleVocabulary::Product> chosen = SampleVocabulary::products();
    r.shuffle(chosen);
    const std::size_t reps
        = std::accumulate(b.offices.begin(), b.offices.end(), std::size_t(0),
                          [](std::size_t n, const auto &o) { return n + o.reps.size(); });
    chosen.resize(std::clamp<std::size_t>(6 + reps / 12, 6, chosen.size()));
    BulkInsert insert(
        b.handle,
        "INSERT INTO Products (Code, Name, Unit, Type, Dosage, Pack, Price, Photo, Spell, Active, "
        "Creation_UserID, Creation_DateTime, Modification_UserID, Modification_DateTime, Deleted) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, NULL, ?, 1, ?, ?, ?, ?, 0)");
    int code = 1;
    for (const SampleVocabulary::Product &product : chosen) {
        // The vocabulary price is taken as yuan, converted to fen and raised by 0–90 fen in steps
        // of ten; 35 becomes 3500–3590 fen.
        const qint64 price = SampleBookContext::fen(product.price * 100 + r.uniform(0, 9) * 10);
        const SampleBookContext::Audit audit = b.audit(-1, b.calendar.first());
        insert.insert(u"ZV-%1"_s.arg(code++, 3, 10, QLatin1Char('0')), product.name, product.unit,
                      product.type, product.dosage, product.pack, price,
                      b.spell.makeSpell(product.name, u"Products"_s), audit.creationUser,
                      audit.creationTime, audit.modificationUser, audit.modificationTime);
        // Products carry no id column in the insert; the key kept for later rows is the rowid
        // SQLite just assigned.
        b.products.push_back({ RowKey { insert.lastRowId() }, product.name, price });
    }
}

void MasterDataWriter::corps()
{
    BulkInsert insert(
        b.handle,
        "INSERT INTO BusinessCorps (BusinessCorpID, Code, Name, AreaID, Address, Postalcode, Fax, "
        "Telphone, Remark, Spell, Creation_UserID, Creation_DateTime, Modification_UserID, "
        "Modification_DateTime, Deleted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?, ?, ?, ?, 0)");
    // The first distributor of each office is "<city>市医药公司"; the others get a brand word. A
    // repeated name skips that draw, so an office can end with fewer than its 2–4 draws.
    QSet<QString> names;
    int code = 1;
    for (std::size_t o = 0; o < b.offices.size(); ++o) {
        SampleBookContext::Office &office = b.offices[o];
        const qint64 count = r.uniform(2, 4);
        for (qint64 i = 0; i < count; ++i) {
            const City &city = b.city(r.pick(office.cities));
            QString name = i == 0 ? city.name + u"市医药公司"_s
                                  : city.name + SampleVocabulary::brandWord(r) + u"医药有限公司"_s;
            if (names.contains(name))
                continue;
            names.insert(name);
            const QByteArray id = r.guid();
            // Passing the office index lets the office's own users stamp its distributors.
            const SampleBookContext::Audit audit = b.audit(int(o), b.calendar.first());
            insert.insert(id, u"SY%1"_s.arg(code++, 4, 10, QLatin1Char('0')), name, office.area,
                          SampleVocabulary::streetAddress(r, city),
                          SampleVocabulary::postcode(r, city), SampleVocabulary::landline(r, city),
                          SampleVocabulary::landline(r, city),
                          b.spell.makeSpell(name, u"BusinessCorps"_s), audit.creationUser,
                          audit.creationTime, audit.modificationUser, audit.modificationTime);
            office.corps.push_back(int(b.corps.size()));
            b.corps.push_back({ id, int(o) });
        }
    }
}

// Builds the hospital names of one tier for every city of the office. Tier 0 holds the provincial
// hospitals (seat city only) and each city's first people's and central hospitals; tier 1 holds
// numbered people's hospitals 1–8 of chineseNumbers and specialist hospitals; tier 2 holds
// community centres and stations. The shuffle lets hospitals taken from the front fall in random
// cities.
std::vector<std::pair<int, QString>>
MasterDataWriter::hospitalNames(const SampleBookContext::Office &office, int tier)
{
    std::vector<std::pair<int, QString>> names;
    const QStringList &numbers = SampleVocabulary::chineseNumbers();
    for (int cityIndex : office.cities) {
        const City &city = b.city(cityIndex);
        const QString c = city.name + u"市"_s;
        if (tier == 0) {
            if (cityIndex == office.city)
                for (const QString &kind :
                     { u"人民医院"_s, u"中医院"_s, u"肿瘤医院"_s, u"妇幼保健院"_s, u"儿童医院"_s })
                    names.push_back({ cityIndex, city.provinceFull + kind });
            names.push_back({ cityIndex, c + u"第一人民医院"_s });
            names.push_back({ cityIndex, c + u"中心医院"_s });
        } else if (tier == 1) {
            for (int n = 1; n < 9; ++n)
                names.push_back({ cityIndex, c + u"第"_s + numbers[n] + u"人民医院"_s });
            for (const QString &kind : { u"中医院"_s, u"中西医结合医院"_s, u"妇幼保健院"_s,
                                         u"儿童医院"_s, u"传染病医院"_s, u"肿瘤医院"_s })
                names.push_back({ cityIndex, c + kind });
        } else {
            for (const QString &road : SampleVocabulary::roads())
                names.push_back({ cityIndex, c + road + u"社区卫生服务中心"_s });
            for (const QString &place : SampleVocabulary::residences())
                names.push_back({ cityIndex, c + place + u"社区卫生服务站"_s });
        }
    }
    r.shuffle(names);
    return names;
}

void MasterDataWriter::hospitals()
{
    for (std::size_t o = 0; o < b.offices.size(); ++o) {
        SampleBookContext::Office &office = b.offices[o];
        // Five hospitals per rep, and at least 3.
        const std::size_t wanted = std::max<std::size_t>(3, office.reps.size() * 5);
        std::vector<std::pair<int, QString>> tiers[3]
            = { hospitalNames(office, 0), hospitalNames(office, 1), hospitalNames(office, 2) };
        std::size_t used[3] = { 0, 0, 0 };
        static constexpr int tierWeights[] = { 3, 4, 3 };
        for (std::size_t n = 0; n < wanted; ++n) {
            // The first three are one of each tier, so an office gets a top hospital when its
            // tier-0 list is not empty. Later tiers are drawn with weights 3:4:3.
            int tier = n < 3 ? int(n) : r.weighted(tierWeights);
            // When a tier's names run out, the next tier is tried, wrapping round. If all three
            // are exhausted the office stops short of `wanted`.
            for (int tries = 0; tries < 3 && used[tier] >= tiers[tier].size(); ++tries)
                tier = (tier + 1) % 3;
            if (used[tier] >= tiers[tier].size())
                break;
            const auto &[city, name] = tiers[tier][used[tier]++];
            addHospital(int(o), city, tier, name);
        }
        // Each representative covers a share of the office's hospitals. A large
        // company has more representatives in a province than the province has
        // hospitals: then several share each hospital, so that nobody is left
        // without a territory.
        const std::size_t repCount = office.reps.size();
        const std::size_t hospitalCount = office.hospitals.size();
        if (repCount > 0 && hospitalCount == 0)
            throw ZavoraError(u"%1 has representatives but no hospitals."_s.arg(office.name));
        // Hospital k % hospitalCount goes to rep k % repCount until both lists are covered; in the
        // first pass, tier-0 hospitals also go to the next rep. With 2 reps and 5 hospitals: h0→r0
        // and r1, h1→r1, h2→r0, h3→r1, h4→r0 (plus second reps where h is tier 0).
        for (std::size_t k = 0; k < std::max(repCount, hospitalCount); ++k) {
            const int hospital = office.hospitals[k % hospitalCount];
            std::vector<int> reps = { office.reps[k % repCount] };
            if (k < hospitalCount && b.hospitals[std::size_t(hospital)].tier == 0 && repCount > 1)
                reps.push_back(office.reps[(k + 1) % repCount]);
            for (int rep : reps) {
                SampleBookContext::Employee &employee = b.employees[std::size_t(rep)];
                static constexpr int visitWeights[] = { 6, 3, 1 };
                // Weights 6, 3 and 1 by tier are kept as running sums. A rep with hospitals of
                // tiers 0, 1 and 2 holds 6, 9 and 10.
                const int weight = visitWeights[b.hospitals[std::size_t(hospital)].tier];
                employee.hospitals.push_back(hospital);
                employee.hospitalWeights.push_back(
                    (employee.hospitalWeights.empty() ? 0 : employee.hospitalWeights.back())
                    + weight);
            }
        }
    }
}

void MasterDataWriter::addHospital(int officeIndex, int cityIndex, int tier, const QString &name)
{
    SampleBookContext::Office &office = b.offices[std::size_t(officeIndex)];
    const City &city = b.city(cityIndex);
    SampleBookContext::Hospital hospital;
    hospital.id = r.guid();
    hospital.name = name;
    hospital.office = officeIndex;
    hospital.city = cityIndex;
    hospital.tier = tier;
    // The hospital is looked after by a random unit of its office.
    hospital.unit = office.units[std::size_t(r.uniform(0, qint64(office.units.size()) - 1))].id;

    // Grade, feature and size follow the kind of hospital its name tells.
    static const char16_t *kinds[][2] = {
        { u"中西医结合", u"中西医结合" },
        { u"中医院", u"中医" },
        { u"妇幼", u"妇幼保健" },
        { u"儿童", u"儿童" },
        { u"肿瘤", u"肿瘤" },
        { u"传染病", u"传染病" },
        { u"社区", u"社区卫生服务中心" },
    };
    QString feature = u"综合"_s;
    // The first table entry whose text appears in the name sets the feature; names matching none
    // are general hospitals.
    for (const auto &kind : kinds)
        if (name.contains(QString::fromUtf16(kind[0]))) {
            feature = QString::fromUtf16(kind[1]);
            break;
        }
    static const char16_t *grades[3][2] = { { u"三级甲等", u"三级甲等" },
                                            { u"二级甲等", u"三级乙等" },
                                            { u"一级甲等", u"一级乙等" } };
    // 75% take the first grade of their tier's pair; tier 0 is 三级甲等 either way.
    const QString grade = QString::fromUtf16(grades[tier][r.percent(75) ? 0 : 1]);
    static constexpr int beds[3][2] = { { 1000, 3500 }, { 200, 900 }, { 20, 100 } };
    static constexpr int daily[3][2] = { { 3000, 12000 }, { 600, 3000 }, { 80, 500 } };
    static constexpr qint64 stock[3][2]
        = { { 50'000'000, 300'000'000 }, { 5'000'000, 50'000'000 }, { 300'000, 3'000'000 } };
    const qint64 bedNum = r.uniform(beds[tier][0], beds[tier][1]);
    // Daily outpatients are rounded down to tens.
    const qint64 dailyQty = r.uniform(daily[tier][0], daily[tier][1]) / 10 * 10;

    // Clinical departments: big hospitals have most of them.
    std::vector<RowKey> departments = d.hspDepartments.keys;
    r.shuffle(departments);
    static constexpr int departmentCounts[3][2] = { { 14, 24 }, { 6, 12 }, { 2, 4 } };
    departments.resize(std::min<std::size_t>(
        departments.size(),
        std::size_t(r.uniform(departmentCounts[tier][0], departmentCounts[tier][1]))));
    for (const RowKey &key : departments)
        hospital.departments.push_back(key);

    const SampleBookContext::Audit audit = b.audit(officeIndex, b.calendar.first());
    BulkInsert insert(
        b.handle,
        "INSERT INTO Hospitals (HospitalID, Code, Name, HspGradeID, HspFeatureID, AreaID, Address, "
        "Postalcode, Telphone, Fax, ChargeDoctorNum, InDoctorNum, StockMoney, UseAppraiseID, "
        "PotentialAppraiseID, OutLimit, InLimit, BedNum, DailyQty, Remark, DepartmentID, Spell, "
        "Creation_UserID, Creation_DateTime, Modification_UserID, Modification_DateTime, Deleted) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?, ?, ?, ?, ?, "
        "0)");
    const QString telephone = SampleVocabulary::landline(r, city);
    // The code is "YY", the area code without its first character, and the hospital's running
    // number in four digits: area 0571 and the 12th hospital give YY5710012. Stock is rounded down
    // to whole 10,000 yuan; OutLimit is 200–500 yuan and InLimit 2,000–10,000 yuan.
    insert.insert(
        hospital.id,
        u"YY%1%2"_s.arg(city.areaCode.mid(1)).arg(b.hospitals.size() + 1, 4, 10, QLatin1Char('0')),
        name, d.hspGrades.named(grade, r), d.hspFeatures.named(feature, r), office.area,
        SampleVocabulary::streetAddress(r, city), SampleVocabulary::postcode(r, city), telephone,
        SampleVocabulary::landline(r, city), bedNum / r.uniform(4, 6), bedNum / r.uniform(3, 5),
        SampleBookContext::fen(r.uniform(stock[tier][0], stock[tier][1]) / 10000 * 1000000),
        d.usingAppraises.any(r), d.potentialAppraises.any(r),
        SampleBookContext::fen(r.uniform(2, 5) * 10000),
        SampleBookContext::fen(r.uniform(2, 10) * 100000), bedNum, dailyQty, hospital.unit,
        b.spell.makeSpell(name, u"Hospitals"_s), audit.creationUser, audit.creationTime,
        audit.modificationUser, audit.modificationTime);

    BulkInsert special(
        b.handle,
        "INSERT INTO HspSpecialDepartments (HospitalID, HspSpecialDepartmenttID) VALUES (?, ?)");
    // The first 0–1 (community) or 1–3 of the shuffled departments become special departments,
    // capped at how many it has.
    const qint64 specials = std::min<qint64>(qint64(departments.size()),
                                             tier == 2 ? r.uniform(0, 1) : r.uniform(1, 3));
    for (qint64 i = 0; i < specials; ++i)
        special.insert(hospital.id, departments[std::size_t(i)]);

    BulkInsert used(b.handle,
                         "INSERT INTO HospitalProducts (HospitalID, ProductID) VALUES (?, ?)");
    // Takes 1–3 (community) or 1–6 random distinct products; the same indexes are kept on the
    // hospital for later sales rows.
    std::vector<int> products(b.products.size());
    std::iota(products.begin(), products.end(), 0);
    r.shuffle(products);
    products.resize(
        std::size_t(std::min<qint64>(qint64(products.size()), r.uniform(1, tier == 2 ? 3 : 6))));
    for (int product : products)
        used.insert(hospital.id, b.products[std::size_t(product)].id);
    hospital.products = products;

    BulkInsert competing(
        b.handle,
        "INSERT INTO HspCompetitiveProducts (HospitalID, Product, CompCorp) VALUES (?, ?, ?)");
    // Competitors are drawn independently, so a product may repeat.
    const qint64 competitors = r.uniform(0, tier == 2 ? 1 : 4);
    for (qint64 i = 0; i < competitors; ++i)
        competing.insert(hospital.id, r.pick(SampleVocabulary::competitorProducts()),
                         SampleVocabulary::makerName(r));

    // The index is fixed and the hospital stored before its linkmans are added, because addLinkman
    // looks the hospital up by that index.
    const int index = int(b.hospitals.size());
    b.hospitals.push_back(std::move(hospital));
    office.hospitals.push_back(index);

    // 10–20 contacts for tier 0, 5–10 for tier 1, 2–4 for tier 2.
    static constexpr int contacts[3][2] = { { 10, 20 }, { 5, 10 }, { 2, 4 } };
    const qint64 linkmanCount = r.uniform(contacts[tier][0], contacts[tier][1]);
    for (qint64 i = 0; i < linkmanCount; ++i)
        addLinkman(index);
}

void MasterDataWriter::addLinkman(int hospitalIndex)
{
    // This reference stays valid through the function because only b.linkmans grows here.
    SampleBookContext::Hospital &hospital = b.hospitals[std::size_t(hospitalIndex)];
    const City &city = b.city(hospital.city);
    const bool male = r.percent(55);
    const QString name = SampleVocabulary::personName(r, male);
    // The family name is the first two characters of names longer than three, else the first one.
    const QString family = name.left(name.size() > 3 ? 2 : 1);

    // Position and title go together; pharmacists sit in the pharmacy.
    const RowKey pharmacy = d.hspDepartments.named(u"药剂科"_s, r);
    RowKey department = hospital.departments.empty() ? RowKey {} : r.pick(hospital.departments);
    QString position, title, inner;
    // One roll of 0–99 picks the role. Rolls 0–5 give hospital leaders, except at community
    // hospitals, where they fall to the pharmacy branch; 6–17 (0–17 there) give pharmacy staff;
    // 18–34 department heads; 35–41 head nurses; the rest, 58%, doctors.
    const int roll = int(r.uniform(0, 99));
    if (hospital.tier < 2 && roll < 6) {
        position = roll < 2 ? u"院长"_s : roll < 4 ? u"副院长"_s : u"医务科长"_s;
        title = u"主任医师"_s;
        inner = family + (roll < 4 ? u"院长"_s : u"科长"_s);
    } else if (roll < 18) {
        // Pharmacy staff are always placed in the pharmacy department, whatever was picked above.
        department = pharmacy;
        position = roll < 10 ? u"药剂科主任"_s : roll < 15 ? u"药师"_s : u"采购员"_s;
        title = roll < 10 ? u"主任药师"_s : roll < 15 ? u"主管药师"_s : u"药师"_s;
        inner = family + (roll < 10 ? u"主任"_s : u"老师"_s);
    } else if (roll < 35) {
        position = roll < 28 ? u"科主任"_s : u"科副主任"_s;
        title = roll < 28 ? u"主任医师"_s : u"副主任医师"_s;
        inner = family + u"主任"_s;
    } else if (roll < 42) {
        position = u"护士长"_s;
        title = u"主管护师"_s;
        inner = family + u"护士长"_s;
    } else {
        position = u"医生"_s;
        title = r.percent(50) ? u"主治医师"_s : u"住院医师"_s;
        inner = family + u"医生"_s;
    }
    // Decision makers can buy drugs 60% of the time, others 5%, and they always sit on an academic
    // society.
    const bool decides = position.contains(u"院长"_s) || position.contains(u"主任"_s);
    // Days go only to 28, so every month gives a valid date.
    const QDate born(int(r.uniform(1958, 1993)), int(r.uniform(1, 12)), int(r.uniform(1, 28)));
    const bool married = born.year() < 1990 ? r.percent(90) : r.percent(50);

    SampleBookContext::Linkman linkman { r.guid(), department };
    const SampleBookContext::Audit audit
        = b.audit(hospital.office, b.calendar.first().addDays(r.uniform(0, 400)));
    BulkInsert insert(
        b.handle,
        "INSERT INTO Linkmans (LinkmanID, Name, SexID, HospitalID, HspDepartmentID, InnerName, "
        "HspPositionID, TechnicalTitleID, Telephone, Handset, Pager, UseAppraiseId, CanBuyDrug, "
        "GoodVisitTimeID, GoodVisitAddress, BirthDate, OperSpecialtyID, School, EducateDegreeID, "
        "EnglishDegreeID, PrelectPerformID, ResearchWay, Partnet, PatnetCorp, PsnAddress, "
        "PsnPostalcode, PsnTelphone, Remark, DepartmentID, Spell, Creation_UserID, "
        "Creation_DateTime, Modification_UserID, Modification_DateTime, Deleted) VALUES (?1, ?2, "
        "?3, "
        "?4, ?5, ?6, ?7, ?8, ?9, ?10, NULL, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, "
        "?22, ?23, ?24, ?25, ?26, NULL, ?27, ?28, ?29, ?30, ?31, ?32, 0)");
    const QStringList &degrees = { u"博士"_s, u"硕士"_s, u"本科"_s };
    insert.insert(
        linkman.id, name, d.sex.named(male ? u"男"_s : u"女"_s, r), hospital.id, department, inner,
        d.hspPositions.named(position, r), d.technicalTitles.named(title, r),
        SampleVocabulary::landline(r, city), SampleVocabulary::mobile(r), d.usingAppraises.any(r),
        decides ? int(r.percent(60)) : int(r.percent(5)), d.goodVisitTimes.any(r),
        r.pick(SampleVocabulary::visitPlaces()), SampleCalendar::dateText(born),
        d.operationSpecialties.any(r), r.pick(SampleVocabulary::medicalSchools()),
        d.educateDegrees.named(r.pick(degrees), r), d.englishDegrees.any(r),
        d.prelectPerforms.any(r), r.pick(SampleVocabulary::researchTopics()),
        married ? SampleVocabulary::personName(r, !male) : QString(),
        married ? city.name + u"市"_s + r.pick(SampleVocabulary::spouseEmployers()) : QString(),
        SampleVocabulary::homeAddress(r, city), SampleVocabulary::postcode(r, city),
        SampleVocabulary::landline(r, city), hospital.unit, b.spell.makeSpell(name, u"Linkmans"_s),
        audit.creationUser, audit.creationTime, audit.modificationUser, audit.modificationTime);

    BulkInsert like(b.handle, "INSERT INTO LinkmanLikes (LinkmanID, LikeID) VALUES (?, ?)");
    std::vector<RowKey> likes = d.likes.keys;
    r.shuffle(likes);
    // Each contact gets 1–3 distinct hobbies from the ones not marked deleted.
    likes.resize(std::min<std::size_t>(likes.size(), std::size_t(r.uniform(1, 3))));
    for (RowKey key : likes)
        like.insert(linkman.id, key);

    // A married contact born before 1992 has a child 80% of the time, born 25–34 years after the
    // parent but not after now's year. The child's name is the family name plus two characters of
    // a generated name.
    if (married && born.year() < 1992 && r.percent(80)) {
        BulkInsert child(b.handle,
                              "INSERT INTO LinkmanFamily (LinkmanID, Family) VALUES (?, ?)");
        const bool son = r.percent(50);
        const int year = std::min(b.now.year(), born.year() + int(r.uniform(25, 34)));
        child.insert(linkman.id,
                     (son ? u"儿子 "_s : u"女儿 "_s) + family
                         + SampleVocabulary::personName(r, son).mid(1).left(2)
                         + u" %1年生"_s.arg(year));
    }

    BulkInsert reads(b.handle,
                          "INSERT INTO LmReadPublications (LinkmanID, Publication) VALUES (?, ?)");
    // A copy is taken so that takeAt removes titles from it, which keeps the 1–3 journals
    // distinct.
    QStringList journals = SampleVocabulary::journals();
    const qint64 journalCount = r.uniform(1, 3);
    for (qint64 i = 0; i < journalCount; ++i)
        reads.insert(linkman.id, journals.takeAt(r.uniform(0, journals.size() - 1)));

    if (decides || r.percent(15)) {
        BulkInsert joins(
            b.handle,
            "INSERT INTO LinkmanJoinAcademies (LinkmanID, Academy, Business) VALUES (?, ?, ?)");
        static const QStringList roles = { u"主任委员"_s, u"副主任委员"_s, u"常务委员"_s,
                                           u"委员"_s,     u"青年委员"_s,   u"会员"_s };
        const QString specialty = r.pick(SampleVocabulary::specialties());
        joins.insert(linkman.id, city.provinceFull + u"医学会"_s + specialty + u"分会"_s,
                     roles[r.uniform(decides ? 1 : 3, roles.size() - 1)]);
        // Only decision makers at tier-0 hospitals can also sit on the national society, 40% of
        // the time.
        if (decides && hospital.tier == 0 && r.percent(40))
            joins.insert(linkman.id, u"中华医学会"_s + specialty + u"分会"_s,
                         roles[r.uniform(3, roles.size() - 1)]);
    }

    hospital.linkmans.push_back(int(b.linkmans.size()));
    b.linkmans.push_back(linkman);
}

} // namespace

// The order matters: products are sized from the reps made by organisation, and hospitals use the
// offices, reps and products.
void SampleBookGenerator::writeOrganisation(SampleBookContext &book,
                                            const SampleBookOptions &options)
{
    MasterDataWriter master(book, options);
    master.organisation();
    master.products();
    master.corps();
    master.hospitals();
}

SampleBookGenerator::SampleBookGenerator(const SampleBookOptions &options, Log log)
    : m_options(options)
    , m_log(std::move(log))
{
}

void SampleBookGenerator::fill(const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    // Each message is prefixed with the seconds since fill began, one decimal wide six; nothing is
    // logged without a callback.
    auto log = [&](const QString &what) {
        if (m_log)
            m_log(u"%1 s  %2"_s.arg(double(clock.elapsed()) / 1000.0, 6, 'f', 1).arg(what));
    };
    {
        // The QSqlDatabase lives in this block so that no copy of it is alive when the connection
        // is closed below.
        QSqlDatabase db = BookConnection::open(path, connectionName);
        sqlite3 *handle = BookConnection::nativeHandle(db);
        try {
            // Nothing to protect while the file is being made: a failure deletes it.
            execScript(handle,
                    "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
                    "PRAGMA foreign_keys = OFF; PRAGMA cache_size = -1000000; "
                    "PRAGMA temp_store = MEMORY; PRAGMA locking_mode = EXCLUSIVE");
            // Every insert of the fill runs in this one transaction.
            execScript(handle, "BEGIN");
            SampleBookContext book(db, handle, m_options.seed, m_options.firstYear,
                                   m_options.lastYear);
            writeOrganisation(book, m_options);
            log(u"organisation, %1 employees, %2 hospitals, %3 linkmans"_s
                    .arg(book.employees.size())
                    .arg(book.hospitals.size())
                    .arg(book.linkmans.size()));
            SampleActivityWriter activity(book);
            activity.write(m_options.visits, log);
            // Committed before the check, so the check reads the finished data.
            execScript(handle, "COMMIT");
            QSqlQuery check(db);
            check.setForwardOnly(true);
            if (!check.exec(u"PRAGMA foreign_key_check"_s))
                throw DatabaseError(check.lastError().text());
            // Any row returned is a violation; the first one's table is named in the error.
            if (check.next())
                throw DatabaseError(
                    u"A row of %1 refers to a missing row."_s.arg(check.value(0).toString()));
            check.finish();
            log(u"foreign keys checked"_s);
            // Returns the file to normal locking with WAL journaling and gathers planner
            // statistics for the new data.
            execScript(handle, "PRAGMA locking_mode = NORMAL; PRAGMA journal_mode = WAL; ANALYZE");
            log(u"analysed"_s);
        } catch (...) {
            // The handle is dropped before closing so that no copy of the connection is alive when
            // it is removed.
            db = QSqlDatabase();
            BookConnection::close(connectionName);
            throw;
        }
    }
    BookConnection::close(connectionName);
}
