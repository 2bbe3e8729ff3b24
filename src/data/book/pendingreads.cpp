/*
 * Keeps a process-wide list of half-read statements, each tagged with its connection name and an
 * owner pointer. add replaces any entry with the same owner, and finishAll calls each matching
 * finish in turn.
 */
#include "book/pendingreads.h"

#include <vector>

namespace {

struct PendingRead
{
    QString connection;
    const void *owner;
    std::function<void()> finish;
};

// The program does its database work on one thread.
std::vector<PendingRead> &pending()
{
    static std::vector<PendingRead> reads;
    return reads;
}

} // namespace

namespace PendingReads {

void add(const QString &connectionName, const void *owner, std::function<void()> finish)
{
    remove(owner);
    pending().push_back({connectionName, owner, std::move(finish)});
}

void remove(const void *owner)
{
    std::erase_if(pending(), [owner](const PendingRead &read) { return read.owner == owner; });
}

void finishAll(const QString &connectionName)
{
    for (;;) {
        // The search starts over after each call, and the callback and owner are copied out first,
        // because finish may erase its own entry or change the list, which would leave the
        // iterator dangling.
        const auto it = std::find_if(pending().begin(), pending().end(),
                                     [&](const PendingRead &read) { return read.connection == connectionName; });
        if (it == pending().end())
            return;
        const std::function<void()> finish = it->finish;
        const void *owner = it->owner;
        finish();
        remove(owner); // in case finishing did not remove it
    }
}

} // namespace PendingReads
