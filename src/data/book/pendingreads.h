#pragma once

#include <QString>

#include <functional>

// Statements left half-read on purpose (a long list read in chunks while the
// program answers input) register here by connection. Whatever writes through
// that connection first has them finish: a write, a savepoint or a rollback
// must never run beside a half-read statement of its own connection, whose
// rows could then come from two states of the book.
namespace PendingReads {

// `finish` reads the rest and ends the statement; `owner` identifies it.
void add(const QString &connectionName, const void *owner, std::function<void()> finish);
void remove(const void *owner);
// Finishes every pending read of the connection (each removes itself).
void finishAll(const QString &connectionName);

} // namespace PendingReads
