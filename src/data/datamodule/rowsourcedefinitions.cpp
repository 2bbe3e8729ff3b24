/*
 * Builds the definition of every row source the data module opens: a name, a table or SQL
 * statement, an optional key and sort column, and fields with captions, widths, flags, formats and
 * lookups. Small builders each return a changed copy of a FieldDefinition, so a field is described
 * by nesting them, as in money(shown(...)), and the per-table lists share pieces such as the audit
 * columns. makeDefinitions() assembles the list, all() keeps it in a static for the rest of the
 * run, and find() searches it by name without regard to case.
 */
#include "datamodule/rowsourcedefinitions.h"

#include "datamodule/zavoradata.h"
#include "rowsource/recordref.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

// The data module's row source `Member`, as the list a lookup reads.
template<auto Member>
RowSource &list(TZavoraData &data)
{
    // The member pointer is a template argument, so each instantiation is a separate plain
    // function that can be passed as a LookupList and applied later to whichever data module is
    // given.
    return data.*Member;
}

// ---- Field builders

FieldDefinition shown(const QString &name, const QString &label = {}, int width = 0)
{
    FieldDefinition f;
    f.name = name;
    f.label = label;
    f.width = width;
    return f;
}

FieldDefinition hidden(const QString &name, const QString &label = {})
{
    FieldDefinition f = shown(name, label);
    // The flags are assigned Hidden rather than ORed; further bits are added afterwards through
    // withFlags() or required().
    f.flags = FieldDefinition::Hidden;
    return f;
}

FieldDefinition withFlags(FieldDefinition f, int flags)
{
    // Bits are ORed, so withFlags(f, 0) leaves f unchanged; audit() and linkmanFields(false) rely
    // on that to add nothing.
    f.flags |= flags;
    return f;
}

FieldDefinition withFormat(FieldDefinition f, DisplayFormat format)
{
    f.format = format;
    return f;
}

// A yes/no shown as "√" or blank, centred.
FieldDefinition checkMark(const QString &name, const QString &label)
{
    return withFormat(shown(name, label), DisplayFormat::Check);
}

// A field a record means nothing without: a save that leaves it empty is
// refused with a message naming `label`, the caption the window shows for it
// (for a hidden key, the caption of the lookup that shows it).
FieldDefinition required(FieldDefinition f, const QString &label = {})
{
    // An empty label keeps the field's own caption, so required(shown("Name", ...)) keeps that
    // one, while a hidden key gets the caption of the lookup passed here.
    if (!label.isEmpty())
        f.label = label;
    f.flags |= FieldDefinition::Required;
    return f;
}

// Money in the currency format ("1,234.50"): every amount a list or window shows.
FieldDefinition money(FieldDefinition f)
{
    // Each format builder replaces the format, so when nested only the outermost one counts.
    f.format = DisplayFormat::Currency;
    return f;
}

// A date-time column that holds whole days (stored at midnight): shown, edited
// and exported as its date.
FieldDefinition day(FieldDefinition f)
{
    f.format = DisplayFormat::Day;
    return f;
}

FieldDefinition withWidth(FieldDefinition f, int width)
{
    f.width = width;
    return f;
}

FieldDefinition withType(FieldDefinition f, FieldType type)
{
    f.type = type;
    return f;
}

// `name` shows `result` of the row of `source` whose `lookupKey` (by default
// the same names as `key`) equals this row's `key`.
FieldDefinition lookup(const QString &name, const QString &label, const QString &key, LookupList source,
                 const QString &result, const QString &lookupKey = {}, int width = 0)
{
    FieldDefinition f = shown(name, label, width);
    // The type is set to text here; a later withType() can change it, as employeeTrainFields()
    // does for the dates.
    f.type = FieldType::Text;
    f.keyFields = key;
    f.lookupSource = source;
    // Example: dictionary("HspFeature", ..., "HspFeatureID", ..., "HospitalFetureID") matches this
    // row's HspFeatureID against the dictionary's HospitalFetureID; without the last argument both
    // sides use the same column name.
    f.lookupKeyFields = lookupKey.isEmpty() ? key : lookupKey;
    f.lookupResult = result;
    return f;
}

// A dictionary's Description by the key column of the same name.
FieldDefinition dictionary(const QString &name, const QString &label, const QString &key,
                     LookupList source, const QString &lookupKey = {}, int width = 0)
{
    return lookup(name, label, key, source, u"Description"_s, lookupKey, width);
}

FieldDefinition department(const QString &label = u"部门/办事处"_s, LookupList source = list<&TZavoraData::adsDepartments>)
{
    // Departments show their Name; trainFields() passes the department table's list in place of
    // the default adsDepartments.
    return lookup(u"Department"_s, label, u"DepartmentID"_s, source, u"Name"_s);
}

FieldDefinition employee(const QString &label, int width = 0)
{
    // The caption comes from the caller, as the lists caption the employee column differently.
    return lookup(u"Employee"_s, label, u"EmployeeID"_s, list<&TZavoraData::adsEmployees>, u"Name"_s, {}, width);
}

FieldDefinition product(int width = 0)
{
    // Product and Hospital have fixed captions; only the width varies from list to list.
    return lookup(u"Product"_s, u"产品"_s, u"ProductID"_s, list<&TZavoraData::adsProducts>, u"Name"_s, {}, width);
}

FieldDefinition hospital(int width = 0)
{
    return lookup(u"Hospital"_s, u"医院"_s, u"HospitalID"_s, list<&TZavoraData::adsSHospitals>, u"Name"_s, {}, width);
}

FieldDefinition area(const QString &label = u"地区"_s)
{
    // The key is AreaID on both sides; officeFields() passes its own caption.
    return dictionary(u"Area"_s, label, u"AreaID"_s, list<&TZavoraData::adsSAreas>);
}

// The audit columns and the names of the users in them. `captioned` false
// leaves the two moments without captions (they show their column names).
QList<FieldDefinition> audit(int flags = 0, bool captioned = true)
{
    // flags is captured by reference, so the two user-name lookups get the same extra flags as the
    // two moment columns; the ID, Deleted and Deletion columns stay hidden whatever flags are
    // passed.
    const auto user = [&](const QString &name, const QString &label, const QString &key) {
        // The user is found by UserID in the users list, while this row holds it in
        // Creation_UserID or Modification_UserID.
        return withFlags(lookup(name, label, key, list<&TZavoraData::adsScrUsers>, u"UserName"_s, u"UserID"_s), flags);
    };
    return {
        hidden(u"Creation_UserID"_s),
        user(u"Creation_User"_s, u"创建者"_s, u"Creation_UserID"_s),
        withFlags(shown(u"Creation_DateTime"_s, captioned ? u"创建时间"_s : QString()), flags),
        hidden(u"Modification_UserID"_s),
        user(u"Modification_User"_s, u"修改者"_s, u"Modification_UserID"_s),
        withFlags(shown(u"Modification_DateTime"_s, captioned ? u"修改时间"_s : QString()), flags),
        hidden(u"Deleted"_s),
        hidden(u"Deletion_UserID"_s),
        hidden(u"Deletion_DateTime"_s),
    };
}

// ---- Field lists of the tables and views

QList<FieldDefinition> hospitalFields()
{
    // HspFeature and PotentialAppraise are matched on dictionary keys named unlike this row's
    // columns (HospitalFetureID, PoteApprID), which is why lookupKey is passed for them.
    QList<FieldDefinition> fields{
        hidden(u"HospitalID"_s),
        shown(u"Code"_s, u"编码"_s, 12),
        required(shown(u"Name"_s, u"名称"_s, 26)),
        hidden(u"HspGradeID"_s),
        dictionary(u"HspGrade"_s, u"医院等级"_s, u"HspGradeID"_s, list<&TZavoraData::adsSHspGrades>),
        hidden(u"HspFeatureID"_s),
        dictionary(u"HspFeature"_s, u"医院特色"_s, u"HspFeatureID"_s, list<&TZavoraData::adsSHspFeatures>,
                   u"HospitalFetureID"_s),
        hidden(u"AreaID"_s),
        area(),
        shown(u"Address"_s, u"地址"_s, 30),
        shown(u"Postalcode"_s, u"邮政编码"_s),
        shown(u"Telphone"_s, u"电话"_s, 13),
        shown(u"Fax"_s, u"传真"_s, 13),
        shown(u"ChargeDoctorNum"_s, u"主治医生数"_s),
        shown(u"InDoctorNum"_s, u"住院医生数"_s),
        money(shown(u"StockMoney"_s, u"年西药采购量"_s, 14)),
        hidden(u"UseAppraiseID"_s),
        dictionary(u"UseAppraise"_s, u"用药评价"_s, u"UseAppraiseID"_s, list<&TZavoraData::adsSUsingAppraises>),
        hidden(u"PotentialAppraiseID"_s),
        dictionary(u"PotentialAppraise"_s, u"潜力评级"_s, u"PotentialAppraiseID"_s,
                   list<&TZavoraData::adsSPotentialAppraises>, u"PoteApprID"_s),
        money(shown(u"OutLimit"_s, u"门诊处方限额"_s)),
        money(shown(u"InLimit"_s, u"住院处方限额"_s)),
        shown(u"BedNum"_s, u"床位数"_s),
        shown(u"DailyQty"_s, u"日门诊量"_s),
        shown(u"Remark"_s, u"备注"_s),
        hidden(u"DepartmentID"_s),
        department(),
        shown(u"Spell"_s, u"拼音码"_s),
    };
    // The audit columns always come after Spell.
    return fields + audit();
}

// The contacts; `ofOneHospital` gives the captions and visible columns of the
// list of one hospital's contacts.
QList<FieldDefinition> linkmanFields(bool ofOneHospital)
{
    // listed is Hidden for the one-hospital list and 0 otherwise, so each field wrapped in
    // withFlags(..., listed) shows only in the full contact list.
    const int listed = ofOneHospital ? FieldDefinition::Hidden : 0;
    // HspDepartment is hidden in both variants; the position column is named Position in the
    // one-hospital list and HspPosition in the other, and the telephone captions differ in the
    // same way.
    QList<FieldDefinition> fields{
        hidden(u"LinkmanID"_s),
        required(shown(u"Name"_s, u"姓名"_s)),
        checkMark(u"CanBuyDrug"_s, u"药事委员"_s),
        hidden(u"SexID"_s),
        dictionary(u"SexDesc"_s, u"性别"_s, u"SexID"_s, list<&TZavoraData::adsSSex>),
        hidden(u"HspPositionID"_s),
        dictionary(ofOneHospital ? u"Position"_s : u"HspPosition"_s, u"职位"_s, u"HspPositionID"_s,
                   list<&TZavoraData::adsSHspPositions>),
        hidden(u"HospitalID"_s),
        withFlags(hospital(26), listed),
        withFlags(lookup(u"Area"_s, u"地区"_s, u"HospitalID"_s, list<&TZavoraData::adsSHospitals>, u"Area"_s), listed),
        hidden(u"HspDepartmentID"_s),
        withFlags(dictionary(u"HspDepartment"_s, u"科室"_s, u"HspDepartmentID"_s, list<&TZavoraData::adsSHspDepartments>,
                             u"DepartmentID"_s),
                  FieldDefinition::Hidden),
        withFlags(shown(u"InnerName"_s, u"院内名称"_s), listed),
        hidden(u"TechnicalTitleID"_s),
        withFlags(dictionary(u"TechnicalTitle"_s, u"职称"_s, u"TechnicalTitleID"_s, list<&TZavoraData::adsSTechnicalTitles>),
                  listed),
        withFlags(shown(u"Telephone"_s, ofOneHospital ? u"电话"_s : u"办公电话"_s), listed),
        withFlags(shown(u"Handset"_s, ofOneHospital ? u"手机"_s : u"手机号码"_s), listed),
        withFlags(shown(u"Pager"_s, u"BB机号码"_s), listed),
        hidden(u"UseAppraiseId"_s),
        withFlags(dictionary(u"UseAppraise"_s, u"用药评价"_s, u"UseAppraiseId"_s, list<&TZavoraData::adsSUsingAppraises>,
                             u"UseAppraiseID"_s),
                  listed),
        hidden(u"GoodVisitTimeID"_s),
        withFlags(dictionary(u"GoodVisitTime"_s, u"最佳访问时间"_s, u"GoodVisitTimeID"_s, list<&TZavoraData::adsSGoodVisitTimes>),
                  listed),
        withFlags(shown(u"GoodVisitAddress"_s, u"最佳访问地点"_s), listed),
        withFlags(shown(u"BirthDate"_s, u"出生日期"_s), listed),
        hidden(u"OperSpecialtyID"_s),
        withFlags(dictionary(u"OperSpecialty"_s, u"业务专长"_s, u"OperSpecialtyID"_s,
                             list<&TZavoraData::adsSOperationSpecialties>),
                  listed),
        withFlags(shown(u"School"_s, u"毕业学校"_s), listed),
        hidden(u"EducateDegreeID"_s),
        withFlags(dictionary(u"EducateDegree"_s, u"文化程度"_s, u"EducateDegreeID"_s, list<&TZavoraData::adsSEducateDegrees>),
                  listed),
        hidden(u"EnglishDegreeID"_s),
        withFlags(dictionary(u"EnglishDegree"_s, u"英语等级"_s, u"EnglishDegreeID"_s, list<&TZavoraData::adsSEnglishDegrees>),
                  listed),
        hidden(u"PrelectPerformID"_s),
        withFlags(dictionary(u"PrelectPerform"_s, u"讲课表现"_s, u"PrelectPerformID"_s,
                             list<&TZavoraData::adsSPrelectPerforms>),
                  listed),
        withFlags(shown(u"ResearchWay"_s, u"专业研究方向"_s), listed),
        withFlags(shown(u"Partnet"_s, u"配偶"_s), listed),
        withFlags(shown(u"PatnetCorp"_s, u"配偶单位"_s), listed),
        withFlags(shown(u"PsnAddress"_s, u"住址"_s), listed),
        withFlags(shown(u"PsnPostalcode"_s, u"邮政编码"_s), listed),
        withFlags(shown(u"PsnTelphone"_s, u"住处电话"_s), listed),
        withFlags(shown(u"Remark"_s, u"备注"_s), listed),
        hidden(u"DepartmentID"_s),
        withFlags(department(), listed),
        withFlags(shown(u"Spell"_s, u"拼音码"_s), listed),
    };
    // In the one-hospital list the audit users and moments are hidden along with the other listed
    // fields.
    return fields + audit(listed);
}

// `Age`: the completed years from the birth date to today; computed from the
// row so that it follows an edited birth date at once.
QVariant ageOf(const RecordRef &row)
{
    // A row without a BirthDate value gives an invalid result, shown empty.
    const QVariant birth = row.value(u"BirthDate"_s);
    if (!birth.isValid())
        return {};
    // Completed years: one less while this year's birthday is still to come.
    const QDate born = birth.toDate();
    const QDate today = QDate::currentDate();
    // Example: born in June, today in March of a year 44 later: 44, less one for the birthday
    // still to come, gives 43. Someone born on the 29th of February completes the year only on the
    // 1st of March in a year without that day.
    int age = today.year() - born.year();
    if (today.month() < born.month() || (today.month() == born.month() && today.day() < born.day()))
        --age;
    return age;
}

QList<FieldDefinition> employeeFields()
{
    const int h = FieldDefinition::Hidden;
    // Age is hidden by default and computed for each row by ageOf() from BirthDate, typed Integer
    // as a calculated field.
    FieldDefinition age = shown(u"Age"_s, u"年龄"_s);
    age.type = FieldType::Integer;
    age.flags = h;
    age.calculation = ageOf;
    // The shown fields are exactly those of the employees list's default view in listViews(), in
    // the same order; the rest are hidden but keep their captions.
    QList<FieldDefinition> fields{
        hidden(u"EmployeeID"_s),
        shown(u"Code"_s, u"员工编码"_s),
        // Typed before the list opens: the personnel window's filter reads these types.
        withType(required(shown(u"Name"_s, u"姓名"_s)), FieldType::Text),
        hidden(u"SexID"_s),
        dictionary(u"SexDesc"_s, u"性别"_s, u"SexID"_s, list<&TZavoraData::adsSSex>),
        shown(u"BirthDate"_s, u"出生日期"_s),
        hidden(u"MarriageID"_s),
        dictionary(u"Marriage"_s, u"婚姻状况"_s, u"MarriageID"_s, list<&TZavoraData::adsSMarriages>),
        hidden(u"NativePlaceID"_s),
        dictionary(u"NativePlace"_s, u"籍贯"_s, u"NativePlaceID"_s, list<&TZavoraData::adsSNativePlaces>),
        withType(shown(u"JoinDate"_s, u"雇用日期"_s), FieldType::Date),
        // The posting columns are expressions of the view (the latest change
        // row's value or the employee's own): the engine declares no type.
        withType(hidden(u"PositionID"_s), FieldType::Integer),
        withType(dictionary(u"Position"_s, u"职位"_s, u"PositionID"_s, list<&TZavoraData::adsSPositions>), FieldType::Text),
        withType(hidden(u"DepartmentID"_s), FieldType::Guid),
        department(),
        hidden(u"PsnAreaID"_s),
        dictionary(u"PsnArea"_s, u"地区"_s, u"PsnAreaID"_s, list<&TZavoraData::adsSAreas>, u"AreaID"_s),
        age,
        hidden(u"EducateDegreeID"_s),
        withFlags(dictionary(u"EducateDegree"_s, u"学历"_s, u"EducateDegreeID"_s, list<&TZavoraData::adsSEducateDegrees>), h),
        hidden(u"ProcreateID"_s),
        withFlags(dictionary(u"Procreate"_s, u"生育状况"_s, u"ProcreateID"_s, list<&TZavoraData::rmdSProcreates>), h),
        money(withType(hidden(u"Pay"_s, u"薪金"_s), FieldType::Money)),
        withType(hidden(u"PayGradeID"_s), FieldType::Integer),
        withFlags(dictionary(u"PayGrade"_s, u"薪金级别"_s, u"PayGradeID"_s, list<&TZavoraData::adsSPayGrades>), h),
        hidden(u"Telphone"_s, u"电话"_s),
        hidden(u"Handset"_s, u"手机号码"_s),
        hidden(u"Pager"_s, u"寻呼机号码"_s),
        hidden(u"BargainCode"_s, u"合同编号"_s),
        hidden(u"BargainID"_s),
        hidden(u"IDCardNo"_s, u"身份证号码"_s),
        hidden(u"PsnAddress"_s, u"地址"_s),
        hidden(u"PsnTelphone"_s, u"电话"_s),
        hidden(u"PsnPostalcode"_s, u"邮政编码"_s),
        hidden(u"EMail"_s, u"电子邮件"_s),
        hidden(u"UrgencyLinkman"_s, u"紧急联系人"_s),
        hidden(u"ArchivesWhere"_s, u"档案去向"_s),
        day(hidden(u"ArchivesAttachDate"_s, u"档案挂靠日期"_s)),
        hidden(u"InsuranceCode"_s, u"保险编号"_s),
        day(hidden(u"InsuranceDate"_s, u"保险购买日期"_s)),
        hidden(u"InsuranceGradeID"_s),
        withFlags(dictionary(u"InsuranceGrade"_s, u"保险级别"_s, u"InsuranceGradeID"_s, list<&TZavoraData::adsSInsuranceGrades>),
                  h),
        hidden(u"Photo"_s, u"相片"_s),
        hidden(u"Remark"_s, u"备注"_s),
        hidden(u"FinishSchool"_s, u"毕业学校"_s),
        withType(hidden(u"Active"_s, u"在职"_s), FieldType::Boolean),
        hidden(u"Spell"_s, u"拼音码"_s),
        withType(hidden(u"EmployeeChangeID"_s), FieldType::Guid),
    };
    // audit(h) hides the audit columns as well.
    return fields + audit(h);
}

QList<FieldDefinition> employeeChangeFields(const QString &dateLabel)
{
    // The date caption is the only difference between the two change lists made in
    // makeDefinitions().
    return {
        hidden(u"EmployeeChangeID"_s),
        hidden(u"EmployeeID"_s),
        employee(u"员工"_s),
        day(required(shown(u"Date"_s, dateLabel))),
        hidden(u"DepartmentID"_s),
        department(),
        hidden(u"PositionID"_s),
        dictionary(u"Position"_s, u"职位"_s, u"PositionID"_s, list<&TZavoraData::adsSPositions>),
        money(shown(u"Pay"_s, u"薪金"_s)),
        hidden(u"PayGradeID"_s),
        dictionary(u"PayGrade"_s, u"薪金级别"_s, u"PayGradeID"_s, list<&TZavoraData::adsSPayGrades>),
    };
}

QList<FieldDefinition> departmentFields()
{
    return {
        hidden(u"DepartmentID"_s),
        required(shown(u"Name"_s, u"名称"_s)),
        hidden(u"Type"_s),
        hidden(u"OfficeID"_s),
        hidden(u"Spell"_s, u"拼音码"_s),
    };
}

QList<FieldDefinition> officeFields()
{
    return {
        hidden(u"OfficeID"_s),
        required(shown(u"Name"_s, u"名称"_s)),
        hidden(u"AreaID"_s),
        area(u"所在地区"_s),
        hidden(u"CityID"_s),
        shown(u"Remark"_s, u"备注"_s),
    };
}

QList<FieldDefinition> visitFields()
{
    // The keys come first, all hidden; the EmployeeID check reports the caption of the Employee
    // lookup, as the key has none of its own.
    return {
        hidden(u"VisitID"_s),
        required(hidden(u"EmployeeID"_s), u"雇员"_s),
        hidden(u"HospitalID"_s),
        hidden(u"HspDepartmentID"_s),
        hidden(u"LinkmanID"_s),
        hidden(u"ProductID"_s),
        hidden(u"EffectEvaluateID"_s),
        hidden(u"VoucherID"_s),
        employee(u"雇员"_s, 15),
        required(shown(u"Date"_s, u"日期"_s, 15)),
        product(30),
        hospital(40),
        dictionary(u"HspDepartment"_s, u"科室"_s, u"HspDepartmentID"_s, list<&TZavoraData::adsSHspDepartments>,
                   u"DepartmentID"_s),
        lookup(u"Linkman"_s, u"被访人"_s, u"LinkmanID"_s, list<&TZavoraData::adsLinkmans>, u"Name"_s, {}, 15),
        shown(u"Sale"_s, u"销量"_s),
        money(shown(u"Expense"_s, u"开支"_s, 15)),
        dictionary(u"EffectEvaluate"_s, u"效果估计"_s, u"EffectEvaluateID"_s, list<&TZavoraData::adsSEffectEvaluates>, {}, 20),
        dictionary(u"Voucher"_s, u"凭证"_s, u"VoucherID"_s, list<&TZavoraData::adsSVouchers>, {}, 10),
        hidden(u"Remark"_s, u"备注"_s),
    };
}

QList<FieldDefinition> dailyExpenseFields()
{
    // ExpenseType shows the Description of the SExpenses row whose ExpenseID equals this row's
    // ExpenseTypeID.
    return {
        hidden(u"DailyExpenseID"_s),
        required(hidden(u"EmployeeID"_s), u"雇员"_s),
        hidden(u"ExpenseTypeID"_s),
        dictionary(u"ExpenseType"_s, u"类别"_s, u"ExpenseTypeID"_s, list<&TZavoraData::adsExpenses>, u"ExpenseID"_s, 30),
        employee(u"雇员"_s),
        required(shown(u"Date"_s, u"日期"_s, 15)),
        money(shown(u"Expense"_s, u"开支"_s)),
        hidden(u"Remark"_s, u"备注"_s),
    };
}

// In the order of the list's default view, so that the window and the export
// show the same columns in the same order. Widths: the names and addresses of
// promotions run long.
QList<FieldDefinition> ployFields()
{
    // Expense and ExpenseSum carry the same caption; the ploies default view names ExpenseSum, so
    // that is the one the list shows.
    return {
        hidden(u"PloyID"_s),
        required(shown(u"Description"_s, u"名称"_s, 36)),
        hidden(u"ProductID"_s),
        product(20),
        hidden(u"AreaID"_s),
        withWidth(area(), 8),
        required(shown(u"BeginDate"_s, u"开始日期"_s, 12)),
        shown(u"EndDate"_s, u"结束日期"_s, 12),
        money(shown(u"Expense"_s, u"开支"_s)),
        // The participants' expenses, which the list shows as its "开支"; the
        // engine adds ten-thousandths, so the sum stays exact. Not a column of
        // the view, so never written: the promotion window keeps it in step
        // with the participants it saves.
        money(withType(shown(u"ExpenseSum"_s, u"开支"_s, 14), FieldType::Money)),
        hidden(u"PloyTypeID"_s),
        dictionary(u"PloyType"_s, u"类型"_s, u"PloyTypeID"_s, list<&TZavoraData::adsSPloyTypes>, {}, 12),
        hidden(u"DepartmentID"_s),
        withWidth(department(u"主持部门"_s), 14),
        hidden(u"EffectID"_s),
        dictionary(u"Effect"_s, u"效果"_s, u"EffectID"_s, list<&TZavoraData::adsSEffectEvaluates>, u"EffectEvaluateID"_s, 8),
        shown(u"Address"_s, u"地址"_s, 36),
        hidden(u"Remark"_s),
        shown(u"Sale"_s, u"销量"_s),
    };
}

QList<FieldDefinition> ployEmployeeFields()
{
    // PloyID is the parameter the participants are read for; EmployeeID is required with the
    // caption of its lookup.
    return {
        hidden(u"PloyID"_s),
        required(hidden(u"EmployeeID"_s), u"雇员"_s),
        employee(u"雇员"_s, 10),
        hidden(u"PloyRoleID"_s),
        dictionary(u"PloyRole"_s, u"角色"_s, u"PloyRoleID"_s, list<&TZavoraData::adsSPloyRoles>, {}, 12),
        // Four decimals: the equal split's shares differ in the last of them.
        withFormat(shown(u"Expense"_s, u"开支"_s, 12), DisplayFormat::Exact),
    };
}

QList<FieldDefinition> businessCorpLookup()
{
    // Shared by both sales lists, which place it differently: after the amount in product sales,
    // before the quantity in business sales.
    return {
        hidden(u"BusinessCorpID"_s),
        lookup(u"BusinessCorp"_s, u"商业公司"_s, u"BusinessCorpID"_s, list<&TZavoraData::adsBusinessCorps>, u"Name"_s),
    };
}

// Both sales lists keep their fields in the order of their default views, so
// the windows show the columns as the export writes them.
QList<FieldDefinition> productSaleFields()
{
    // Department is defined but hidden, and Remark stays hidden here while business sales show it.
    return QList<FieldDefinition>{
               hidden(u"ProductSaleID"_s),
               hidden(u"DepartmentID"_s),
               withFlags(department(u"部门"_s), FieldDefinition::Hidden),
               required(hidden(u"ProductID"_s), u"产品"_s),
               product(43),
               day(required(shown(u"Date"_s, u"日期"_s, 20))),
               hidden(u"HospitalID"_s),
               hospital(47),
               shown(u"Quantity"_s, u"数量"_s),
               money(shown(u"Sum"_s, u"金额"_s, 29)),
           }
           + businessCorpLookup()
           + QList<FieldDefinition>{
               hidden(u"Remark"_s, u"备注"_s),
           };
}

QList<FieldDefinition> businessSaleFields()
{
    return QList<FieldDefinition>{
               hidden(u"BusinessSaleID"_s),
               hidden(u"DepartmentID"_s),
               withFlags(department(u"部门"_s), FieldDefinition::Hidden),
               required(hidden(u"ProductID"_s), u"产品"_s),
               product(43),
               day(required(shown(u"Date"_s, u"日期"_s))),
           }
           + businessCorpLookup()
           + QList<FieldDefinition>{
               shown(u"Quantity"_s, u"数量"_s),
               money(shown(u"Sum"_s, u"金额"_s, 29)),
               shown(u"Remark"_s, u"备注"_s),
           };
}

QList<FieldDefinition> businessCorpFields()
{
    QList<FieldDefinition> fields{
        hidden(u"BusinessCorpID"_s),
        shown(u"Code"_s, u"编码"_s),
        required(shown(u"Name"_s, u"名称"_s)),
        hidden(u"AreaID"_s),
        area(),
        shown(u"Address"_s, u"地址"_s),
        shown(u"Postalcode"_s, u"邮政编码"_s),
        shown(u"Fax"_s, u"传真"_s),
        shown(u"Telphone"_s, u"电话"_s),
        shown(u"Remark"_s, u"备注"_s),
        shown(u"Spell"_s, u"拼音码"_s),
    };
    // audit(0, false) shows the user names and leaves the two moments captioned with their column
    // names.
    return fields + audit(0, false);
}

QList<FieldDefinition> productFields()
{
    QList<FieldDefinition> fields{
        shown(u"ProductID"_s, u"产品ID"_s),
        shown(u"Code"_s, u"产品代码"_s),
        required(shown(u"Name"_s, u"名称"_s)),
        shown(u"Unit"_s, u"单位"_s),
        shown(u"Type"_s, u"剂型"_s),
        shown(u"Dosage"_s, u"剂量"_s),
        shown(u"Pack"_s, u"包装"_s),
        money(shown(u"Price"_s, u"单价"_s)),
        shown(u"Photo"_s, u"照片"_s),
        shown(u"Spell"_s, u"拼音码"_s),
        checkMark(u"Active"_s, u"使用中"_s),
    };
    return fields + audit();
}

QList<FieldDefinition> trainFields()
{
    // Departments are looked up in the department table's list (adsSDepartments) rather than the
    // view's.
    return {
        hidden(u"TrainID"_s),
        hidden(u"DepartmentID"_s),
        required(shown(u"Description"_s, u"名称"_s, 20)),
        day(shown(u"StartDate"_s, u"开始日期"_s)),
        day(shown(u"EndDate"_s, u"结束日期"_s)),
        department(u"部门/办事处"_s, list<&TZavoraData::adsSDepartments>),
        shown(u"Remark"_s, u"备注"_s),
    };
}

QList<FieldDefinition> employeeTrainFields()
{
    // Every training field looks up the Trains row by TrainID; the DateTime ones also get the Day
    // format, while the description stays text.
    const auto train = [](const QString &name, const QString &label, const QString &result, FieldType type) {
        FieldDefinition f = withType(lookup(name, label, u"TrainID"_s, list<&TZavoraData::adsTrains>, result), type);
        return type == FieldType::DateTime ? day(f) : f;
    };
    return {
        hidden(u"EmployeeID"_s),
        required(hidden(u"TrainID"_s), u"培训名称"_s),
        train(u"Train"_s, u"培训名称"_s, u"Description"_s, FieldType::Text),
        train(u"StartDate"_s, u"开始日期"_s, u"StartDate"_s, FieldType::DateTime),
        train(u"EndDate"_s, u"结束日期"_s, u"EndDate"_s, FieldType::DateTime),
    };
}

QList<FieldDefinition> corporationFields()
{
    return {
        hidden(u"CorporationID"_s),
        shown(u"Name"_s, u"名称"_s),
        hidden(u"AreaID"_s),
        area(),
        shown(u"Address"_s, u"地址"_s),
        shown(u"Telphone"_s, u"电话"_s),
        shown(u"Postalcode"_s, u"邮编"_s),
        shown(u"Fax"_s, u"传真"_s),
    };
}

// ---- Row source builders

RowSourceDefinition table(const QString &name, const QString &table, const QList<FieldDefinition> &fields = {},
                    const QString &orderBy = {})
{
    // A table definition leaves sql empty and a statement definition leaves table empty; that is
    // how the two kinds differ here.
    RowSourceDefinition definition;
    definition.name = name;
    definition.table = table;
    definition.orderBy = orderBy;
    definition.fields = fields;
    return definition;
}

RowSourceDefinition statement(const QString &name, const QString &sql, const QList<FieldDefinition> &fields = {},
                        bool batch = false)
{
    RowSourceDefinition definition;
    definition.name = name;
    definition.sql = sql;
    // batch is set by the callers that read one master's rows (detail() and several per-employee,
    // per-hospital and per-promotion lists); the other statements leave it false.
    definition.batch = batch;
    definition.fields = fields;
    return definition;
}

RowSourceDefinition keyed(RowSourceDefinition definition, const QString &keyFields)
{
    // Every source given a key here reads a view, either directly or through a statement.
    definition.keyFields = keyFields;
    return definition;
}

// A detail of a hospital or contact, read for the master's key.
RowSourceDefinition detail(const QString &name, const QString &table, const QString &masterKey,
                     const QList<FieldDefinition> &fields)
{
    // Example: detail("adsLinkmanFamily", "LinkmanFamily", "LinkmanID", ...) gives SELECT * FROM
    // LinkmanFamily WHERE LinkmanID = :LinkmanID, with a hidden LinkmanID field put first and
    // batch set; arg() fills both %2 with the key.
    return statement(name, u"SELECT * FROM %1 WHERE %2 = :%2"_s.arg(table, masterKey),
                     QList<FieldDefinition>{hidden(masterKey)} + fields, true);
}

QList<RowSourceDefinition> makeDefinitions()
{
    // Dictionaries come first, then the memory list, the business sources, the system, ini and
    // report tables, and last the two scratch sources.
    QList<RowSourceDefinition> definitions;
    // Dictionaries read by statement, then by table, all ordered by Index.
    const auto dictionaryOf = [](const QString &key, bool withSpell = false) {
        // Each dictionary is its hidden key plus a shown Description; withSpell adds a hidden
        // Spell, given only to SHspDepartments and SLikes.
        QList<FieldDefinition> fields{hidden(key), shown(u"Description"_s, u"名称"_s)};
        if (withSpell)
            fields << hidden(u"Spell"_s, u"拼音码"_s);
        return fields;
    };
    const QList<std::pair<QString, QString>> byStatement{
        {u"SPositions"_s, u"PositionID"_s},
        {u"SSex"_s, u"SexID"_s},
        {u"SAreas"_s, u"AreaID"_s},
        {u"SEducateDegrees"_s, u"EducateDegreeID"_s},
        {u"SHspGrades"_s, u"HspGradeID"_s},
        {u"SHspFeatures"_s, u"HospitalFetureID"_s},
        {u"SUsingAppraises"_s, u"UseAppraiseID"_s},
        {u"SPotentialAppraises"_s, u"PoteApprID"_s},
        {u"SHspPositions"_s, u"HspPositionID"_s},
        {u"STechnicalTitles"_s, u"TechnicalTitleID"_s},
        {u"SOperationSpecialties"_s, u"OperSpecialtyID"_s},
        {u"SEnglishDegrees"_s, u"EnglishDegreeID"_s},
        {u"SGoodVisitTimes"_s, u"GoodVisitTimeID"_s},
        {u"SPrelectPerforms"_s, u"PrelectPerformID"_s},
        {u"SHspDepartments"_s, u"DepartmentID"_s},
        {u"SLikes"_s, u"LikeID"_s},
    };
    for (const auto &[t, key] : byStatement) {
        // Each is named "ads" plus the table, reads all its columns and is sorted by Index.
        // Example: SAreas gives adsSAreas with SELECT * FROM SAreas and the key AreaID.
        RowSourceDefinition definition = statement(u"ads"_s + t, u"SELECT * FROM "_s + t,
                                       dictionaryOf(key, t == u"SHspDepartments"_s || t == u"SLikes"_s));
        definition.orderBy = u"Index"_s;
        definitions << definition;
    }
    const QList<std::tuple<QString, QString, QString>> byTable{
        {u"adsSVouchers"_s, u"SVouchers"_s, u"VoucherID"_s},
        {u"adsSEffectEvaluates"_s, u"SEffectEvaluates"_s, u"EffectEvaluateID"_s},
        {u"adsSExpenseTypes"_s, u"SExpenseTypes"_s, u"ExpenseTypeID"_s},
        {u"adsSPloyTypes"_s, u"SPloyTypes"_s, u"PloyTypeID"_s},
        {u"adsSPayGrades"_s, u"SPayGrades"_s, u"PayGradeID"_s},
        {u"adsSInsuranceGrades"_s, u"SInsuranceGrades"_s, u"InsuranceGradeID"_s},
        {u"adsSMarriages"_s, u"SMarriages"_s, u"MarriageID"_s},
        {u"adsExpenses"_s, u"SExpenses"_s, u"ExpenseID"_s},
    };
    // These carry their own source names: the expense items table SExpenses opens as adsExpenses.
    for (const auto &[name, t, key] : byTable)
        definitions << table(name, t, dictionaryOf(key), u"Index"_s);
    // Promotion roles and native places are table sources given no Index order.
    definitions << table(u"adsSPloyRoles"_s, u"SPloyRoles"_s, dictionaryOf(u"PloyRoleID"_s))
          << table(u"adsSNativePlaces"_s, u"SNativePlaces"_s, dictionaryOf(u"NativePlaceID"_s));
    // The memory list: no source of its own (the data module fills it).
    RowSourceDefinition procreates;
    procreates.name = u"rmdSProcreates"_s;
    // It carries only its name: no table, statement or fields.
    definitions << procreates;

    // Shared by the full employee list and the one-employee source, which appends its WHERE clause
    // after a line break; both use employeeFields(), whose Age is computed by ageOf().
    const QString employeesStatement = uR"(SELECT *, DateDiff("yyyy", BirthDate,Now()) AS Age FROM EmployeesView)"_s;
    // Several field lists serve more than one source: hospitalFields() for the statement and the
    // table over HospitalsView, linkmanFields() in both variants, employeeChangeFields() with two
    // date captions, and departmentFields() for the view, the table and the one-department
    // statement.
    definitions << keyed(statement(u"adsHospitals"_s, u"SELECT * FROM HospitalsView"_s, hospitalFields()), u"HospitalID"_s)
          << keyed(table(u"adsSHospitals"_s, u"HospitalsView"_s, hospitalFields()), u"HospitalID"_s)
          << detail(u"adsHspCompetitiveProducts"_s, u"HspCompetitiveProducts"_s, u"HospitalID"_s,
                    {shown(u"Product"_s, u"产品"_s), shown(u"CompCorp"_s, u"公司"_s)})
          << detail(u"adsHspSpecialDepartments"_s, u"HspSpecialDepartments"_s, u"HospitalID"_s,
                    {hidden(u"HspSpecialDepartmenttID"_s),
                     dictionary(u"HspDepartment"_s, u"科室"_s, u"HspSpecialDepartmenttID"_s,
                                list<&TZavoraData::adsSHspDepartments>, u"DepartmentID"_s)})
          << detail(u"adsHospitalProducts"_s, u"HospitalProducts"_s, u"HospitalID"_s,
                    {hidden(u"ProductID"_s), product()})
          << keyed(statement(u"adsHospitalLinkmans"_s, u"SELECT * FROM LinkmansView WHERE HospitalID = :HospitalID"_s,
                             linkmanFields(true), true),
                   u"LinkmanID"_s)
          << keyed(statement(u"adsLinkmans"_s, u"SELECT * FROM LinkmansView"_s, linkmanFields(false)), u"LinkmanID"_s)
          << detail(u"adsLinkmanLikes"_s, u"LinkmanLikes"_s, u"LinkmanID"_s,
                    {hidden(u"LikeID"_s), dictionary(u"Like"_s, u"爱好"_s, u"LikeID"_s, list<&TZavoraData::adsSLikes>)})
          << detail(u"adsLinkmanFamily"_s, u"LinkmanFamily"_s, u"LinkmanID"_s, {shown(u"Family"_s, u"姓名"_s)})
          << detail(u"adsLmReadPublications"_s, u"LmReadPublications"_s, u"LinkmanID"_s,
                    {shown(u"Publication"_s, u"刊物"_s)})
          << detail(u"adsLinkmanJoinAcademies"_s, u"LinkmanJoinAcademies"_s, u"LinkmanID"_s,
                    {shown(u"Academy"_s, u"学会名称"_s, 30), shown(u"Business"_s, u"职务"_s)})
          << table(u"adsProducts"_s, u"Products"_s, productFields())
          << keyed(statement(u"adsEmployees"_s, employeesStatement, employeeFields()), u"EmployeeID"_s)
          << keyed(statement(u"adsEmpProperties"_s, employeesStatement + u"\r\nWHERE EmployeeID = :EmployeeID"_s,
                             employeeFields()),
                   u"EmployeeID"_s)
          << statement(u"adsEmployeeChanges"_s, u"SELECT * FROM EmployeeChanges WHERE EmployeeID = :EmployeeID"_s,
                       employeeChangeFields(u"生效日期"_s), true)
          << table(u"adsSEmployeeChanges"_s, u"EmployeeChanges"_s, employeeChangeFields(u"日期"_s))
          << statement(u"adsEmployeeTrains"_s, u"SELECT * FROM EmployeeTrains WHERE EmployeeID =  :EmployeeID"_s,
                       employeeTrainFields(), true)
          << table(u"adsTrains"_s, u"Trains"_s, trainFields())
          << keyed(statement(u"adsDepartments"_s, u"select * from DepartmentsView"_s, departmentFields()),
                   u"DepartmentID"_s)
          << table(u"adsSDepartments"_s, u"Departments"_s, departmentFields())
          << statement(u"adsDeptProperties"_s, u"SELECT * FROM Departments WHERE DepartmentID = :DeptID"_s,
                       departmentFields())
          << statement(u"adsOfficeProperties"_s, u"SELECT * FROM Offices WHERE OfficeID = :OfficeID"_s, officeFields())
          << table(u"adsOffices"_s, u"Offices"_s, officeFields())
          << keyed(table(u"adsVisits"_s, u"VisitsView"_s, visitFields()), u"VisitID"_s)
          << keyed(table(u"adsDailyExpenses"_s, u"DailyExpensesView"_s, dailyExpenseFields()), u"DailyExpenseID"_s)
          << keyed(statement(u"adsPloies"_s,
                             u"SELECT *, (SELECT SUM(Expense) FROM PloyEmployees WHERE PloyId = PV.PloyID) AS "
                             "ExpenseSum FROM PloiesView AS PV"_s,
                             ployFields()),
                   u"PloyID"_s)
          << statement(u"adsPloyEmployees"_s, u"SELECT * FROM PloyEmployees WHERE PloyID = :PloyID"_s,
                       ployEmployeeFields(), true)
          << keyed(table(u"adstProductSales"_s, u"ProductSalesView"_s, productSaleFields()), u"ProductSaleID"_s)
          << keyed(table(u"adsBusinessSales"_s, u"BusinessSalesView"_s, businessSaleFields()), u"BusinessSaleID"_s)
          << table(u"adsBusinessCorps"_s, u"BusinessCorps"_s, businessCorpFields())
          << statement(u"adsCorporations"_s, u"SELECT * FROM Corporations "_s, corporationFields())
          << statement(u"adsBargains"_s, u"SELECT * FROM Bargains"_s)
          << table(u"adsScrUsers"_s, u"ScrUsers"_s)
          << table(u"adstSPinyin"_s, u"SPinyin"_s)
          << table(u"adstUSysTables"_s, u"USysTables"_s)
          << table(u"adstCurrentDepartments"_s, u"CurrentDepartments"_s)
          << table(u"adsIniFiles"_s, u"IniFiles"_s)
          << table(u"adsIniSections"_s, u"IniSections"_s)
          << table(u"adsIniKeys"_s, u"IniKeys"_s)
          << table(u"adsRBFolder"_s, u"rbFolder"_s, {}, u"FolderID"_s)
          << table(u"adsRBItem"_s, u"rbItem"_s, {}, u"FolderID"_s)
          << statement(u"adsDictionaryTables"_s,
                       u"SELECT Name AS TableName, Description AS Caption, Type AS Properties\r\n"
                       "FROM USysTables WHERE InStr(1, Type, 'D') > 0"_s,
                       {shown(u"Caption"_s), hidden(u"TableName"_s), hidden(u"Properties"_s)});
    // One definition object is appended twice under two names; the list stores copies, so each
    // entry keeps the name it had when appended.
    RowSourceDefinition scratch;
    scratch.name = u"adsDictionaryQuery"_s;
    definitions << scratch;
    scratch.name = u"adsQuery"_s;
    definitions << scratch;
    return definitions;
}

} // namespace

namespace RowSourceDefinitions {

const QList<RowSourceDefinition> &all()
{
    // Built on the first call and kept for the rest of the run, so the pointers find() returns
    // stay valid.
    static const QList<RowSourceDefinition> definitions = makeDefinitions();
    return definitions;
}

const RowSourceDefinition *find(const QString &name)
{
    // Names match without regard to case: "adssareas" finds adsSAreas, unlike findListView(),
    // which matches exactly.
    for (const RowSourceDefinition &definition : all())
        if (definition.name.compare(name, Qt::CaseInsensitive) == 0)
            return &definition;
    // No definition has that name.
    return nullptr;
}

} // namespace RowSourceDefinitions
