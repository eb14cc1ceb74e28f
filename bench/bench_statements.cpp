// Rows per second of the transfer's shape of work: one INSERT per row, its
// text cleared and set again for every row. Compares keeping the prepared
// statement for the same text with preparing it for every row.
#include "db/Database.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "tests/support/Connect.h"
#include "tests/support/TempDatabase.h"
#include "transfer/Transfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int rowCount = 20000;

double insertRows(db::Database& database, bool samePreparedText)
{
    db::Transaction writing(database, trNewWritingParams, trNewWritingDefault);
    writing.StartTransaction();
    db::Sql sql(database, writing, "sqlBench");
    QElapsedTimer timer;
    timer.start();
    for (int row = 0; row < rowCount; ++row) {
        sql.SQL().Clear();
        sql.SQL().Add("INSERT INTO TGOODS ");
        sql.SQL().Add("(FID, FNAME, FPRICE, FSTAMP)");
        // A text that differs from the last row's forces a fresh prepare.
        sql.SQL().Add(samePreparedText || row % 2 == 0
                ? "VALUES (:VIN_ID, :VIN_NAME, :VIN_PRICE, :VIN_STAMP)"
                : "VALUES (:VIN_ID, :VIN_NAME, :VIN_PRICE, :VIN_STAMP) ");
        sql.ParamByName("VIN_ID").setAsVariant(std::int32_t { row });
        sql.ParamByName("VIN_NAME").setAsVariant(QStringLiteral("Товар номер %1").arg(row));
        sql.ParamByName("VIN_PRICE").setAsVariant(db::Decimal { row * 100 + 99, 2 });
        sql.ParamByName("VIN_STAMP")
            .setAsVariant(
                db::DateTime { db::DateTime::Kind::Timestamp, 60000 + row % 1000, 12345678 });
        sql.ExecQuery();
    }
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    writing.Rollback();
    return rowCount / seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testsupport::TempDatabase file("CREATE TABLE TGOODS (FID INTEGER, FNAME VARCHAR(60),"
                                   " FPRICE NUMERIC(15,2), FSTAMP TIMESTAMP);");
    db::Database database;
    testsupport::connectTo(database, file);
    const double reused = insertRows(database, true);
    const double reprepared = insertRows(database, false);
    std::printf("%d INSERTs, same text kept prepared: %.0f rows/s\n", rowCount, reused);
    std::printf("%d INSERTs, prepared for every row:  %.0f rows/s\n", rowCount, reprepared);
    std::printf("re-preparing costs %.2fx the time\n", reused / reprepared);
    database.Close();
    return 0;
}
