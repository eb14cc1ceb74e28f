// tronek-transfer: the wizard's transfer from the command line, with a
// check before it and a verification after it.

#include "cli/Check.h"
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

constexpr int usageError = 2;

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
        return stoppedExitCode;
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
    return result.wouldCommit ? 0 : 1;
}

// 0 when every copied table and column agrees.
int verify(RunContext& context)
{
    const std::vector<TableComparison> tables = verifyTransfer(context.dbOld, context.dbNew);
    print(stdout, formatComparison(tables));
    for (const TableComparison& table : tables) {
        if (!table.differences.isEmpty())
            return 1;
    }
    return 0;
}

int runCommandLine(const QCommandLineParser& parser, const QString& command)
{
    const ConnectionTargets targets = connectionTargets(parser);
    QString password;
    try {
        password = readPassword();
    } catch (const std::exception& error) {
        print(stderr, QString::fromUtf8(error.what()) + u'\n');
        return usageError;
    }
    // Before the first connection: verify is left to end at once on a signal.
    if (command != QLatin1String("verify"))
        installStopOnSignal();
    if (command == QLatin1String("run"))
        return runCommand(targets, password, parser.value(QStringLiteral("log")));
    RunContext context;
    if (!connectBoth(context, targets, password))
        return 1;
    return command == QLatin1String("check") ? check(context) : verify(context);
}

} // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tronek-transfer"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Перенос данных 2.0.6 → 2.0.7 без окна.\n"
        "  check   найти всё, что остановит перенос, ничего не записывая\n"
        "  run     выполнить перенос (лог в стандартный вывод)\n"
        "  verify  сравнить текущую и новую БД после переноса\n"
        "Пароль берётся из ISC_PASSWORD или спрашивается на терминале."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("check, run или verify"));
    addConnectionOptions(parser);
    parser.addOption({ QStringLiteral("log"), QStringLiteral("run: также записать лог в файл."),
        QStringLiteral("file") });

    if (!parser.parse(QCoreApplication::arguments())) {
        print(stderr, parser.errorText() + u'\n');
        return usageError;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        print(stdout, parser.helpText());
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    const QStringList commands { "check", "run", "verify" };
    if (positional.size() != 1 || !commands.contains(positional.front())) {
        print(stderr, QStringLiteral("Укажите одну команду: check, run или verify.\n\n")
                + parser.helpText());
        return usageError;
    }
    if (parser.isSet(QStringLiteral("log")) && positional.front() != QLatin1String("run")) {
        print(stderr, QStringLiteral("--log только для run.\n"));
        return usageError;
    }
    try {
        return runCommandLine(parser, positional.front());
    } catch (const LogFileError& error) {
        print(stderr, QString::fromUtf8(error.what()) + u'\n');
        return usageError;
    } catch (const std::exception& error) {
        print(stderr, db::messageOf(error) + u'\n');
        return 1;
    }
}
