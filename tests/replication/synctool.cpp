// Runs one sync, or makes the office database of a unit, and, when asked, dies by
// SIGKILL at a step of it: the crash tests start it as another process.
//     repl_synctool BOOK TARGET import|export|both|office=UNIT [STEP]
#include "replication.h"
#include "book/bookconnection.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    BookConnection::configureEngine();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    const QString mode = args.at(3);
    Replication::SyncOptions options;
    options.randomizeNewKeys = false;
    const int killAt = args.size() > 4 ? args.at(4).toInt() : -1;
    options.onStep = [killAt](Replication::SyncStep step) {
        if (int(step) == killAt)
            std::raise(SIGKILL);
    };
    try {
        if (mode.startsWith(QLatin1String("office="))) {
            const QString unit = mode.mid(7);
            Replication::ReplicaOptions office;
            office.partial = true;
            office.filters = Replication::storedFilters(args.at(1));
            office.departments = Replication::departmentScope(args.at(1), unit);
            office.ownDepartment = unit;
            Replication::createReplica(args.at(1), args.at(2), office, options);
            return 0;
        }
        const auto result = Replication::synchronize(
            args.at(1), args.at(2),
            mode == QLatin1String("import")   ? Replication::SyncMode::Import
                : mode == QLatin1String("export") ? Replication::SyncMode::Export
                                                  : Replication::SyncMode::Both,
            options);
        std::printf("%d %d %d\n", result.rowsIn, result.rowsOut, result.conflicts);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", qPrintable(errorMessage(error)));
        return 1;
    }
    return 0;
}
