#pragma once

#include <QString>
#include <QStringList>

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

// The rows of a generated shop for the benchmarks, as a script for the
// server to run after the old schema: one user, one goods group, and the
// rows of each table in the numbers given, with the generators of those
// tables set past them. The server makes the rows itself, so a shop of
// hundreds of thousands of rows takes seconds. Some persons carry a text
// comment and some payments a slip (blobs), as a shop's do.
QString generatedShop(const ShopCounts& counts);

// The goods, document headers and document lines a benchmark's command line
// gives (its arguments 1 to 3), each else the default given; no other rows.
ShopCounts countsFromArguments(const QStringList& args, int goods, int documents, int contents);
// The old schema with a generated shop in it.
QString oldShopScript(const ShopCounts& counts);
