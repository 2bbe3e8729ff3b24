#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

#include "book/errors.h"

class AdminSession;

// Exit codes of zavora-admin.
namespace AdminExit {
inline constexpr int Ok = 0;
inline constexpr int Failed = 1; // an error, or a problem found
inline constexpr int Usage = 2; // the command line was wrong
} // namespace AdminExit

// A command line a command finds wrong once it runs (an unknown list, an
// option value it cannot use): zavora-admin reports it as every usage error,
// with the hint to --help, and exits with AdminExit::Usage.
class AdminUsageError : public ZavoraError
{
public:
    using ZavoraError::ZavoraError;
};

// One command of zavora-admin: its name, what it takes beyond the common
// --book/--user/--department, a line for --help, and what it does on a
// logged-in session (returning the exit code). A new command is one entry of
// adminCommands().
struct AdminCommand
{
    QString name;
    // Options of this command that take a value, without "--" (e.g. "out").
    QStringList options;
    // Of those, the ones that must be given.
    QStringList required;
    // The command's own arguments for the usage line, e.g. "--out 文件".
    QString synopsis;
    // One line of --help, in Chinese.
    QString summary;
    std::function<int(AdminSession &)> run;
    // The one argument without "--" the command takes (its name for the usage
    // line, e.g. "列表"); empty when it takes none. AdminSession::argument() holds it.
    QString argument = {};
    // Options of this command that take no value (e.g. "force"), without "--";
    // AdminSession::hasFlag() tells whether one was given.
    QStringList flags = {};
};

// The commands, in the order --help lists them.
const QList<AdminCommand> &adminCommands();
