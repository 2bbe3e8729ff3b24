#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// One statement prepared on the SQLite handle beneath a connection, read
// straight through the engine's C interface (no QVariant per cell). It is
// finalized when it goes, so a result left half-read (an exception while
// reading) never keeps its read lock on the book. Failures throw
// DatabaseError with the engine's message.
class SqliteStatement
{
public:
    // Throws DatabaseError when the connection is not an open SQLite one or the statement is refused.
    SqliteStatement(const QSqlDatabase &db, const QString &sql);
    SqliteStatement(sqlite3 *db, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Parameters are numbered from 1; the name keeps its prefix (":Name"), "?" has none.
    int parameterCount() const;
    QString parameterName(int index) const;
    // Binds a value in its SQL form (see FieldValue::toSql): null, a number,
    // text or bytes; anything else binds as its text.
    void bind(int index, const QVariant &value);

    // Runs to the next row; false when there is none.
    bool step();
    // Back to before the first row, bindings kept.
    void reset();

    int columnCount() const;
    // The column's name as the result gives it, double quotes removed.
    QString columnName(int column) const;
    // The type the schema declares for a column of a table, empty for an expression.
    QString declaredType(int column) const;
    // A cell of the current row as QtSql would give it: qint64, double, QString, QByteArray or null.
    QVariant value(int column) const;
    qint64 int64(int column) const;
    QString text(int column) const;

    sqlite3_stmt *handle() const { return m_statement; }

private:
    [[noreturn]] void fail() const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};
