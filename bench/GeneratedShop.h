#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// How many rows of each table a generated shop holds.
struct ShopCounts {
    int goods = 0;
    int documents = 0; // document headers
    int contents = 0;  // document lines
    int stores = 0;    // TSTORE
    int payments = 0;  // TPAYMENTS
    int persons = 0;   // TPERSON

    long total() const; // every generated row, the user and the group included
    // The shop of the scale benchmark (about 400,000 rows) times factor,
    // each count rounded and at least 1.
    static ShopCounts scaled(double factor);
};

// One table of a generated shop as the old schema has it: rows 1 to count,
// each column's value an expression of the row's number :I and of the
// shop's moment (:NOW, its date :TODAY and its time of day :NOWTIME).
struct GeneratedTable {
    QString name;
    int count = 0;
    std::vector<std::pair<QString, QString>> columns; // old column, expression
};

// The tables of a generated shop in the order their rows are made: the one
// user, the one goods group, then goods, document headers, document lines,
// stock, payments and persons in the numbers given. Some persons carry a
// text comment and some payments a slip (blobs), as a shop's do.
std::vector<GeneratedTable> generatedTables(const ShopCounts& counts);

// The declarations and first statements of a block that makes a generated
// shop's rows: the loop counter, the moment, which is the server's
// CURRENT_TIMESTAMP (and CURRENT_TIME) when none is given, and the further
// declarations given (each a whole DECLARE line).
QString generatingBlockStart(const QDateTime& moment = {}, const QStringList& declarations = {});
// The loop of such a block that inserts the table's rows: into the table of
// the same name, each value's expression in the column named beside it.
QString generatingLoop(
    const QString& table, int count, const std::vector<std::pair<QString, QString>>& columns);

// The rows of a generated shop for the benchmarks, as a script for the
// server to run after the old schema: the rows of generatedTables in one
// block, with the generators of those tables set past them. The server
// makes the rows itself, so a shop of hundreds of thousands of rows takes
// seconds. The dates count back from moment, the server's now when none.
QString generatedShop(const ShopCounts& counts, const QDateTime& moment = {});

// The goods, document headers and document lines a benchmark's command line
// gives (its arguments 1 to 3), each else the default given; no other rows.
ShopCounts countsFromArguments(const QStringList& args, int goods, int documents, int contents);
// The old schema with a generated shop in it.
QString oldShopScript(const ShopCounts& counts);
