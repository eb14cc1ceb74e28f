#include "cli/RunCommand.h"

#include "cli/CommandLine.h"
#include "cli/ConsoleLog.h"
#include "cli/CopyPlan.h"
#include "cli/ProgressBar.h"
#include "db/Error.h"
#include "transfer/RunContext.h"
#include "transfer/Transfer.h"

#include <QHash>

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

// Rows of each copied table, read in a transaction of their own that ends
// before the run starts its own. A table that cannot be read counts 0: the
// run meets it and says why.
QHash<QString, std::int64_t> countRows(db::Database& database)
{
    db::Transaction reading(database, trOldReadingParams, trOldReadingDefault);
    db::Query count(database, reading, QStringLiteral("qryCount"));
    reading.StartTransaction();
    QHash<QString, std::int64_t> rows;
    for (const QString& table : copiedTables()) {
        try {
            count.SQL().Clear();
            count.SQL().Add(QStringLiteral("SELECT COUNT(*) FROM ") + table);
            count.Open();
            rows.insert(table, count.Fields(0).AsVariant().bigInt());
            count.Close();
        } catch (const db::Error&) {
            rows.insert(table, 0);
        }
    }
    reading.Commit();
    return rows;
}

} // namespace

int runCommand(const ConnectionTargets& targets, const QString& password, const QString& logFile)
{
    ConsoleLog log(stdout, logFile);
    RunContext context;
    if (!connectBoth(context, targets, password))
        return exitCode::failed;

    std::optional<ProgressBar> bar;
    if (isTerminal(stdout)) {
        bar.emplace(stdout, countRows(context.dbOld));
        log.setProgressBar(&*bar);
    }
    ConsoleWindow window(context, log);
    Transfer transfer(context.objects(), log, window);
    transfer.btnStartClick();
    if (bar)
        bar->erase();
    std::fflush(stdout);
    if (window.failed)
        return exitCode::failed;
    return log.fileFailed() ? exitCode::logFile : exitCode::ok;
}
