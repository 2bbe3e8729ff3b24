#pragma once

#include "book/enginestatement.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// EngineStatement on the SQLite handle beneath a connection, read straight
// through the engine's C interface (no QVariant per cell). It is finalized
// when it goes, so a result left half-read (an exception while reading) never
// keeps its read lock on the book. Failures throw DatabaseError with the
// engine's message. Code outside the row-source engine that is SQLite's own
// (the schema cache reading PRAGMAs, the settings store) uses it directly.
class SqliteStatement : public EngineStatement
{
public:
    // Throws DatabaseError when the connection is not an open SQLite one or the statement is refused.
    SqliteStatement(const QSqlDatabase &db, const QString &sql);
    SqliteStatement(sqlite3 *db, const QString &sql);
    ~SqliteStatement() override;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    int parameterCount() const override;
    QString parameterName(int index) const override;
    void bind(int index, const QVariant &value) override;
    bool step() override;
    void reset() override;
    int columnCount() const override;
    QString columnName(int column) const override;
    QString declaredType(int column) const override;
    CellType cellType(int column) const override;
    qint64 int64(int column) const override;
    double real(int column) const override;
    QByteArrayView utf8(int column) const override;
    QByteArrayView blob(int column) const override;

    sqlite3_stmt *handle() const { return m_statement; }

private:
    [[noreturn]] void fail() const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};
