#pragma once

#include "db/Query.h"
#include "db/Sql.h"

#include <QString>

namespace transfer {

// Sets the reading query to one line, opens it and reads the whole result
// into memory, standing on the first row.
void openWholeResult(db::Query& qry, const QString& selectLine);

// Sets the executor to the given lines and executes it once.
void executeLines(db::Sql& sql, std::initializer_list<QString> lines);

} // namespace transfer
