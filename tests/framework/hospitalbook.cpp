/*
 * Builds a test book in a temporary program folder, fills its Hospitals table with five rows and
 * its Linkmans table with one row that points at 人民医院, then sets up two row sources over those
 * tables on the same connection. The hospital source sends write failures through a foreign key
 * translator owned by this object. The destructor drops the sources and translator before the
 * connection, so nothing still uses the named connection when it is closed.
 */
#include "hospitalbook.h"

#include "book/bookconnection.h"
#include "book/guid.h"
#include "book/sqlexec.h"
#include "datamodule/foreignkeytranslator.h"
#include "tempprogramfolder.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace {
// Shared by open and close, so the destructor closes exactly the connection the constructor
// opened.
const QString connectionName = u"hospitalbook"_s;
} // namespace

QString HospitalBook::hospitalId(const QString &name)
{
    // An MD5 digest is exactly 16 bytes, which fromRfc4122 reads as a UUID, so the same name
    // always yields the same braced upper-case key and tests can compute a row's key without
    // querying.
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    return QUuid::fromRfc4122(hash).toString(QUuid::WithBraces).toUpper();
}

HospitalBook::HospitalBook()
    : m_folder(std::make_unique<TempProgramFolder>())
{
    m_db = BookConnection::open(m_folder->makeBook(u"hospitals"_s), connectionName);
    const QString insert = u"INSERT INTO Hospitals (HospitalID, Code, Name, Postalcode, StockMoney, BedNum, "
                           "Creation_DateTime, Spell, Remark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
    execSql(m_db, insert, {hospitalId(u"北京医院"_s), u"H01"_s, u"北京医院"_s, u"010010"_s, 12345000, 500,
                           u"2024-03-05 08:30:00"_s, u"BJYY"_s, u"=SUM(A1)"_s});
    // Empty QVariants leave postal code, beds, date and remark null for this row, while the other
    // remarks hold a leading '=', '%' with '_', and a single quote, all sent as bound parameters.
    execSql(m_db, insert, {hospitalId(u"朝阳医院"_s), u"H02"_s, u"朝阳医院"_s, QVariant(), 0, QVariant(),
                           QVariant(), u"CYYY"_s, QVariant()});
    execSql(m_db, insert, {hospitalId(u"人民医院"_s), u"H03"_s, u"人民医院"_s, u"100000"_s, 20000, 0,
                           u"2023-12-31 23:59:59"_s, u"RMYY"_s, u"50%_折扣"_s});
    execSql(m_db, insert, {hospitalId(u"协和医院"_s), u"H04"_s, u"协和医院"_s, u"100730"_s, 5000, 1200,
                           u"2024-01-01 00:00:00"_s, u"XHYY"_s, u"O'Brien"_s});
    execSql(m_db, insert, {hospitalId(u"中山医院"_s), u"H05"_s, u"中山医院"_s, u"200032"_s, 99990000, 900,
                           u"2022-06-15 12:00:00"_s, u"ZSYY"_s, QVariant()});
    // This row gives 人民医院 a referencing row through its derived key.
    execSql(m_db, u"INSERT INTO Linkmans (LinkmanID, Name, HospitalID, Spell) VALUES (?, '张三', ?, 'ZS')"_s,
            {Guid::create().toString(), hospitalId(u"人民医院"_s)});

    m_references = std::make_unique<ForeignKeyTranslator>(m_db);
    m_hospitals = std::make_unique<RowSource>(u"adsHospitals"_s);
    RowSource &h = *m_hospitals;
    h.setDatabase(m_db);
    h.setTableName(u"Hospitals"_s, u"Code"_s);
    h.addField(u"HospitalID"_s, FieldType::Guid).setDisplayLabel(u"医院编号"_s);
    h.addField(u"Code"_s, FieldType::Text).setDisplayLabel(u"代码"_s);
    h.addField(u"Name"_s, FieldType::Text).setDisplayLabel(u"名称"_s);
    h.addField(u"Postalcode"_s, FieldType::Text).setDisplayLabel(u"邮编"_s);
    h.addField(u"StockMoney"_s, FieldType::Money).setDisplayLabel(u"进货金额"_s);
    h.addField(u"BedNum"_s, FieldType::Integer).setDisplayLabel(u"床位数"_s);
    h.addField(u"Creation_DateTime"_s, FieldType::DateTime).setDisplayLabel(u"创建时间"_s);
    h.addField(u"Spell"_s, FieldType::Text).setDisplayLabel(u"拼音码"_s);
    h.addField(u"Remark"_s, FieldType::Memo).setDisplayLabel(u"备注"_s);
    h.addField(u"Deleted"_s, FieldType::Boolean).setDisplayLabel(u"已删除"_s).setVisible(false);
    // The lambda captures this and calls m_references, so the translator must stay alive as long
    // as m_hospitals can write.
    h.setErrorTranslator([this](const WriteFailure &failure) { return m_references->translate(failure); });

    m_linkmans = std::make_unique<RowSource>(u"adsLinkmans"_s);
    m_linkmans->setDatabase(m_db);
    m_linkmans->setTableName(u"Linkmans"_s, u"Name"_s);
    m_linkmans->addField(u"LinkmanID"_s, FieldType::Guid);
    m_linkmans->addField(u"Name"_s, FieldType::Text).setDisplayLabel(u"姓名"_s);
    m_linkmans->addField(u"Spell"_s, FieldType::Text).setDisplayLabel(u"拼音码"_s).setVisible(false);
}

HospitalBook::~HospitalBook()
{
    // Everything holding m_db goes first and m_db itself is cleared, so no copy of the connection
    // remains when it is closed by name.
    m_hospitals.reset();
    m_linkmans.reset();
    m_references.reset();
    m_db = QSqlDatabase();
    BookConnection::close(connectionName);
}

int HospitalBook::hospitalCount() const
{
    // Counts rows in SQL, bypassing the row sources; it is five right after construction.
    return selectValue(m_db, u"SELECT count(*) FROM Hospitals"_s).toInt();
}
