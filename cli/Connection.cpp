/*
 * Works out which two databases to open, obtains the password and opens both connections for a
 * RunContext. The three functions are meant to be used in that order: connectionTargets gives the
 * names, readPassword the secret, and connectBoth takes both. Missing input is thrown as
 * UsageError, while a failed connection is printed and returned as false.
 */
#include "cli/Connection.h"

#include "cli/CommandLine.h"
#include "cli/ConsoleLog.h"
#include "settings/DefaultPaths.h"
#include "settings/SettingsAccessor.h"
#include "db/Error.h"
#include "transfer/RunContext.h"

#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

ConnectionTargets connectionTargets(const QCommandLineParser& parser)
{
    ConnectionTargets targets { parser.value(QStringLiteral("old")),
        parser.value(QStringLiteral("new")), parser.value(QStringLiteral("user")) };
    // With both sides named, the settings are not opened at all, so missing or incomplete settings
    // do not matter.
    if (!targets.oldName.isEmpty() && !targets.newName.isEmpty())
        return targets;
    // Read only: a command line that names no database must not leave an
    // empty settings file behind, as the window does.
    const std::unique_ptr<SettingsAccessor> settings = createSettingsAccessor();
    const QString host = ReadConnectValue(*settings, QStringLiteral("Host"), {}, false);
    const QString path = ReadConnectValue(*settings, QStringLiteral("Path"), {}, false);
    // Reached when even one side is left out, since that side's default path is derived from this
    // one value.
    if (path.isEmpty())
        throw UsageError(QStringLiteral(
            "Не заданы --old и --new, а в настройках мастера нет пути к БД (Path)."));
    if (targets.oldName.isEmpty())
        targets.oldName = host + u':' + defaultCurrentDatabasePath(path);
    if (targets.newName.isEmpty())
        targets.newName = host + u':' + defaultNewDatabasePath(path);
    return targets;
}

namespace {

// Turns the terminal's echo off for its lifetime.
class EchoOff {
public:
    EchoOff()
    {
#ifdef _WIN32
        input_ = GetStdHandle(STD_INPUT_HANDLE);
        GetConsoleMode(input_, &saved_);
        SetConsoleMode(input_, saved_ & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
#else
        tcgetattr(STDIN_FILENO, &saved_);
        // The change is made on a copy, so saved_ keeps the mode the destructor puts back.
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also drops input typed but not yet read, so earlier keystrokes do not end up
        // in the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
#endif
    }
    ~EchoOff()
    {
#ifdef _WIN32
        SetConsoleMode(input_, saved_);
#else
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
#endif
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
#ifdef _WIN32
    HANDLE input_;
    DWORD saved_ = 0;
#else
    termios saved_ {};
#endif
};

} // namespace

QString readPassword()
{
    // A variable that is set but empty counts as not set and leads to the prompt.
    const QString fromEnvironment = qEnvironmentVariable("ISC_PASSWORD");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (!isTerminal(stdin))
        throw UsageError(QStringLiteral(
            "Нет пароля: задайте ISC_PASSWORD или запустите программу на терминале."));
    std::cerr << "Пароль: " << std::flush;
    std::string line;
    {
        // The inner block ends this object right after the read, so echo is back before anything
        // is printed or thrown.
        const EchoOff quiet;
        std::getline(std::cin, line);
    }
    // The operator's Enter was not echoed, so the line break is written here.
    std::cerr << std::endl;
    const QString password = QString::fromLocal8Bit(line);
    std::fill(line.begin(), line.end(), '\0');
    if (password.isEmpty())
        throw UsageError(QStringLiteral("Пароль не введён."));
    return password;
}

bool connectBoth(RunContext& context, const ConnectionTargets& targets, const QString& password,
    QString* failure)
{
    // Pointers to the context's members are paired with the names, so connect works on the
    // context's own databases. If the new side fails, the old side's connection is not undone
    // here.
    for (auto [database, name] : { std::pair { &context.dbOld, targets.oldName },
             std::pair { &context.dbNew, targets.newName } }) {
        try {
            RunContext::connect(*database, name, targets.user, password);
        } catch (const std::exception& error) {
            // The two-argument arg fills both places in one pass, so a "%2" inside a name is not
            // taken for a placeholder.
            const QString message = QStringLiteral("Не удалось подключиться к серверу (%1):\n%2")
                                        .arg(name, consoleLines(db::messageOf(error)));
            if (failure != nullptr)
                *failure = message;
            std::fflush(stdout);
            std::fputs((message + u'\n').toUtf8().constData(), stderr);
            return false;
        }
    }
    // Can be asked only once both sides are connected. The caller has to handle this exception as
    // well as the false result.
    if (context.bothSidesOneDatabase())
        throw OneDatabaseOnBothSides(RunContext::oneDatabaseRefusal.toStdString());
    return true;
}
