#include "book/qtmessages.h"

#include <QString>
#include <QtGlobal>

namespace QtMessages {

namespace {

QtMessageHandler qtHandler = nullptr;

// Notes of Qt's on an environment it has coped with by itself.
bool isEnvironmentNote(const QString &message)
{
    return message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))
        || message.startsWith(QLatin1String("QStandardPaths: runtime directory"));
}

void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && isEnvironmentNote(message))
        return;
    qtHandler(type, context, message);
}

} // namespace

void install()
{
    if (!qtHandler)
        qtHandler = qInstallMessageHandler(handle);
}

} // namespace QtMessages
