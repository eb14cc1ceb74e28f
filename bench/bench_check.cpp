// Times the check before a run against one plain read of the data it
// covers, over a generated shop. Prints both in seconds.
//
//   bench_check [goods [documents [contents]]]

#include "bench/GeneratedShop.h"
#include "cli/Check.h"
#include "cli/CopyPlan.h"
#include "cli/Schema.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "tests/support/Connect.h"
#include "tests/support/TempDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Every copied table read whole once, as the run's reading query does.
void readEverything(db::Database& database)
{
    db::Transaction reading(database, snapshotReadWords, db::DefaultAction::Commit);
    db::Query query(database, reading, "qryReadAll");
    reading.StartTransaction();
    for (const QString& table : copiedTables()) {
        query.SQL().Clear();
        query.SQL().Add("SELECT * FROM " + table);
        query.Open();
        query.FetchAll();
        query.Close();
    }
    reading.Commit();
}

int argument(const QStringList& args, int index, int fallback)
{
    return args.size() > index ? args[index].toInt() : fallback;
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
    const QStringList args = app.arguments();
    const int goods = argument(args, 1, 20000);
    const int documents = argument(args, 2, 20000);
    const int contents = argument(args, 3, 100000);

    std::printf("building the databases...\n");
    std::fflush(stdout);
    const testsupport::TempDatabase oldFile(
        testsupport::fixtureScript("schema_2_0_6.sql") + generatedShop(goods, documents, contents));
    const testsupport::TempDatabase newFile(testsupport::fixtureScript("schema_2_0_7.sql"));
    db::Database dbOld;
    db::Database dbNew;
    testsupport::connectTo(dbOld, oldFile);
    testsupport::connectTo(dbNew, newFile);

    readEverything(dbOld); // the first read warms the server's cache for both
    const double read = secondsOf([&] { readEverything(dbOld); });
    std::size_t problems = 0;
    const double check = secondsOf([&] { problems = checkTransfer(dbOld, dbNew).size(); });
    std::printf("rows: %d; one read: %.2f s; check: %.2f s (%zu problems)\n",
        1 + goods + documents + contents, read, check, problems);
    return 0;
}
