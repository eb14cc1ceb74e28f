// Times the check before a run against the run itself, over a generated
// shop, with the peak memory of each: the check rehearses the run, so the
// two should cost about the same. Each check and each run goes into a fresh
// new database of its own (the rows a rolled-back check wrote are garbage
// the next writer of the tables meets) in a child process of its own, so
// that the peak printed is its alone; a first check warms the server's cache
// of the old database. The check and the run take turns, rounds times, and
// the medians are compared. Prints each measurement, then both medians in
// seconds and megabytes and their ratios.
//
//   bench_check [goods [documents [contents [rounds]]]]
//   bench_check --scale factor [rounds]   the scale benchmark's shop times factor

#include "bench/GeneratedShop.h"
#include "bench/ReportingWindow.h"
#include "bench/scale/ProcessFigures.h"
#include "cli/Check.h"
#include "tests/support/Connect.h"
#include "tests/support/TempDatabase.h"
#include "transfer/RunContext.h"
#include "transfer/Transfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Figures {
    double seconds = 0;
    double peakBytes = 0;
};

// --- child side: one check or one run, its figures on the last line ---------

int child(const QString& mode, const QString& oldName, const QString& newName)
{
    try {
        QElapsedTimer timer;
        timer.start();
        RunContext context;
        testsupport::connectTo(context.dbOld, oldName);
        testsupport::connectTo(context.dbNew, newName);
        QString outcome;
        if (mode == QLatin1String("check")) {
            const CheckResult result = checkTransfer(context);
            outcome = QStringLiteral("%1 problems, %2")
                          .arg(result.problems.size())
                          .arg(result.wouldCommit ? "would commit" : "would fail");
        } else {
            SilentLog log;
            ReportingWindow window;
            Transfer run(context.objects(), log, window);
            run.btnStartClick();
            outcome = run.outcome() == Transfer::Outcome::Committed ? QStringLiteral("committed")
                                                                    : QStringLiteral("failed");
        }
        context.dbOld.Close();
        context.dbNew.Close();
        const double seconds = static_cast<double>(timer.elapsed()) / 1000.0;
        std::printf("%s\n%.3f %.0f\n", outcome.toUtf8().constData(), seconds, peakResidentBytes());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s failed: %s\n", mode.toUtf8().constData(), error.what());
        return 1;
    }
}

// --- parent side ----------------------------------------------------------

Figures measured(const QString& mode, const testsupport::TempDatabase& oldFile,
    const testsupport::TempDatabase& newFile)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--child"), mode, oldFile.connectionName(), newFile.connectionName() });
    process.waitForFinished(-1);
    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0
        || lines.size() < 2) {
        std::fprintf(stderr, "the %s did not end normally\n", mode.toUtf8().constData());
        std::exit(1);
    }
    const QList<QByteArray> numbers = lines.last().split(' ');
    const Figures figures { numbers.value(0).toDouble(), numbers.value(1).toDouble() };
    std::printf("  %-5s %6.2f s %7.1f MB  (%s)\n", mode.toUtf8().constData(), figures.seconds,
        figures.peakBytes / 1e6, lines.value(lines.size() - 2).constData());
    std::fflush(stdout);
    return figures;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--child"))
        return child(args.value(2), args.value(3), args.value(4));
    const bool scaled = args.value(1) == QLatin1String("--scale");
    const ShopCounts counts = scaled ? ShopCounts::scaled(args.value(2).toDouble())
                                     : countsFromArguments(args, 20000, 20000, 100000);
    const int rounds = std::max(1, args.value(scaled ? 3 : 4, QStringLiteral("3")).toInt());

    std::printf("building the databases...\n");
    std::fflush(stdout);
    const testsupport::TempDatabase oldFile(oldShopScript(counts));
    const QString newSchema = testsupport::fixtureScript("schema_2_0_7.sql");
    {
        const testsupport::TempDatabase warmFile(newSchema);
        measured(QStringLiteral("check"), oldFile, warmFile);
    }
    std::vector<double> checkSeconds, checkBytes, runSeconds, runBytes;
    for (int round = 0; round < rounds; ++round) {
        const auto checkFile = std::make_unique<testsupport::TempDatabase>(newSchema);
        const auto runFile = std::make_unique<testsupport::TempDatabase>(newSchema);
        const Figures check = measured(QStringLiteral("check"), oldFile, *checkFile);
        const Figures run = measured(QStringLiteral("run"), oldFile, *runFile);
        checkSeconds.push_back(check.seconds);
        checkBytes.push_back(check.peakBytes);
        runSeconds.push_back(run.seconds);
        runBytes.push_back(run.peakBytes);
    }
    const double checkTime = median(checkSeconds);
    const double runTime = median(runSeconds);
    const double checkPeak = median(checkBytes);
    const double runPeak = median(runBytes);
    std::printf("rows: %ld; medians of %d: check %.2f s, %.1f MB; run %.2f s, %.1f MB; "
                "check/run: time %.2f, memory %.2f\n",
        counts.total(), rounds, checkTime, checkPeak / 1e6, runTime, runPeak / 1e6,
        checkTime / runTime, checkPeak / runPeak);
    return 0;
}
