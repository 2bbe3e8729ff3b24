/*
 * Writes the activity of a sample book from the organisation held in a SampleBookContext: visits,
 * promotions and their participants, daily expenses, product sales, distributor sales and
 * trainings. write() derives each table's row count from the visit count and calls the writers in
 * a fixed order. Every writer draws from the one shared b.random, so that order, and the order of
 * draws inside each writer, decide which book a seed makes. Rows are spread evenly over the
 * calendar's working days by dayOf. People are picked only once they had joined.
 */
#include "sampleactivitywriter.h"

#include "samplebookcontext.h"
#include "samplevocabulary.h"
#include "bulkinsert.h"

#include <numeric>

using namespace Qt::StringLiterals;

SampleActivityWriter::SampleActivityWriter(SampleBookContext &book)
    : b(book)
{
}

void SampleActivityWriter::write(qint64 count, const std::function<void(const QString &)> &log)
{
    visits(count);
    log(u"%1 visits"_s.arg(count));
    // Other counts follow the visit count, with floors for tiny books. 300 visits give 7
    // promotions, 100 expenses, 50 product sales and 12 business sales. 10 visits give 2, 5, 5 and
    // 3.
    promotions(std::max<qint64>(2, count / 40));
    dailyExpenses(std::max<qint64>(5, count / 3));
    productSales(std::max<qint64>(5, count / 6));
    businessSales(std::max<qint64>(3, count / 25));
    trainings();
    log(u"promotions, expenses, sales, trainings"_s);
}

int SampleActivityWriter::dayOf(qint64 i, qint64 count) const
{
    // Maps row i of count linearly onto working-day indices, so rows come in date order and i <
    // count keeps the result below workingDays. For example, 500 working days and 300 rows put i =
    // 150 on day 250.
    return int(i * b.calendar.workingDays() / count);
}

// Draws whole yuan in [low, high] with random.low. 70 per cent of amounts stay whole; the rest get
// 1 to 99 fen. For example, 35 yuan and 7 fen passes 3507 to SampleBookContext::fen.
qint64 SampleActivityWriter::yuanWithFen(SampleRandom &random, qint64 low, qint64 high)
{
    // Receipts: mostly whole yuan, some with jiao and fen.
    const qint64 yuan = random.low(low, high);
    const qint64 fen = random.percent(70) ? 0 : random.uniform(1, 99);
    return SampleBookContext::fen(yuan * 100 + fen);
}

// Sorts the given employees by join date, keeping ties in order. joinedBy[day] is how many of them
// had joined on or before that working day. The counts never fall, so sorted[0, joinedBy[day]) is
// exactly the people present that day, found in one pass.
void SampleActivityWriter::sortByJoining(const std::vector<int> &employees,
                                         std::vector<int> &sorted, std::vector<int> &joinedBy) const
{
    sorted = employees;
    std::stable_sort(sorted.begin(), sorted.end(), [this](int a, int c) {
        return b.employees[std::size_t(a)].joined < b.employees[std::size_t(c)].joined;
    });
    joinedBy.assign(std::size_t(b.calendar.workingDays()), 0);
    std::size_t k = 0;
    for (int day = 0; day < b.calendar.workingDays(); ++day) {
        while (k < sorted.size()
               && b.employees[std::size_t(sorted[k])].joined <= b.calendar.day(day))
            ++k;
        joinedBy[std::size_t(day)] = int(k);
    }
}

void SampleActivityWriter::visits(qint64 count)
{
    const auto &d = b.dictionaries;
    SampleRandom &r = b.random;
    std::vector<int> reps, sorted, joinedBy;
    for (const auto &office : b.offices)
        reps.insert(reps.end(), office.reps.begin(), office.reps.end());
    sortByJoining(reps, sorted, joinedBy);

    const RowKey noVoucher = d.vouchers.named(u"无凭证"_s, r);
    // Weights select an index into the dictionary's keys. The min below clamps to the last key
    // when the dictionary is shorter than the weight list.
    static constexpr int voucherWeights[] = { 60, 25, 10, 5 };
    static constexpr int effectWeights[] = { 10, 35, 40, 12, 3 };
    const QStringList &remarks = SampleVocabulary::visitRemarks();
    // Remarks are converted to UTF-8 once. BulkInsert binds without copying, and this vector
    // outlives every insert.
    std::vector<QByteArray> remarkTexts;
    for (const QString &remark : remarks)
        remarkTexts.push_back(remark.toUtf8());

    BulkInsert insert(
        b.handle,
        "INSERT INTO Visits (VisitID, EmployeeID, HospitalID, HspDepartmentID, "
        "LinkmanID, ProductID, EffectEvaluateID, VoucherID, Date, Sale, Expense, "
        "Remark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (qint64 i = 0; i < count; ++i) {
        const int day = dayOf(i, count);
        // The earliest representatives joined before the first day.
        const int active = std::max(1, joinedBy[std::size_t(day)]);
        const auto &rep = b.employees[std::size_t(sorted[std::size_t(r.uniform(0, active - 1))])];
        const qint64 draw = r.uniform(0, rep.hospitalWeights.back() - 1);
        // With running totals {3, 5, 10}, draw 4 falls at index 1 and draw 7 at index 2, so each
        // hospital's chance follows its weight.
        const std::size_t h = std::size_t(
            std::upper_bound(rep.hospitalWeights.begin(), rep.hospitalWeights.end(), draw)
            - rep.hospitalWeights.begin());
        const auto &hospital = b.hospitals[std::size_t(rep.hospitals[h])];
        const auto &linkman = b.linkmans[std::size_t(r.pick(hospital.linkmans))];
        const auto &product = b.products[std::size_t(r.pick(hospital.products))];
        // 55 per cent of visits cost 20 to 800 yuan and then take a voucher by weight; the rest
        // keep noVoucher.
        const bool spent = r.percent(55);
        const qint64 expense = spent ? yuanWithFen(r, 20, 800) : 0;
        RowKey voucher = noVoucher;
        if (spent && !d.vouchers.keys.empty())
            voucher = d.vouchers.keys[std::size_t(
                std::min<int>(r.weighted(voucherWeights), int(d.vouchers.keys.size()) - 1))];
        // An empty effect dictionary gives RowKey {}, which binds as NULL.
        const RowKey effect = d.effectEvaluates.keys.empty()
            ? RowKey {}
            : d.effectEvaluates.keys[std::size_t(
                std::min<int>(r.weighted(effectWeights), int(d.effectEvaluates.keys.size()) - 1))];
        const qint64 sale = r.percent(60) ? 0 : r.low(1, 80);
        // A null QByteArray binds as NULL, so 92 per cent of visits have no remark.
        const QByteArray remark = r.percent(8) ? r.pick(remarkTexts) : QByteArray();
        insert.insert(r.guid(), rep.id, hospital.id, linkman.hspDepartment, linkman.id, product.id,
                      effect, voucher, b.calendar.text(day), sale, expense, remark);
    }
}

void SampleActivityWriter::promotions(qint64 count)
{
    const auto &d = b.dictionaries;
    SampleRandom &r = b.random;
    BulkInsert insert(
        b.handle,
        "INSERT INTO Ploies (PloyID, Description, ProductID, PloyTypeID, Expense, AreaID, "
        "DepartmentID, BeginDate, EndDate, Address, EffectID, Remark, Sale) VALUES (?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, NULL, ?)");
    BulkInsert participant(
        b.handle,
        "INSERT INTO PloyEmployees (PloyID, EmployeeID, PloyRoleID, Expense) VALUES (?, ?, ?, ?)");
    // The cost of each kind of promotion, in yuan.
    static const QHash<QString, std::pair<int, int>> costs = {
        { u"学术会议"_s, { 20000, 150000 } }, { u"科室会"_s, { 800, 3000 } },
        { u"产品推广会"_s, { 5000, 30000 } }, { u"专家讲座"_s, { 3000, 15000 } },
        { u"病例讨论会"_s, { 1000, 5000 } },  { u"义诊"_s, { 2000, 8000 } },
        { u"培训班"_s, { 5000, 20000 } },     { u"赞助"_s, { 10000, 80000 } },
        { u"联谊活动"_s, { 3000, 20000 } },
    };
    // Inverts byDescription so the drawn type key yields its name, which chooses the cost range
    // and the venue rules.
    QHash<qint64, QString> typeNames;
    for (auto it = d.ployTypes.byDescription.cbegin(); it != d.ployTypes.byDescription.cend(); ++it)
        typeNames.insert(it.value().value, it.key());
    const RowKey leader = d.ployRoles.named(u"负责人"_s, r);
    const RowKey speaker = d.ployRoles.named(u"主讲"_s, r);
    const RowKey member = d.ployRoles.named(u"参加者"_s, r);
    const RowKey helper = d.ployRoles.named(u"协助"_s, r);

    for (qint64 i = 0; i < count; ++i) {
        const int day = dayOf(i, count);
        const QDate begin = b.calendar.day(day);
        const std::size_t o = std::size_t(r.uniform(0, qint64(b.offices.size()) - 1));
        const auto &office = b.offices[o];
        // Participants: the office's people who had joined by then.
        std::vector<int> people;
        for (int e : office.staff)
            if (b.employees[std::size_t(e)].joined <= begin)
                people.push_back(e);
        // If nobody had joined yet, the office's first staff member stands in; office.staff must
        // not be empty.
        if (people.empty())
            people.push_back(office.staff.front());
        r.shuffle(people);
        // After shuffling, one to five participants are kept.
        people.resize(std::min<std::size_t>(people.size(), std::size_t(r.uniform(1, 5))));

        const RowKey type = d.ployTypes.any(r);
        const QString typeName = typeNames.value(type.value);
        const auto [low, high] = costs.value(typeName, { 2000, 20000 });
        // Draws a tenth of the yuan range and multiplies by 1000. For 科室会 a draw of 150 passes
        // 150000 to fen, 1500 yuan in hundredths, so costs are always whole tens of yuan.
        const qint64 total = SampleBookContext::fen(r.low(low / 10, high / 10) * 1000);
        const auto &hospital = b.hospitals[std::size_t(r.pick(office.hospitals))];
        const auto &product = b.products[std::size_t(r.pick(hospital.products))];
        const SampleVocabulary::City &city = b.city(hospital.city);
        // Promotions at a hospital last one day and are named after the hospital. The rest are
        // named after the city, run up to two extra days and end no later than the calendar's last
        // day.
        const bool atHospital
            = typeName == u"科室会"_s || typeName == u"病例讨论会"_s || typeName == u"义诊"_s;
        const QString description
            = (atHospital ? hospital.name : city.name) + product.name + typeName;
        static const QStringList venues = { u"国际大酒店"_s, u"宾馆"_s, u"饭店"_s, u"会议中心"_s };
        const QString address = atHospital
            ? hospital.name + (typeName == u"义诊"_s ? u"门诊大厅"_s : u"会议室"_s)
            : city.name + r.pick(venues) + u"%1楼会议厅"_s.arg(r.uniform(2, 5));
        const QDate end = begin.addDays(atHospital ? 0 : r.uniform(0, 2));
        const QByteArray id = r.guid();
        // The description is cut to 40 characters. The unit is drawn from the office's units, and
        // Sale is 0 to 2000 in steps of ten.
        insert.insert(id, description.left(40), product.id, type, total, office.area,
                      office.units[std::size_t(r.uniform(0, qint64(office.units.size()) - 1))].id,
                      b.calendar.text(day),
                      SampleCalendar::dateText(std::min(end, b.calendar.last())), address,
                      d.effectEvaluates.any(r), r.low(0, 200) * 10);

        // Shares by weight, whole yuan; the leader's share takes what is left,
        // so the shares add up exactly to the promotion's expense.
        std::vector<qint64> weights;
        for (std::size_t k = 0; k < people.size(); ++k)
            weights.push_back(k == 0 ? 4 : r.uniform(1, 3));
        const qint64 weightSum = std::accumulate(weights.begin(), weights.end(), qint64(0));
        qint64 given = 0;
        for (std::size_t k = 1; k < people.size(); ++k) {
            // Example: total 150000 and weights {4, 2, 1} sum to 7, so total / 10000 = 15. Share 1
            // is 15*2/7 = 4, giving 40000; share 2 is 15*1/7 = 2, giving 20000.
            const qint64 share = total / 10000 * weights[k] / weightSum * 10000;
            given += share;
            participant.insert(
                id, b.employees[std::size_t(people[k])].id,
                k == 1 && typeName.contains(u"讲"_s) ? speaker : (r.percent(70) ? member : helper),
                share);
        }
        // The leader goes last and takes total - given, 90000 in that example.
        participant.insert(id, b.employees[std::size_t(people[0])].id, leader, total - given);
    }
}

void SampleActivityWriter::dailyExpenses(qint64 count)
{
    const auto &d = b.dictionaries;
    SampleRandom &r = b.random;
    // Without expense items, no daily expense is written.
    if (d.expenses.keys.empty())
        return;
    std::vector<int> everyone, sorted, joinedBy;
    for (std::size_t e = 0; e < b.employees.size(); ++e)
        everyone.push_back(int(e));
    sortByJoining(everyone, sorted, joinedBy);

    // Plausible amounts of each item, in yuan; others take 20 to 500.
    static const QHash<QString, std::pair<int, int>> ranges = {
        { u"市内交通费"_s, { 5, 80 } },     { u"出租车费"_s, { 12, 150 } },
        { u"汽油费"_s, { 150, 600 } },      { u"路桥停车费"_s, { 5, 120 } },
        { u"车辆维修费"_s, { 200, 3000 } }, { u"电话费"_s, { 50, 300 } },
        { u"手机费"_s, { 80, 400 } },       { u"邮寄快递费"_s, { 10, 120 } },
        { u"上网费"_s, { 100, 300 } },      { u"火车票"_s, { 40, 900 } },
        { u"飞机票"_s, { 500, 2800 } },     { u"长途汽车票"_s, { 20, 200 } },
        { u"住宿费"_s, { 150, 700 } },      { u"出差补助"_s, { 50, 300 } },
        { u"餐费"_s, { 60, 1500 } },        { u"礼品费"_s, { 100, 2000 } },
        { u"娱乐费"_s, { 200, 3000 } },     { u"办公用品"_s, { 20, 600 } },
        { u"打印复印费"_s, { 10, 300 } },   { u"房租"_s, { 2000, 9000 } },
        { u"水电费"_s, { 100, 900 } },      { u"物业费"_s, { 200, 1500 } },
        { u"培训费"_s, { 300, 3000 } },     { u"会议费"_s, { 500, 5000 } },
        { u"资料费"_s, { 20, 400 } },       { u"杂费"_s, { 10, 300 } },
    };
    // itemRanges runs parallel to d.expenses.keys. Each key's description is found by scanning
    // byDescription, and unknown items fall back to 20 to 500 yuan.
    std::vector<std::pair<int, int>> itemRanges;
    for (RowKey key : d.expenses.keys) {
        QString description;
        for (auto it = d.expenses.byDescription.cbegin(); it != d.expenses.byDescription.cend();
             ++it)
            if (it.value().value == key.value)
                description = it.key();
        itemRanges.push_back(ranges.value(description, { 20, 500 }));
    }
    BulkInsert insert(b.handle,
                           "INSERT INTO DailyExpenses (DailyExpenseID, EmployeeID, ExpenseTypeID, "
                           "Date, Expense, Remark) VALUES (?, ?, ?, ?, ?, NULL)");
    for (qint64 i = 0; i < count; ++i) {
        const int day = dayOf(i, count);
        const int active = std::max(1, joinedBy[std::size_t(day)]);
        const auto &employee
            = b.employees[std::size_t(sorted[std::size_t(r.uniform(0, active - 1))])];
        const std::size_t item = std::size_t(r.uniform(0, qint64(d.expenses.keys.size()) - 1));
        insert.insert(r.guid(), employee.id, d.expenses.keys[item], b.calendar.text(day),
                      yuanWithFen(r, itemRanges[item].first, itemRanges[item].second));
    }
}

void SampleActivityWriter::productSales(qint64 count)
{
    SampleRandom &r = b.random;
    BulkInsert insert(
        b.handle,
        "INSERT INTO ProductSales (ProductSaleID, DepartmentID, BusinessCorpID, "
        "Date, HospitalID, ProductID, Quantity, Sum, Remark) VALUES (?, ?, ?, ?, ?, "
        "?, ?, ?, NULL)");
    // Quantity ranges by hospital tier; the tier indexes this table, so it must lie in 0 to 2.
    static constexpr int quantities[3][2] = { { 20, 600 }, { 10, 200 }, { 5, 60 } };
    for (qint64 i = 0; i < count; ++i) {
        const int day = dayOf(i, count);
        const auto &hospital
            = b.hospitals[std::size_t(r.uniform(0, qint64(b.hospitals.size()) - 1))];
        const auto &office = b.offices[std::size_t(hospital.office)];
        const auto &product = b.products[std::size_t(r.pick(hospital.products))];
        const qint64 quantity = r.low(quantities[hospital.tier][0], quantities[hospital.tier][1]);
        // A null id, used when the office has no distributors, binds as NULL.
        const QByteArray corp
            = office.corps.empty() ? QByteArray() : b.corps[std::size_t(r.pick(office.corps))].id;
        // Sales are dated at midnight of the working day, and Sum is quantity times price.
        insert.insert(r.guid(), hospital.unit, corp,
                      SampleCalendar::dateTimeText(b.calendar.day(day), 0), hospital.id, product.id,
                      quantity, quantity * product.price);
    }
}

void SampleActivityWriter::businessSales(qint64 count)
{
    SampleRandom &r = b.random;
    // Without distributors, no business sale is written.
    if (b.corps.empty())
        return;
    BulkInsert insert(
        b.handle,
        "INSERT INTO BusinessSales (BusinessSaleID, DepartmentID, Date, "
        "BusinessCorpID, ProductID, Quantity, Remark, Sum) VALUES (?, ?, ?, ?, ?, "
        "?, ?, ?)");
    for (qint64 i = 0; i < count; ++i) {
        const int day = dayOf(i, count);
        const auto &corp = b.corps[std::size_t(r.uniform(0, qint64(b.corps.size()) - 1))];
        const auto &product = b.products[std::size_t(r.uniform(0, qint64(b.products.size()) - 1))];
        const qint64 quantity = r.low(20, 1000) * 10;
        // Distributors buy at 70 to 85 per cent of the price, to the fen.
        const qint64 discount = r.uniform(70, 85);
        // product.price / 100 drops any remainder; adding 50 before dividing by 100 rounds to the
        // nearest unit. For example, 500 × 12 × 80 = 480000, which becomes 4800.
        const qint64 sum
            = SampleBookContext::fen((quantity * (product.price / 100) * discount + 50) / 100);
        insert.insert(r.guid(), b.offices[std::size_t(corp.office)].id,
                      SampleCalendar::dateTimeText(b.calendar.day(day), 0), corp.id, product.id,
                      quantity, r.percent(10) ? u"按季度结算"_s : QString(), sum);
    }
}

void SampleActivityWriter::trainings()
{
    SampleRandom &r = b.random;
    BulkInsert insert(b.handle,
                           "INSERT INTO Trains (TrainID, DepartmentID, Description, "
                           "StartDate, EndDate, Remark) VALUES (?, ?, ?, ?, ?, ?)");
    BulkInsert attend(b.handle,
                           "INSERT INTO EmployeeTrains (EmployeeID, TrainID) VALUES (?, ?)");
    const QStringList &courses = SampleVocabulary::trainingCourses();
    // Each calendar year gets two head-office courses (o = -1) and, for each office, zero or one
    // course.
    for (int year = b.calendar.first().year(); year <= b.calendar.last().year(); ++year) {
        // Head office runs courses for everyone; each office one of its own.
        for (int o = -1; o < int(b.offices.size()); ++o) {
            const auto &office = o < 0 ? b.head : b.offices[std::size_t(o)];
            const int courseCount = o < 0 ? 2 : int(r.uniform(0, 1));
            for (int c = 0; c < courseCount; ++c) {
                // first and last bound the year's working-day indices within the calendar. A year
                // with none in the calendar gets no course.
                const int first = b.calendar.indexOnOrAfter(QDate(year, 1, 1));
                const int last = b.calendar.indexOnOrAfter(QDate(year + 1, 1, 1)) - 1;
                if (first > last)
                    continue;
                const int day = int(r.uniform(first, last));
                const QDate start = b.calendar.day(day);
                const QDate end = std::min(start.addDays(r.uniform(0, 2)), b.calendar.last());
                const QByteArray id = r.guid();
                const QString course = r.pick(courses);
                // Courses run from 9:00 on the first day to 17:00 on the last, given as seconds
                // after midnight.
                insert.insert(id, o < 0 ? office.units[2].id : office.id, course,
                              SampleCalendar::dateTimeText(start, 9 * 3600),
                              SampleCalendar::dateTimeText(end, 17 * 3600),
                              u"%1年度%2"_s.arg(year).arg(course));
                std::vector<int> pool;
                if (o < 0) {
                    for (std::size_t e = 0; e < b.employees.size(); ++e)
                        pool.push_back(int(e));
                } else {
                    pool = office.staff;
                }
                // Attendees are drawn from everyone for head-office courses, or from the office's
                // staff otherwise. Only people who had joined by the start day count, and at most
                // 3 to 20 of them are kept after shuffling.
                std::erase_if(pool,
                              [&](int e) { return b.employees[std::size_t(e)].joined > start; });
                r.shuffle(pool);
                pool.resize(std::min<std::size_t>(pool.size(), std::size_t(r.uniform(3, 20))));
                for (int e : pool)
                    attend.insert(b.employees[std::size_t(e)].id, id);
            }
        }
    }
}
