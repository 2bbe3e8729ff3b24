#pragma once

#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"

#include <QMap>
#include <QString>

#include <functional>

// A book opened and logged into the way the program does it, for one command
// of zavora-admin, and where the command writes what it has to say.
class AdminSession
{
public:
    using Print = std::function<void(const QString &line)>;

    AdminSession(QMap<QString, QString> options, Print out, Print err);

    // Opens --book and logs in as --user (of --department when given) with
    // `password`. Throws ZavoraError with a Chinese message on any failure.
    void login(const QString &password);

    // The value of an option given on the command line (without "--"), or empty.
    QString option(const QString &name) const { return m_options.value(name); }
    // Whether a flag of the command (see AdminCommand::flags) was given.
    bool hasFlag(const QString &name) const { return m_options.contains(name); }
    // The command's argument without "--" (see AdminCommand::argument), or empty.
    QString argument() const { return m_options.value(QString()); }
    const QString &bookPath() const { return m_bookPath; }
    TZavoraData &data() { return m_data; }
    const TZavoraGuarder &guarder() const { return m_guarder; }

    void out(const QString &line) const { m_out(line); }
    void err(const QString &line) const { m_err(line); }

private:
    TZavoraGuarder::LoginChoice chooseUser(const QString &password);

    QMap<QString, QString> m_options;
    Print m_out;
    Print m_err;
    QString m_bookPath;
    TZavoraGuarder m_guarder;
    TZavoraData m_data { m_guarder };
};
