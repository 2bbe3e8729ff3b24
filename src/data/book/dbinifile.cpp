/*
 * Keeps ini-style settings as rows of three linked tables: each file row owns section rows through
 * FileID, and each section row owns key rows through SectionID, which hold the values. Every
 * lookup reads all children of one parent in rowid order through children(), then matches names
 * without regard to case in C++ through findId(). Writes go file, then section, then key, creating
 * each missing row with a new GUID. The typed readers and writers all pass through ReadString or
 * WriteString. The subclasses choose the connection: the open book, or a private connection opened
 * and closed with the object.
 */
#include "book/dbinifile.h"

#include "book/bookconnection.h"
#include "book/errors.h"
#include "book/guid.h"
#include "book/sqlexec.h"
#include "book/transaction.h"
#include "book/zavoradbsetting.h"

#include <QUuid>
#include <QVariant>

namespace {

const QString filesTable = QStringLiteral("IniFiles");
const QString sectionsTable = QStringLiteral("IniSections");
const QString keysTable = QStringLiteral("IniKeys");

// Names owned by the program only: the three tables and their key columns.
QString keyColumn(const QString &table)
{
    if (table == filesTable)
        return QStringLiteral("FileID");
    if (table == sectionsTable)
        return QStringLiteral("SectionID");
    return QStringLiteral("KeyID");
}

} // namespace

TDBIniFile::TDBIniFile(const QSqlDatabase &db, const QString &fileName)
    : m_db(db)
    , m_fileName(fileName)
{
}

QList<TDBIniFile::Row> TDBIniFile::children(const QString &table, const QString &parentColumn,
                                            const QString &parent) const
{
    // Only key rows carry a Value column, so the select list grows by one for IniKeys, and
    // Row.value stays empty for the other tables.
    const bool keys = table == keysTable;
    QString sql = QStringLiteral("SELECT %1, Name%2 FROM %3")
                      .arg(keyColumn(table), keys ? QStringLiteral(", Value") : QString(), table);
    QVariantList values;
    // An empty parentColumn means no filter. It is used for file rows, which have no parent.
    if (!parentColumn.isEmpty()) {
        sql += QStringLiteral(" WHERE %1 = ?").arg(parentColumn);
        values << parent;
    }
    // Ordering by rowid gives insertion order, which is the order ReadSections and ReadSection
    // report.
    sql += QStringLiteral(" ORDER BY rowid");
    QSqlQuery query = execSql(m_db, sql, values);
    QList<Row> rows;
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toString(),
                     keys ? query.value(2).toString() : QString()});
    return rows;
}

QString TDBIniFile::findId(const QString &table, const QString &parentColumn, const QString &parent,
                           const QString &name) const
{
    const QList<Row> rows = children(table, parentColumn, parent);
    // Names are compared here rather than in SQL. When several rows share a name up to letter
    // case, the earliest by rowid wins.
    for (const Row &row : rows)
        if (row.name.compare(name, Qt::CaseInsensitive) == 0)
            return row.id;
    return QString();
}

QString TDBIniFile::fileId() const
{
    return findId(filesTable, QString(), QString(), m_fileName);
}

QString TDBIniFile::sectionId(const QString &section) const
{
    const QString file = fileId();
    return file.isEmpty() ? QString() : findId(sectionsTable, QStringLiteral("FileID"), file, section);
}

QString TDBIniFile::appendRow(const QString &table, const QString &parentColumn, const QString &parent,
                              const QString &name)
{
    // Each new id comes from Guid::create() and is returned, so the caller can link the next level
    // to it.
    const QString id = Guid::create().toString();
    if (parentColumn.isEmpty())
        execSql(m_db, QStringLiteral("INSERT INTO %1 (%2, Name) VALUES (?, ?)").arg(table, keyColumn(table)),
                {id, name});
    else
        execSql(m_db,
                QStringLiteral("INSERT INTO %1 (%2, %3, Name) VALUES (?, ?, ?)")
                    .arg(table, keyColumn(table), parentColumn),
                {id, parent, name});
    return id;
}

QString TDBIniFile::ReadString(const QString &section, const QString &key,
                               const QString &defaultValue) const
{
    for (const Row &row : keysOf(section))
        if (row.name.compare(key, Qt::CaseInsensitive) == 0)
            return row.value;
    return defaultValue;
}

void TDBIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    Transaction tx(m_db);
    QString file = fileId();
    // Each missing level is created before the next lookup, so a write into a new file adds one
    // file row, one section row and one key row.
    if (file.isEmpty())
        file = appendRow(filesTable, QString(), QString(), m_fileName);
    QString sectionKey = findId(sectionsTable, QStringLiteral("FileID"), file, section);
    if (sectionKey.isEmpty())
        sectionKey = appendRow(sectionsTable, QStringLiteral("FileID"), file, section);
    QString keyId = findId(keysTable, QStringLiteral("SectionID"), sectionKey, key);
    if (keyId.isEmpty())
        keyId = appendRow(keysTable, QStringLiteral("SectionID"), sectionKey, key);
    // A new key row is inserted with its Name only. Its Value is set by this UPDATE, the same way
    // as for an existing key.
    execSql(m_db, QStringLiteral("UPDATE IniKeys SET Value = ? WHERE KeyID = ?"), {value, keyId});
    tx.commit();
}

int TDBIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // A missing key gives an empty string, which fails toInt, and so does any non-number. For
    // example "yes" yields defaultValue, while " 42 " yields 42.
    const int value = ReadString(section, key, QString()).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

void TDBIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

bool TDBIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Any nonzero number reads as true. A missing or non-numeric value falls back to defaultValue
    // through its 1/0 form.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TDBIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteInteger(section, key, value ? 1 : 0);
}

QDate TDBIniFile::ReadDate(const QString &section, const QString &key, const QDate &defaultValue) const
{
    // Only ISO "YYYY-MM-DD" text is accepted. Anything else, or a missing key, returns
    // defaultValue.
    const QDate value = QDate::fromString(ReadString(section, key, QString()).trimmed(), Qt::ISODate);
    return value.isValid() ? value : defaultValue;
}

void TDBIniFile::WriteDate(const QString &section, const QString &key, const QDate &value)
{
    WriteString(section, key, value.toString(Qt::ISODate));
}

QStringList TDBIniFile::ReadSections() const
{
    QStringList names;
    const QString file = fileId();
    if (file.isEmpty())
        return names;
    const QList<Row> rows = children(sectionsTable, QStringLiteral("FileID"), file);
    for (const Row &row : rows)
        names << row.name;
    return names;
}

QList<TDBIniFile::Row> TDBIniFile::keysOf(const QString &section) const
{
    const QString sectionKey = sectionId(section);
    return sectionKey.isEmpty() ? QList<Row>() : children(keysTable, QStringLiteral("SectionID"), sectionKey);
}

QStringList TDBIniFile::ReadSection(const QString &section) const
{
    QStringList names;
    for (const Row &row : keysOf(section))
        names << row.name;
    return names;
}

QStringList TDBIniFile::ReadSectionValues(const QString &section) const
{
    QStringList lines;
    for (const Row &row : keysOf(section))
        lines << row.name + QLatin1Char('=') + row.value;
    return lines;
}

void TDBIniFile::EraseSection(const QString &section)
{
    const QString sectionKey = sectionId(section);
    if (sectionKey.isEmpty())
        return;
    // Keys are deleted before their section row, so no key is left pointing at a removed
    // SectionID. Both deletes share one transaction.
    Transaction tx(m_db);
    execSql(m_db, QStringLiteral("DELETE FROM IniKeys WHERE SectionID = ?"), {sectionKey});
    execSql(m_db, QStringLiteral("DELETE FROM IniSections WHERE SectionID = ?"), {sectionKey});
    tx.commit();
}

void TDBIniFile::DeleteKey(const QString &section, const QString &key)
{
    const QString sectionKey = sectionId(section);
    if (sectionKey.isEmpty())
        return;
    const QString keyId = findId(keysTable, QStringLiteral("SectionID"), sectionKey, key);
    // A missing section or key makes this a no-op, with no transaction.
    if (!keyId.isEmpty())
        execSql(m_db, QStringLiteral("DELETE FROM IniKeys WHERE KeyID = ?"), {keyId});
}

TZavoraIniFile::TZavoraIniFile(const QSqlDatabase &book, const QString &fileName)
    : TDBIniFile(book, fileName)
{
    // A second reader on the same connection, for the file "System", independent of this object's
    // own file name.
    TDBIniFile system(book, QStringLiteral("System"));
    const QString common = QStringLiteral("Common");
    const QString department = QStringLiteral("DepartmentID");
    if (system.ReadString(common, department, QString()).isEmpty())
        system.WriteString(common, department, TZavoraDBSetting::HeadOfficeID.toString());
}

namespace {
QString ownConnectionName()
{
    // A fresh UUID for each object keeps connection names apart, so several of these objects can
    // each hold their own connection at once.
    return QStringLiteral("ini-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}
} // namespace

TZavoraDBIniFile::TZavoraDBIniFile(const QString &bookPath, const QString &fileName)
    : TDBIniFile(BookConnection::open(bookPath, ownConnectionName()), fileName)
    , m_connectionName(database().connectionName())
{
}

TZavoraDBIniFile::~TZavoraDBIniFile()
{
    // Order matters here: this object's handle is released before the connection is closed by its
    // name.
    releaseDatabase();
    BookConnection::close(m_connectionName);
}
