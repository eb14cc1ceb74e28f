// tronek-transfer: the wizard's transfer from the command line, with a
// check before it and a verification after it.

#include "cli/Check.h"
#include "cli/CommandLine.h"
#include "cli/ConsoleLog.h"
#include "cli/Connection.h"
#include "cli/JsonReport.h"
#include "cli/ProgressBar.h"
#include "cli/RunCommand.h"
#include "cli/StopOnSignal.h"
#include "cli/Verify.h"
#include "db/ClientLibrary.h"
#include "db/Error.h"
#include "transfer/RunContext.h"
#include "transfer/StopRequest.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>

#include <algorithm>
#include <cstdio>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Writes UTF-8 bytes whatever the locale, which is why main sets a Windows console to that code
// page.
void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toUtf8().constData(), stream);
}

// 0 when the run would commit.
int check(RunContext& context, bool json)
{
    const QString command = QStringLiteral("check");
    QElapsedTimer timer;
    timer.start();
    // Both stay empty for JSON or redirected output, and the check then gets a null bar.
    std::optional<ProgressBar> bar;
    std::optional<ProgressTicker> ticker;
    if (!json && isTerminal(stdout)) {
        bar.emplace(stdout);
        ticker.emplace(*bar);
    }
    // The lambda is called on the spot: its scope ends with the check, so the guard has erased the
    // bar before any result is printed.
    const CheckResult result = [&] {
        // Also when the check throws: its message starts on a line of its own.
        const auto wipe = qScopeGuard([&] {
            ticker.reset();
            if (bar)
                bar->erase();
        });
        return checkTransfer(context, QDate::currentDate(), bar ? &*bar : nullptr);
    }();
    const double seconds = static_cast<double>(timer.elapsed()) / 1000.0;
    const std::vector<Problem>& problems = result.problems;
    // Counts the problems that would stop the run; the others are warnings. Five problems with two
    // stopping ones are reported as 2 errors and 3 warnings.
    int stopping = 0;
    for (const Problem& problem : problems)
        stopping += problem.stopsRun ? 1 : 0;
    // A stop request is looked at first, so an interrupted check never exits with ok, whatever
    // wouldCommit says.
    const int code = result.stopped ? exitCode::signal
        : result.wouldCommit        ? exitCode::ok
                                    : exitCode::failed;
    // Goes to standard error in both modes, which leaves standard output to the report.
    if (result.stopped)
        print(stderr, transfer::stopMessage + u'\n');
    if (json) {
        QJsonObject report = reportHead(command, code);
        report.insert(QStringLiteral("wouldCommit"), result.wouldCommit);
        report.insert(QStringLiteral("stopped"), result.stopped);
        report.insert(QStringLiteral("errors"), stopping);
        report.insert(QStringLiteral("warnings"), static_cast<int>(problems.size()) - stopping);
        report.insert(QStringLiteral("seconds"), seconds);
        report.insert(QStringLiteral("problems"), problemsJson(problems));
        printJson(report);
        return code;
    }
    // In text mode a stopped check ends without a list or a summary; the JSON report above still
    // carries the problems in the result.
    if (result.stopped)
        return code;
    for (const Problem& problem : problems)
        print(stdout, describe(problem) + u'\n');
    print(stdout,
        QStringLiteral("Найдено ошибок: %1, предупреждений: %2 (%3 с). %4\n")
            .arg(stopping)
            .arg(static_cast<int>(problems.size()) - stopping)
            .arg(seconds, 0, 'f', 1)
            .arg(result.wouldCommit ? QStringLiteral("Перенос ничто не остановит.")
                                    : QStringLiteral("Перенос остановится.")));
    return code;
}

// 0 when every copied table and column agrees.
int verify(RunContext& context, bool json)
{
    const std::vector<TableComparison> tables = verifyTransfer(context.dbOld, context.dbNew);
    // A single difference in one table makes the command fail. An empty list of tables counts as
    // agreement.
    const bool agrees = std::all_of(tables.begin(), tables.end(),
        [](const TableComparison& table) { return table.differences.isEmpty(); });
    const int code = agrees ? exitCode::ok : exitCode::failed;
    if (json) {
        QJsonObject report = reportHead(QStringLiteral("verify"), code);
        report.insert(QStringLiteral("agrees"), agrees);
        report.insert(QStringLiteral("tables"), comparisonJson(tables));
        printJson(report);
    } else {
        print(stdout, formatComparison(tables));
    }
    return code;
}

// The order matters: client library, password, signal handling, then connections. Exceptions are
// not caught here but pass to main, which turns them into exit codes.
int runCommandLine(const QCommandLineParser& parser, const QString& command)
{
    const bool json = parser.isSet(QStringLiteral("json"));
    const ConnectionTargets targets = connectionTargets(parser);
    // Looked for before the password is asked: without it nothing can be done.
    if (const QString problem = db::clientLibraryProblem(); !problem.isEmpty()) {
        print(stderr, problem + u'\n');
        if (json)
            printJson(errorReport(command, exitCode::noClient, problem));
        return exitCode::noClient;
    }
    const QString password = readPassword();
    // Before the first connection: verify is left to end at once on a signal.
    if (command != QLatin1String("verify"))
        installStopOnSignal();
    // Leaves before the context below is made, because runCommand opens its log file first and
    // then connects a context of its own.
    if (command == QLatin1String("run")) {
        return runCommand(targets, password,
            { parser.value(QStringLiteral("log")), parser.isSet(QStringLiteral("verbose")), json });
    }
    RunContext context;
    QString failure;
    if (!connectBoth(context, targets, password, &failure)) {
        if (json)
            printJson(errorReport(command, exitCode::failed, failure));
        return exitCode::failed;
    }
    // commandOf lets only three names through and run has already returned, so what is not check
    // here is verify.
    return command == QLatin1String("check") ? check(context, json) : verify(context, json);
}

// For errors found before the command is known. They are plain text even with --json, since a
// report is headed by its command.
int usageError(const QString& text)
{
    print(stderr, text + u'\n' + helpHint() + u'\n');
    return exitCode::usage;
}

// The command, or a usage error's text.
QString commandOf(const QCommandLineParser& parser)
{
    // The first broken rule is the one reported: no command, an unknown one, a surplus argument,
    // then a misplaced option. So "check run" complains about "run", although that is a valid
    // command by itself.
    const QStringList positional = parser.positionalArguments();
    const QStringList commands { "check", "run", "verify" };
    if (positional.isEmpty())
        throw UsageError(QStringLiteral("Не указана команда: check, run или verify."));
    if (!commands.contains(positional.front()))
        throw UsageError(QStringLiteral("Неизвестная команда «%1»: нужна check, run или verify.")
                             .arg(positional.front()));
    if (positional.size() > 1)
        throw UsageError(
            QStringLiteral("Лишний аргумент «%1»: команда только одна.").arg(positional.at(1)));
    // These two are read only when the options of run are put together; with check or verify they
    // would have no effect, so they are refused.
    for (const char* option : { "log", "verbose" }) {
        if (parser.isSet(QLatin1String(option)) && positional.front() != QLatin1String("run"))
            throw UsageError(
                QStringLiteral("Параметр --%1 только для команды run.").arg(QLatin1String(option)));
    }
    return positional.front();
}

} // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    // Without this the console would decode the UTF-8 output in its own code page and garble the
    // Russian texts.
    SetConsoleOutputCP(CP_UTF8);
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tronek-transfer"));
    installParserTexts(app);

    QCommandLineParser parser;
    parser.addOptions(commandLineOptions());
    // parse only returns false on an error, where process would print its own message and end the
    // program with its own exit code.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    // Answered before the command is looked for, so --help and --version work without one. With
    // both given, help wins.
    if (parser.isSet(QStringLiteral("help"))) {
        print(stdout, helpText());
        return exitCode::ok;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        print(stdout, versionText() + u'\n');
        return exitCode::ok;
    }
    // Declared outside the try block because the fail lambda and the call of runCommandLine below
    // both need it.
    QString command;
    try {
        command = commandOf(parser);
    } catch (const UsageError& error) {
        return usageError(error.text());
    }
    // From here on a script that asked for JSON gets it, whatever happens:
    // the message goes to standard error as ever, and into the report.
    const bool json = parser.isSet(QStringLiteral("json"));
    // Gives a message to both readers and hands the code back, so that each handler is one return.
    // The hint is added for standard error only; the report carries the bare message.
    const auto fail = [&](int code, const QString& message, bool hint) {
        print(stderr, message + u'\n' + (hint ? helpHint() + u'\n' : QString()));
        if (json)
            printJson(errorReport(command, code, message));
        return code;
    };
    // The first matching handler is taken, so std::exception has to stay last: above the others it
    // could swallow errors that have exit codes of their own.
    try {
        return runCommandLine(parser, command);
    } catch (const UsageError& error) {
        return fail(exitCode::usage, error.text(), true);
    } catch (const OneDatabaseOnBothSides& error) {
        return fail(exitCode::usage, QString::fromStdString(error.what()), false);
    } catch (const LogFileError& error) {
        return fail(exitCode::logFile, error.text(), false);
    } catch (const std::exception& error) {
        std::fflush(stdout); // what check or verify printed before it comes first
        // An exception that escapes the run also ends here, and the code is chosen as exitCodeOf
        // does for a failed run: connectionLost if the error says so, failed otherwise.
        return fail(db::isConnectionLost(error) ? exitCode::connectionLost : exitCode::failed,
            consoleLines(db::messageOf(error)), false);
    }
}
