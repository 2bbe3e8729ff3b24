/*
 * Runs one administrative command from a command line, with no window. The first argument picks an
 * entry from adminCommands(), and the remaining arguments become a map of option names to values.
 * A password then comes from the environment or from the Io callback, and an AdminSession is built
 * and logged in before the command's run function gets it. Every problem is written through the
 * err callback and turned into an exit code: command-line mistakes go through usageError, while a
 * failed login or any other std::exception gives Failed. askPasswordOnTerminal is the callback
 * that reads a password from the controlling terminal with echo off.
 */
#include "admintool.h"

#include "admincommand.h"
#include "adminsession.h"
#include "book/errors.h"

#include <QFile>
#include <QMap>

#include <cstdio>

#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Options every command takes, with a value.
const QStringList commonOptions { u"book"_s, u"user"_s, u"department"_s };

// Searches for an exact, case-sensitive name match and returns the address of that entry, or null
// for an unknown name, which run reports as a usage error.
const AdminCommand *findCommand(const QString &name)
{
    for (const AdminCommand &command : adminCommands())
        if (command.name == name)
            return &command;
    return nullptr;
}

} // namespace

QString AdminTool::help()
{
    QString text = u"用法：zavora-admin 命令 --book 账簿 --user 用户名 [--department 部门] [命令的参数]\n\n"
                   "打开账簿并像程序一样登录，然后执行命令。密码取自环境变量 ZAVORA_PASSWORD；\n"
                   "没有设置时在终端上询问（不显示输入）。成功时退出码为 0，出错或发现问题时为 1，\n"
                   "命令行有误时为 2。\n\n命令：\n"_s;
    for (const AdminCommand &command : adminCommands()) {
        // simplified() removes the doubled spaces left when a command has an empty argument or
        // synopsis, so each line reads "name argument synopsis" with single spaces.
        const QString line = (command.name + u' ' + command.argument + u' ' + command.synopsis).simplified();
        text += u"  %1\n      %2\n"_s.arg(line, command.summary);
    }
    text += u"\n  --help\n      显示本说明"_s;
    return text;
}

int AdminTool::usageError(const QString &message) const
{
    m_io.err(u"zavora-admin：%1"_s.arg(message));
    m_io.err(u"用 zavora-admin --help 查看用法。"_s);
    return AdminExit::Usage;
}

int AdminTool::run(const QStringList &arguments)
{
    // --help or -h anywhere in the list prints help and succeeds, even after an unknown command or
    // a bad option, because it is checked before anything else.
    if (arguments.contains(u"--help"_s) || arguments.contains(u"-h"_s)) {
        m_io.out(help());
        return AdminExit::Ok;
    }
    if (arguments.isEmpty())
        return usageError(u"没有给出命令。"_s);

    const AdminCommand *command = findCommand(arguments.first());
    if (!command)
        return usageError(u"没有命令“%1”。"_s.arg(arguments.first()));

    // --name value or --name=value, each known option once.
    QMap<QString, QString> options;
    // The positional value is stored under the empty-string key, at most once, and only when the
    // command declares an argument. Flags are stored with an empty value, and options with their
    // value; any repeat is a usage error.
    for (int i = 1; i < arguments.size(); ++i) {
        QString argument = arguments[i];
        if (!argument.startsWith(u"--"_s)) {
            if (command->argument.isEmpty() || options.contains(QString()))
                return usageError(u"多余的参数“%1”。"_s.arg(argument));
            options.insert(QString(), argument);
            continue;
        }
        // Flags are matched before '=' is split off. So --flag=x is not taken as the flag; after
        // the split it is checked as an ordinary option named flag.
        argument = argument.mid(2);
        if (command->flags.contains(argument)) {
            if (options.contains(argument))
                return usageError(u"选项 --%1 给了两次。"_s.arg(argument));
            options.insert(argument, QString());
            continue;
        }
        QString value;
        const qsizetype equals = argument.indexOf(u'=');
        if (equals >= 0) {
            value = argument.mid(equals + 1);
            argument.truncate(equals);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return usageError(u"选项 --%1 缺少值。"_s.arg(argument));
        }
        if (argument == u"password"_s)
            return usageError(u"密码不能写在命令行上（其他用户可以看到）。请设置环境变量 ZAVORA_PASSWORD，"
                              "或在终端上输入。"_s);
        if (!commonOptions.contains(argument) && !command->options.contains(argument))
            return usageError(u"命令 %1 没有选项 --%2。"_s.arg(command->name, argument));
        if (options.contains(argument))
            return usageError(u"选项 --%1 给了两次。"_s.arg(argument));
        options.insert(argument, value);
    }
    // Presence is tested with isEmpty, not contains. So an empty value such as --book= counts as
    // missing, and so does an empty positional argument.
    if (!command->argument.isEmpty() && options.value(QString()).isEmpty())
        return usageError(u"命令 %1 需要参数 %2。"_s.arg(command->name, command->argument));
    for (const QString &name : QStringList { u"book"_s, u"user"_s } + command->required)
        if (options.value(name).isEmpty())
            return usageError(u"命令 %1 需要选项 --%2。"_s.arg(command->name, name));

    std::optional<QString> password;
    // An environment variable that is set but empty is still used as the password. Only when
    // askPassword returns nullopt, such as with no terminal, does the run end with Failed rather
    // than Usage.
    if (qEnvironmentVariableIsSet("ZAVORA_PASSWORD"))
        password = qEnvironmentVariable("ZAVORA_PASSWORD");
    else if (m_io.askPassword)
        password = m_io.askPassword();
    if (!password) {
        m_io.err(u"zavora-admin：没有密码。请设置环境变量 ZAVORA_PASSWORD，或在终端上运行以输入密码。"_s);
        return AdminExit::Failed;
    }

    // The session is built inside the outer try. So an AdminUsageError from its constructor or
    // from the command exits with Usage, and any other std::exception exits with Failed.
    try {
        AdminSession session(options, m_io.out, m_io.err);
        // Only ELoginError gets the wrong-user-or-password message. Other errors thrown by login
        // fall through to the outer handlers.
        try {
            session.login(*password);
        } catch (const ELoginError &error) {
            m_io.err(u"zavora-admin：%1：用户名或密码不正确。"_s.arg(error.message()));
            return AdminExit::Failed;
        }
        return command->run(session);
    } catch (const AdminUsageError &error) {
        return usageError(error.message());
    } catch (const std::exception &error) {
        m_io.err(u"zavora-admin：%1"_s.arg(errorMessage(error)));
        return AdminExit::Failed;
    }
}

std::optional<QString> askPasswordOnTerminal(const QString &prompt)
{
    // /dev/tty is opened read-write so the prompt and the reply use the terminal even when stdin
    // or stdout are redirected. Opening fails when the process has no controlling terminal.
    FILE *terminal = std::fopen("/dev/tty", "r+");
    if (!terminal)
        return std::nullopt;
    const int fd = fileno(terminal);
    std::fputs(prompt.toUtf8().constData(), terminal);
    std::fflush(terminal);
    termios saved {};
    // When tcgetattr fails, the file is not a terminal. The line is still read, only without
    // turning echo off.
    const bool isTerminal = tcgetattr(fd, &saved) == 0;
    if (isTerminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH drops input typed before the prompt, so type-ahead does not become part of the
        // password.
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    QByteArray line;
    // Reading stops at a newline or EOF. An immediate EOF gives an empty password, not nullopt.
    for (int c = std::fgetc(terminal); c != EOF && c != '\n'; c = std::fgetc(terminal))
        line.append(char(c));
    if (isTerminal)
        tcsetattr(fd, TCSAFLUSH, &saved);
    // The user's Enter was not echoed, so a newline is written to move off the prompt line.
    std::fputs("\n", terminal);
    std::fclose(terminal);
    // A trailing carriage return is dropped for terminals that send CR LF.
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}
