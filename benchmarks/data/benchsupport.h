#pragma once

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <cstdlib>

// Small helpers shared by the benchmark programs.
namespace BenchSupport {

// A figure of /proc/self/status in kilobytes, by its key ("VmRSS:"), 0 when unknown.
inline long statusKilobytes(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines)
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The process's resident memory in kilobytes (0 when unknown).
inline long residentKilobytes()
{
    return statusKilobytes("VmRSS:");
}

// The process's peak resident memory so far (VmHWM) in kilobytes (0 when unknown).
inline long peakKilobytes()
{
    return statusKilobytes("VmHWM:");
}

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
inline QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2)
                                          : QString();
}

// Ends the benchmark with the engine's message when a statement failed.
inline void check(bool ok, const QSqlQuery &query)
{
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
        std::exit(1);
    }
}

} // namespace BenchSupport
