// Times the check before a run against one plain read of the data it
// covers, over a generated shop. Prints both in seconds.
//
//   bench_check [goods [documents [contents]]]

#include "cli/Check.h"
#include "cli/CopyPlan.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "tests/support/Connect.h"
#include "tests/support/TempDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

QString generatedShop(int goods, int documents, int contents)
{
    return QString(R"(
INSERT INTO TGOODSGROOP (FID, FIDPARENT, FGROUPNAME, FTYPE) VALUES (1, NULL, 'Все товары', 0);
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE I INTEGER = 1;
BEGIN
  WHILE (I <= %1) DO BEGIN
    INSERT INTO TGOODS (FID, FIDPARENT, FTYPE, FGOODSNAME, FUNIT, FBARCODE, FAMOUNT, FPRICE,
                        FPRINT, FCOMMENT)
    VALUES (:I, 1, MOD(:I, 10), 'Товар № ' || :I, 1, LPAD(:I, 13, '0'), :I * 0.125,
            MOD(:I, 1000) + 0.99, 1, IIF(MOD(:I, 7) = 0, 'Комментарий', NULL));
    I = I + 1;
  END
  I = 1;
  WHILE (I <= %2) DO BEGIN
    INSERT INTO TDOCUMTITLES (FID, FTYPE, FSTATE, FDATE, FTIME, FUSER, FSUMM, FCOMMENT, FNONCASH)
    VALUES (:I, MOD(:I, 3) + 1, MOD(:I, 2), DATEADD(-MOD(:I, 1000) DAY TO CURRENT_TIMESTAMP),
            CURRENT_TIME, 1, :I * 1.5, 'Документ ' || :I, MOD(:I, 3));
    I = I + 1;
  END
  I = 1;
  WHILE (I <= %3) DO BEGIN
    INSERT INTO TDOCUMCONTENT (FID, FDOCUMID, FGOODSID, FAMOUNT, FPRICE, FDISCOUNT, FSUMM, FBARCODE)
    VALUES (:I, MOD(:I, %2) + 1, MOD(:I, %1) + 1, 1.5, 99.99, 0, 149.99, LPAD(:I, 13, '0'));
    I = I + 1;
  END
END^
SET TERM ; ^
)")
        .arg(goods)
        .arg(documents)
        .arg(contents);
}

// Every copied table read whole once, as the run's reading query does.
void readEverything(db::Database& database)
{
    db::Transaction reading(database, { "concurrency", "nowait", "read" }, db::DefaultAction::Commit);
    db::Query query(database, reading);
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
