#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// zavora-admin without its process: parses the command line, gets the
// password (ZAVORA_PASSWORD, else asked on the terminal without echo; never an
// argument), logs in and runs the command. Messages are in Chinese; errors go
// to `err`. Returns the exit code (AdminExit).
class AdminTool
{
public:
    struct Io
    {
        std::function<void(const QString &)> out;
        std::function<void(const QString &)> err;
        // The password when none is in the environment; nullopt when it cannot be asked.
        std::function<std::optional<QString>()> askPassword;
    };

    explicit AdminTool(Io io) : m_io(std::move(io)) {}

    int run(const QStringList &arguments);

    // The text of --help.
    static QString help();

private:
    int usageError(const QString &message) const;

    Io m_io;
};

// Asks for a password on the controlling terminal without echoing it;
// nullopt when the process has no terminal.
std::optional<QString> askPasswordOnTerminal(const QString &prompt);
