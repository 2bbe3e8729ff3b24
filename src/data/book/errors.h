#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

class QSqlError;

// Errors are exceptions that carry the message the user reads. The data layer
// throws them; the window layer shows them (see framework/zavoraapplication.h).
class ZavoraError : public std::runtime_error
{
public:
    explicit ZavoraError(const QString &message);

    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// A refusal or failure of the database engine. The message is in the system's
// wording; an error made from the engine's report (fromEngine) says in Chinese
// what happened and what to do, with the engine's own text as a detail line,
// and keeps that text in engineText().
class DatabaseError : public ZavoraError
{
public:
    explicit DatabaseError(const QString &message, const QString &engineText = {});

    static DatabaseError fromEngine(const QString &engineText);
    static DatabaseError fromEngine(const QSqlError &error);

    // The engine's own text; empty when the error did not come from the engine.
    const QString &engineText() const noexcept { return m_engineText; }
    // The engine's text when there is one, otherwise the message.
    const QString &reason() const noexcept { return m_engineText.isEmpty() ? message() : m_engineText; }

private:
    QString m_engineText;
};

// The caption users know a column by ("名称" for Name); empty when there is none.
using ColumnCaption = std::function<QString(const QString &column)>;

// The Chinese sentence for an error the engine reported (its message as SQLite
// writes it), saying what happened and what to do, naming a column the engine
// names by `caption` where one is given; the engine's text follows on a
// detail line ("详细信息：…").
QString describeEngineError(const QString &engineText, const ColumnCaption &caption = {});

// The text to show for any exception: the carried message of a ZavoraError,
// otherwise what() read as UTF-8.
QString errorMessage(const std::exception &error);
