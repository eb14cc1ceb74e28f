// Times the check before a run against the run itself, over a generated
// shop: the check rehearses the run, so the two should take about as long.
// Each goes into a fresh new database of its own (the rows a rolled-back
// check wrote are garbage the next writer of the tables meets), after a
// check that warms the server's cache of the old one. Prints both in
// seconds and their ratio.
//
//   bench_check [goods [documents [contents]]]

#include "bench/GeneratedShop.h"
#include "bench/ReportingWindow.h"
#include "cli/Check.h"
#include "tests/support/Connect.h"
#include "tests/support/TempDatabase.h"
#include "transfer/RunContext.h"
#include "transfer/Transfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

void connect(RunContext& context, const testsupport::TempDatabase& oldFile,
    const testsupport::TempDatabase& newFile)
{
    testsupport::connectTo(context.dbOld, oldFile);
    testsupport::connectTo(context.dbNew, newFile);
}

double secondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.elapsed()) / 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const ShopCounts counts = countsFromArguments(app.arguments(), 20000, 20000, 100000);

    std::printf("building the databases...\n");
    std::fflush(stdout);
    const testsupport::TempDatabase oldFile(oldShopScript(counts));
    const QString newSchema = testsupport::fixtureScript("schema_2_0_7.sql");
    const testsupport::TempDatabase warmFile(newSchema);
    const testsupport::TempDatabase newFile(newSchema);
    const testsupport::TempDatabase runFile(newSchema);
    std::size_t problems = 0;
    bool wouldCommit = false;
    {
        RunContext context;
        connect(context, oldFile, warmFile);
        checkTransfer(context);
    }
    const double check = secondsOf([&] {
        RunContext context;
        connect(context, oldFile, newFile);
        const CheckResult result = checkTransfer(context);
        problems = result.problems.size();
        wouldCommit = result.wouldCommit;
    });
    const double run = secondsOf([&] {
        RunContext context;
        connect(context, oldFile, runFile);
        SilentLog log;
        ReportingWindow window;
        Transfer(context.objects(), log, window).btnStartClick();
    });
    std::printf("rows: %ld; check: %.2f s (%zu problems, %s); run: %.2f s; check/run %.2f\n",
        counts.total(), check, problems,
        wouldCommit ? "would commit" : "would fail", run, check / run);
    return 0;
}
