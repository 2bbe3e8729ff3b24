#pragma once

#include <QString>

#include <stdexcept>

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

// A refusal or failure reported by the database engine, its message as the
// engine wrote it (or rewritten into the system's wording by the data layer).
class DatabaseError : public ZavoraError
{
public:
    using ZavoraError::ZavoraError;
};

// The text to show for any exception: the carried message of a ZavoraError,
// otherwise what() read as UTF-8.
QString errorMessage(const std::exception &error);
