/*
 * Wraps one prepared sqlite3_stmt. The constructor compiles the SQL or throws, bind converts each
 * QVariant by its type, and step advances rows and turns errors into DatabaseError. The column
 * readers hand back cells straight from SQLite. The views from utf8 and blob point into SQLite's
 * memory and hold only until the next step, reset or finalize.
 */
#include "book/sqlitestatement.h"

#include "book/bookconnection.h"
#include "book/errors.h"

#include <QByteArray>

#include <sqlite3.h>

// Delegates, so a closed connection's null handle meets the check in the other constructor.
SqliteStatement::SqliteStatement(const QSqlDatabase &db, const QString &sql)
    : SqliteStatement(BookConnection::nativeHandle(db), sql)
{
}

SqliteStatement::SqliteStatement(sqlite3 *db, const QString &sql)
    : m_db(db)
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("账簿未打开。"));
    const QByteArray text = sql.toUtf8();
    // Only the first statement of the text is compiled; the tail is not kept, so any further
    // statements are ignored.
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
        fail();
    if (!m_statement) // only white space or a comment
        throw DatabaseError(QStringLiteral("No statement to run: %1").arg(sql));
}

SqliteStatement::~SqliteStatement()
{
    // sqlite3_finalize accepts a null statement and ends any read still in progress.
    sqlite3_finalize(m_statement);
}

void SqliteStatement::fail() const
{
    throw DatabaseError::fromEngine(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

int SqliteStatement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_statement);
}

QString SqliteStatement::parameterName(int index) const
{
    return QString::fromUtf8(sqlite3_bind_parameter_name(m_statement, index));
}

void SqliteStatement::bind(int index, const QVariant &value)
{
    int result = SQLITE_OK;
    // An invalid QVariant and a typed null both bind SQL NULL.
    if (!value.isValid() || value.isNull()) {
        result = sqlite3_bind_null(m_statement, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            // Every integral type, bool included, binds as a 64-bit integer: true becomes 1.
            result = sqlite3_bind_int64(m_statement, index, value.toLongLong());
            break;
        case QMetaType::Float:
        case QMetaType::Double:
            result = sqlite3_bind_double(m_statement, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because the local array goes at the
            // end of the block.
            result = sqlite3_bind_blob64(m_statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Any other type, strings and dates among them, binds as its QVariant text in UTF-16;
            // the length is in bytes, twice the character count.
            const QString text = value.toString();
            result = sqlite3_bind_text16(m_statement, index, text.utf16(), int(text.size() * sizeof(char16_t)),
                                         SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (result != SQLITE_OK)
        fail();
}

bool SqliteStatement::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    // The message belongs to the failed step; reset would replace it.
    const DatabaseError error = DatabaseError::fromEngine(QString::fromUtf8(sqlite3_errmsg(m_db)));
    // The reset returns the statement to its start, so it can be stepped again after the throw.
    sqlite3_reset(m_statement);
    throw error;
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QString SqliteStatement::columnName(int column) const
{
    // Double quotes are removed, so a column written as "Name" reads as Name.
    return QString::fromUtf8(sqlite3_column_name(m_statement, column)).remove(u'"');
}

QString SqliteStatement::declaredType(int column) const
{
    // Empty for an expression column, which has no declared type.
    return QString::fromUtf8(sqlite3_column_decltype(m_statement, column));
}

EngineStatement::CellType SqliteStatement::cellType(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return CellType::Integer;
    case SQLITE_FLOAT:
        return CellType::Real;
    case SQLITE_TEXT:
        return CellType::Text;
    case SQLITE_BLOB:
        return CellType::Blob;
    default:
        return CellType::Null;
    }
}

qint64 SqliteStatement::int64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QByteArrayView SqliteStatement::utf8(int column) const
{
    // The text first, then its length, as SQLite asks.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(text, sqlite3_column_bytes(m_statement, column));
}

QByteArrayView SqliteStatement::blob(int column) const
{
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
    // A NULL cell or a zero-length blob gives a null pointer with length 0.
    return QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column));
}
