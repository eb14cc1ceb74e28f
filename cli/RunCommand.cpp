#include "cli/RunCommand.h"

#include "cli/CommandLine.h"
#include "cli/ConsoleLog.h"
#include "cli/ProgressBar.h"
#include "cli/StopOnSignal.h"
#include "db/Error.h"
#include "transfer/RunContext.h"
#include "transfer/Transfer.h"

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
    void messageBox(const QString& text, const QString& caption, Icon icon) override
    {
        log_.printError(caption + QStringLiteral(": ") + text);
        if (icon == Icon::Error)
            failed = true;
    }

    bool failed = false;

private:
    RunContext& context_;
    ConsoleLog& log_;
};

} // namespace

int runCommand(const ConnectionTargets& targets, const QString& password, const QString& logFile)
{
    ConsoleLog log(stdout, logFile);
    RunContext context;
    if (!connectBoth(context, targets, password))
        return exitCode::failed;

    ConsoleWindow window(context, log);
    Transfer transfer(context.objects(), log, window);
    std::optional<ProgressBar> bar;
    if (isTerminal(stdout)) {
        bar.emplace(stdout);
        log.setProgressBar(&*bar);
        transfer.addListener(*bar);
    }
    transfer.btnStartClick();
    if (bar)
        bar->erase();
    std::fflush(stdout);
    switch (transfer.outcome()) {
    case Transfer::Outcome::Committed:
        return log.fileFailed() ? exitCode::logFile : exitCode::ok;
    case Transfer::Outcome::Stopped:
        return exitCode::signal;
    default:
        return exitCode::failed;
    }
}
