#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

// One prepared statement of the book's database engine, stepped row by row
// and read cell by cell in the engine's own types, so that a million rows
// make no QVariant per cell. Parameters are numbered from 1, columns from 0.
// Failures throw DatabaseError with the engine's message. Made by
// BookEngine::prepare; finalized when it goes, so a result left half-read
// never keeps the book locked.
class EngineStatement
{
public:
    enum class CellType { Null, Integer, Real, Text, Blob };

    virtual ~EngineStatement() = default;

    virtual int parameterCount() const = 0;
    // The name with its prefix (":Name"); empty for "?".
    virtual QString parameterName(int index) const = 0;
    // Binds a value in its SQL form: null, a number, text or bytes; anything
    // else binds as its text.
    virtual void bind(int index, const QVariant &value) = 0;

    // Runs to the next row; false when there is none.
    virtual bool step() = 0;
    // Back to before the first row, bindings kept.
    virtual void reset() = 0;

    virtual int columnCount() const = 0;
    // The column's name as the result gives it, quotes removed.
    virtual QString columnName(int column) const = 0;
    // The type the schema declares for a column of a table; empty for an expression.
    virtual QString declaredType(int column) const = 0;

    // Cells of the current row.
    virtual CellType cellType(int column) const = 0;
    virtual qint64 int64(int column) const = 0;
    virtual double real(int column) const = 0;
    // Text as UTF-8 and bytes; valid until the next step.
    virtual QByteArrayView utf8(int column) const = 0;
    virtual QByteArrayView blob(int column) const = 0;

    // A cell as QtSql would give it: qint64, double, QString, QByteArray or null.
    QVariant value(int column) const;
    QString text(int column) const { return QString::fromUtf8(utf8(column)); }
};
