#pragma once

#include "db/Database.h"
#include "transfer/CopyCompare.h"

#include <QDate>

#include <vector>

namespace transfer {

// Compares old and new after a run, read-only on both sides: each copied
// table row by row by key, every written column as the run sends it and
// corrects it, then the users' settings, their role grants and the
// generators. The document state rule is applied with the given day, so
// verify on the day of the run. A lost connection names its database.
std::vector<TableComparison> verifyTransfer(
    db::Database& dbOld, db::Database& dbNew, QDate today = QDate::currentDate());

} // namespace transfer
