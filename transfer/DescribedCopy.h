#pragma once

#include "db/Query.h"
#include "db/Sql.h"
#include "logformat/LogSink.h"
#include "transfer/CopyDescription.h"
#include "transfer/RowInserter.h"
#include "transfer/RowLookup.h"
#include "transfer/Transfer.h"

namespace transfer {

// Inserts the current old row as its step describes it.
void insertDescribedRow(const CopyStep& step, RowLookup& row, RowInserter& rows,
    const Transfer::Today& today);

// Copies every row of the whole result standing on its first row, as the
// step describes it, with the step's line for each row.
void copyDescribedRows(const CopyStep& step, db::Query& qry, db::Sql& sql, LogSink& log,
    bool batching, const Transfer::Today& today);

} // namespace transfer
