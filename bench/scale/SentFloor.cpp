/*
 * Copies tables from the old database to the new through the program's own query and insert
 * classes, with a stopwatch running only around the sends and the commit. Both connections and
 * both transactions last for the whole call, and the tables go one after another through
 * sendTable. One Stopwatch is handed to every table, so it holds the running total from which each
 * table's share is taken.
 */
#include "bench/scale/SentFloor.h"

#include "db/Database.h"
#include "db/InsertBatch.h"
#include "db/Query.h"
#include "db/Sql.h"
#include "tests/support/Connect.h"
#include "transfer/TransactionWords.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <optional>

namespace {

// Times the calls given to it, adding them up.
class Stopwatch {
public:
    template <class Work>
    void time(Work&& work)
    {
        QElapsedTimer timer;
        timer.start();
        work();
        nanoseconds_ += timer.nsecsElapsed();
    }
    double seconds() const { return double(nanoseconds_) / 1e9; }

private:
    qint64 nanoseconds_ = 0;
};

// Sends the old rows of one table; returns the values sent.
double sendTable(db::Database& oldDb, db::Transaction& reading, db::Database& newDb,
    db::Transaction& writing, const FloorTable& table, Stopwatch& sending)
{
    QStringList oldColumns;
    QStringList newColumns;
    QStringList markers;
    // The two column lists and the markers grow together, so place i means the same pair in the
    // SELECT, in the INSERT and in its parameter P0, P1 and so on.
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        oldColumns << table.columns[i].oldColumn;
        newColumns << table.columns[i].newColumn;
        markers << QStringLiteral(":P%1").arg(i);
    }
    db::Query rows(oldDb, reading, QStringLiteral("qrySent"));
    rows.setBlobsWithRow(true);
    rows.SQL().setText(
        QStringLiteral("SELECT %1 FROM %2").arg(oldColumns.join(QStringLiteral(", ")), table.name));
    rows.Open();
    // All rows are fetched before the first send, which keeps the reading out of the sending time.
    rows.FetchAll();
    rows.First();

    db::Sql insert(newDb, writing, QStringLiteral("qryInsert"));
    insert.SQL().setText(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(table.name, newColumns.join(QStringLiteral(", ")),
                                 markers.join(QStringLiteral(", "))));
    std::vector<db::Param> params;
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        params.push_back(insert.ParamByName(QStringLiteral("P%1").arg(i)));
    std::optional<db::InsertBatch> batch;
    const auto landed = [](int) {};
    double values = 0;
    for (; !rows.Eof(); rows.Next()) {
        for (std::size_t i = 0; i < params.size(); ++i)
            params[i].setAsVariant(rows.Fields(int(i)).AsVariant());
        values += double(params.size());
        // The batch is made once, after the first row's values are set; a table without rows never
        // gets one.
        if (!batch)
            batch.emplace(insert);
        // A row the block accepts waits there until the block is full.
        if (batch->add()) {
            if (batch->full())
                sending.time([&] { batch->send(landed); });
            continue;
        }
        // The block did not take this row. What is waiting goes first, so the rows still arrive in
        // the order read, and then the row goes alone with the parameters already set.
        sending.time([&] {
            batch->send(landed);
            insert.ExecQuery();
        });
    }
    // Sends the rows left in a block that never filled up.
    if (batch)
        sending.time([&] { batch->send(landed); });
    rows.Close();
    return values;
}

} // namespace

QJsonObject sentFloor(const QString& oldConnection, const QString& newConnection,
    const std::vector<FloorTable>& tables)
{
    db::Database oldDb;
    db::Database newDb;
    testsupport::connectTo(oldDb, oldConnection);
    testsupport::connectTo(newDb, newConnection);
    db::Transaction reading(oldDb, trOldReadingParams, trOldReadingDefault);
    db::Transaction writing(newDb, trNewWritingParams, trNewWritingDefault);
    reading.StartTransaction();
    writing.StartTransaction();
    Stopwatch sending;
    QJsonArray perTable;
    double values = 0;
    for (const FloorTable& table : tables) {
        const double before = sending.seconds();
        values += sendTable(oldDb, reading, newDb, writing, table, sending);
        perTable.append(QJsonObject { { "step", table.name }, { "lines", double(table.count) },
            { "seconds", sending.seconds() - before } });
    }
    // The commit counts in the total but in no table's seconds, so the tables add up to less than
    // the whole.
    sending.time([&] { writing.Commit(); });
    reading.Commit();
    return QJsonObject { { "seconds", sending.seconds() }, { "values", values },
        { "tables", perTable } };
}
