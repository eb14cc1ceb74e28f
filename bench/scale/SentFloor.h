#pragma once

#include "bench/scale/ServerFloor.h"

#include <QJsonObject>
#include <QString>

#include <vector>

// The server taking the same rows as a run sends them: for each table, the
// old rows of its paired columns are read first, then set as the INSERT's
// parameters in their own types and sent in the run's blocks
// (db::InsertBatch) into the new database, one transaction, committed at the
// end. Only the blocks' executes (and the rows a block cannot take, sent
// alone) and the commit are timed: no reading, converting or laying out is
// in the figure, which is what the server and the client library cost for
// rows that reach it as parameters. Returns seconds, each table's seconds,
// and the values sent.
QJsonObject sentFloor(const QString& oldConnection, const QString& newConnection,
    const std::vector<FloorTable>& tables);
