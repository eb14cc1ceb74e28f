#pragma once

#include "bench/GeneratedShop.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One column of a generated table as the floor writes it.
struct FloorColumn {
    QString oldColumn;
    QString newColumn;
    QString value; // the generated shop's expression
};

struct FloorTable {
    QString name;
    int count = 0;
    std::vector<FloorColumn> columns;
};

// The rows a run copies out of a generated shop, as the new database takes
// them: for each table the run copies, in its order, that the shop has rows
// in, the generated values of the old columns the copy reads, each in the
// new column the copy writes it to. A table with a step of its own takes
// the pairs of that step (transfer/CopyDescription.h); a table copied by
// name takes the columns of the same name that newColumns says the new
// table has. The values are the old rows' own: the corrections a run makes
// to them afterwards, and the user's settings, are not among them.
std::vector<FloorTable> floorTables(
    const ShopCounts& counts, const std::function<QStringList(const QString&)>& newColumns);

// The server inserting those rows into the new database by itself: one
// block per table, one table after another, in one transaction, committed
// at the end. The values count back from moment, the old shop's own.
// Then, for the cost of making the values alone, the same blocks with each
// value assigned to a variable of its column's type instead of inserted;
// and, to set beside it, the server reading the same columns of the old
// tables into such variables (blobs by their ids, not their contents).
// Returns seconds (from the transaction's start to its commit, the commit
// included), valuesSeconds, readingSeconds, and each table's seconds.
QJsonObject serverFloor(const QString& oldConnection, const QString& newConnection,
    const QString& password, const std::vector<FloorTable>& tables, const QDateTime& moment);

// What differs between the old and the new database in the tables' paired
// columns: for each table, its row count and, for each pair, the count and
// a sum of hashes of its values, as the server works them out on each side.
QStringList floorDifferences(const QString& oldConnection, const QString& newConnection,
    const std::vector<FloorTable>& tables);
