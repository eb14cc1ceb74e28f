// Times a whole transfer run over a generated shop: goods, document headers
// and document contents in the tens of thousands. Prints rows and seconds.
//
//   bench_transfer [goods [documents [contents]]]

#include "bench/GeneratedShop.h"
#include "bench/ReportingWindow.h"
#include "db/Database.h"
#include "transfer/LogSink.h"
#include "tests/support/Connect.h"
#include "tests/support/TempDatabase.h"
#include "transfer/RunContext.h"
#include "transfer/Transfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

namespace {

// Keeps just a line count and the latest text, so logging adds little to the measured time while
// the end of the run can still be recognised.
class CountingLog : public LogSink {
public:
    QTime timeOfDay() const override { return {}; }
    void AddLog(const QString& text, std::uint8_t, QTime) override
    {
        ++lines;
        last = text;
    }
    long lines = 0;
    QString last;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const ShopCounts counts = countsFromArguments(app.arguments(), 20000, 20000, 50000);

    std::printf("building the databases...\n");
    std::fflush(stdout);
    testsupport::TempDatabase oldFile(oldShopScript(counts));
    testsupport::TempDatabase newFile(testsupport::fixtureScript("schema_2_0_7.sql"));

    CountingLog log;
    ReportingWindow window;
    {
        // This scope destroys the transfer and its connections before the log, the window and the
        // temporary databases they use.
        RunContext run;
        testsupport::connectTo(run.dbOld, oldFile);
        testsupport::connectTo(run.dbNew, newFile);
        Transfer transfer(run.objects(), log, window);

        // Started after both databases are built and connected, so just the run itself is timed.
        QElapsedTimer timer;
        timer.start();
        transfer.btnStartClick();
        const double seconds = static_cast<double>(timer.elapsed()) / 1000.0;

        // Computed from the requested counts, not read back from the new database; the defaults
        // give 90002.
        const long rows = counts.total();
        std::printf(
            "rows copied: %ld (goods %d, document headers %d, contents %d, 1 user, 1 group)\n",
            rows, counts.goods, counts.documents, counts.contents);
        std::printf("log lines: %ld, last: %s\n", log.lines, qPrintable(log.last));
        std::printf("seconds: %.2f (%.0f rows/s)\n", seconds, static_cast<double>(rows) / seconds);
        run.dbOld.Close();
        run.dbNew.Close();
    }
    // The exit code rests on the last logged line matching this text exactly, so anything logged
    // after it would turn success into 1.
    return log.last == QStringLiteral("ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!") ? 0 : 1;
}
