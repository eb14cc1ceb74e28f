/*
 * Carries one transfer from connecting to an exit code. Once both databases are connected, a
 * Transfer is built over their context, with ConsoleWindow in the window's place and listeners for
 * the step record, the row lines and, on a terminal, the progress bar. The start handler is then
 * called once. The exit code and the JSON report are worked out afterwards from what it left: the
 * outcome, the log's file state, the recorded steps and the collected messages.
 */
#include "cli/RunCommand.h"

#include "cli/CommandLine.h"
#include "cli/ConsoleLog.h"
#include "cli/JsonReport.h"
#include "cli/ProgressBar.h"
#include "cli/StopOnSignal.h"
#include "db/Error.h"
#include "transfer/RunContext.h"
#include "transfer/Transfer.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <optional>

namespace {

// The window as the run sees it: the marks are the connections' states,
// there are no buttons, and a message goes to standard error.
class ConsoleWindow : public RunWindow {
public:
    ConsoleWindow(RunContext& context, ConsoleLog& log)
        : context_(context)
        , log_(log)
    {
    }
    bool oldMarked() const override { return context_.dbOld.Connected(); }
    bool newMarked() const override { return context_.dbNew.Connected(); }
    void disableButtons() override { }
    void messageBox(const QString& text, const QString& caption, Icon) override
    {
        // The joined text goes two ways: to standard error at once, and into messages for the JSON
        // report, which is printed only after the run.
        const QString message = caption + QStringLiteral(": ") + text;
        log_.printError(message);
        messages << consoleLines(message);
    }

    QStringList messages;

private:
    RunContext& context_;
    ConsoleLog& log_;
};

int exitCodeOf(const Transfer& transfer, bool logFileFailed)
{
    // A failed log file counts only after a commit, and a lost connection only when the run
    // neither committed nor stopped, so a stopped run reports signal whatever else went wrong.
    switch (transfer.outcome()) {
    case Transfer::Outcome::Committed:
        return logFileFailed ? exitCode::logFile : exitCode::ok;
    case Transfer::Outcome::Stopped:
        return exitCode::signal;
    default:
        return transfer.connectionLost() ? exitCode::connectionLost : exitCode::failed;
    }
}

QString outcomeName(Transfer::Outcome outcome)
{
    switch (outcome) {
    case Transfer::Outcome::Committed:
        return QStringLiteral("committed");
    case Transfer::Outcome::Stopped:
        return QStringLiteral("stopped");
    default:
        return QStringLiteral("failed");
    }
}

} // namespace

int runCommand(const ConnectionTargets& targets, const QString& password, const RunOptions& options)
{
    const QString command = QStringLiteral("run");
    // With json the log gets no console stream, because a log line on standard output would spoil
    // the report there.
    ConsoleLog log(options.json ? nullptr : stdout, options.logFile);
    if (options.json)
        log.setFailureNote(QStringLiteral("Перенос продолжается."));
    RunContext context;
    QString failure;
    if (!connectBoth(context, targets, password, &failure)) {
        if (options.json)
            printJson(errorReport(command, exitCode::failed, failure));
        return exitCode::failed;
    }

    // Started after connecting, so the report's seconds leave out the time the connections took.
    QElapsedTimer timer;
    timer.start();
    ConsoleWindow window(context, log);
    Transfer transfer(context.objects(), log, window);
    StepRecord steps;
    transfer.addListener(steps);
    transfer.addListener(log.rowLines());
    const bool terminal = !options.json && isTerminal(stdout);
    std::optional<ProgressBar> bar;
    // Declared after bar and so destroyed before it: the ticker works on the bar it was given.
    std::optional<ProgressTicker> ticker;
    if (terminal) {
        bar.emplace(stdout);
        log.setProgressBar(&*bar);
        log.hideRowLines(!options.verbose);
        transfer.addListener(*bar);
        ticker.emplace(*bar);
    }
    {
        // Also when the run throws past its failure path (the general error
        // handler's case): the message then starts on a line of its own.
        const auto wipe = qScopeGuard([&] {
            ticker.reset(); // before the last erase: nothing draws the bar after it
            if (bar)
                bar->erase();
            std::fflush(stdout);
        });
        // The inner scope ends here, so the bar is gone before the results are read and printed.
        transfer.btnStartClick();
    }
    const int code = exitCodeOf(transfer, log.fileFailed());
    if (options.json) {
        QJsonObject report = reportHead(command, code);
        report.insert(QStringLiteral("outcome"), outcomeName(transfer.outcome()));
        report.insert(QStringLiteral("messages"), QJsonArray::fromStringList(window.messages));
        report.insert(QStringLiteral("logFileFailed"), log.fileFailed());
        report.insert(QStringLiteral("seconds"), static_cast<double>(timer.elapsed()) / 1000.0);
        report.insert(QStringLiteral("rows"), steps.rows());
        report.insert(QStringLiteral("steps"), steps.steps());
        printJson(report);
    }
    return code;
}
