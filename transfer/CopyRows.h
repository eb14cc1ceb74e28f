#pragma once

#include "db/Query.h"
#include "db/Sql.h"
#include "transfer/LogSink.h"
#include "transfer/CopyDescription.h"
#include "transfer/RowInserter.h"
#include "transfer/RowLookup.h"
#include "transfer/Transfer.h"

namespace transfer {

// Copies every row of the whole result standing on its first row, as the
// step describes it, with the step's line for each row. A reference among
// the step's own rows (SelfReference) that names a row not yet in is set
// after the rows.
void copyDescribedRows(const CopyStep& step, db::Query& qry, db::Sql& sql, LogSink& log,
    InsertMode mode, StepTracker& steps, const Transfer::Today& today);

} // namespace transfer
