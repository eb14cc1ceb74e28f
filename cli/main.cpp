// tronek-transfer: the wizard's transfer from the command line, with a
// check before it and a verification after it.

#include "cli/Check.h"
#include "cli/CommandLine.h"
#include "cli/ConsoleLog.h"
#include "cli/Connection.h"
#include "cli/ProgressBar.h"
#include "cli/RunCommand.h"
#include "cli/StopOnSignal.h"
#include "cli/Verify.h"
#include "db/Error.h"
#include "transfer/RunContext.h"
#include "transfer/StopRequest.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <optional>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toUtf8().constData(), stream);
}

// 0 when the run would commit.
int check(RunContext& context)
{
    QElapsedTimer timer;
    timer.start();
    std::optional<ProgressBar> bar;
    if (isTerminal(stdout))
        bar.emplace(stdout);
    const CheckResult result
        = checkTransfer(context, QDate::currentDate(), bar ? &*bar : nullptr);
    if (bar)
        bar->erase();
    if (result.stopped) {
        print(stderr, transfer::stopMessage + u'\n');
        return exitCode::signal;
    }
    const std::vector<Problem>& problems = result.problems;
    int stopping = 0;
    for (const Problem& problem : problems) {
        print(stdout, describe(problem) + u'\n');
        stopping += problem.stopsRun ? 1 : 0;
    }
    print(stdout,
        QStringLiteral("Найдено ошибок: %1, предупреждений: %2 (%3 с). %4\n")
            .arg(stopping)
            .arg(static_cast<int>(problems.size()) - stopping)
            .arg(static_cast<double>(timer.elapsed()) / 1000.0, 0, 'f', 1)
            .arg(result.wouldCommit ? QStringLiteral("Перенос ничто не остановит.")
                                    : QStringLiteral("Перенос остановится.")));
    return result.wouldCommit ? exitCode::ok : exitCode::failed;
}

// 0 when every copied table and column agrees.
int verify(RunContext& context)
{
    const std::vector<TableComparison> tables = verifyTransfer(context.dbOld, context.dbNew);
    print(stdout, formatComparison(tables));
    for (const TableComparison& table : tables) {
        if (!table.differences.isEmpty())
            return exitCode::failed;
    }
    return exitCode::ok;
}

int runCommandLine(const QCommandLineParser& parser, const QString& command)
{
    const ConnectionTargets targets = connectionTargets(parser);
    const QString password = readPassword();
    // Before the first connection: verify is left to end at once on a signal.
    if (command != QLatin1String("verify"))
        installStopOnSignal();
    if (command == QLatin1String("run"))
        return runCommand(targets, password, parser.value(QStringLiteral("log")));
    RunContext context;
    if (!connectBoth(context, targets, password))
        return exitCode::failed;
    return command == QLatin1String("check") ? check(context) : verify(context);
}

int usageError(const QString& text)
{
    print(stderr, text + u'\n' + helpHint() + u'\n');
    return exitCode::usage;
}

// The command, or a usage error's text.
QString commandOf(const QCommandLineParser& parser)
{
    const QStringList positional = parser.positionalArguments();
    const QStringList commands { "check", "run", "verify" };
    if (positional.isEmpty())
        throw UsageError(QStringLiteral("Не указана команда: check, run или verify."));
    if (!commands.contains(positional.front()))
        throw UsageError(QStringLiteral("Неизвестная команда «%1»: нужна check, run или verify.")
                             .arg(positional.front()));
    if (positional.size() > 1)
        throw UsageError(QStringLiteral("Лишний аргумент «%1»: команда только одна.")
                             .arg(positional.at(1)));
    if (parser.isSet(QStringLiteral("log")) && positional.front() != QLatin1String("run"))
        throw UsageError(QStringLiteral("Параметр --log только для команды run."));
    return positional.front();
}

} // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tronek-transfer"));
    installParserTexts(app);

    QCommandLineParser parser;
    parser.addOptions(commandLineOptions());
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        print(stdout, helpText());
        return exitCode::ok;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        print(stdout, versionText() + u'\n');
        return exitCode::ok;
    }
    try {
        return runCommandLine(parser, commandOf(parser));
    } catch (const UsageError& error) {
        return usageError(error.text());
    } catch (const OneDatabaseOnBothSides& error) {
        print(stderr, QString::fromStdString(error.what()) + u'\n');
        return exitCode::usage;
    } catch (const LogFileError& error) {
        print(stderr, error.text() + u'\n');
        return exitCode::logFile;
    } catch (const std::exception& error) {
        std::fflush(stdout); // what check or verify printed before it comes first
        print(stderr, consoleLines(db::messageOf(error)) + u'\n');
        return exitCode::failed;
    }
}
