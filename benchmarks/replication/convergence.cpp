// The convergence run of the replication tests for many seeds:
//     repl_convergence [first-seed] [count] [rounds]
// Prints each failing seed and a summary; exits 1 when any seed failed.
#include "replicationharness.h"
#include "book/bookconnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    // Runs before the application object is constructed.
    BookConnection::configureEngine();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Defaults are seed 1, 100 seeds and 400 rounds; for example `repl_convergence 50 10` runs
    // seeds 50 to 59 at 400 rounds each, and an argument that is not a number reads as 0.
    const quint32 first = args.size() > 1 ? args.at(1).toUInt() : 1;
    const int count = args.size() > 2 ? args.at(2).toInt() : 100;
    const int rounds = args.size() > 3 ? args.at(3).toInt() : 400;
    int failed = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        // Each seed gets a fresh temporary folder.
        QTemporaryDir dir;
        // Setting REPL_KEEP to any non-empty value keeps the folders for inspection.
        dir.setAutoRemove(qEnvironmentVariableIsEmpty("REPL_KEEP"));
        QString failure;
        try {
            failure = ReplicationHarness::runConvergence(QStringLiteral(ZAVORA_MODEL_BOOK), dir.path(), first + i, rounds);
        } catch (const std::exception &error) {
            // A thrown exception becomes that seed's failure, so the remaining seeds still run.
            failure = QStringLiteral("seed %1: %2").arg(first + i).arg(errorMessage(error));
        }
        // An empty result is a pass; any text is the failure message.
        if (!failure.isEmpty()) {
            ++failed;
            std::printf("FAIL %s\n", qPrintable(failure));
            // Flushed so each failure shows at once even when output is piped.
            std::fflush(stdout);
        }
    }
    std::printf("%d seeds from %u, %d rounds each: %d failed, %.1f s\n", count, first, rounds, failed,
                timer.elapsed() / 1000.0);
    return failed ? 1 : 0;
}
