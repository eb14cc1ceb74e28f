#pragma once

#include "db/Database.h"
#include "tests/support/TempDatabase.h"

#include <QString>

namespace testsupport {

// Opens the connection the way the window does: the SYSDBA password line
// appended before the attempt.
void connectTo(db::Database& database, const QString& connectionName);
void connectTo(db::Database& database, const TempDatabase& file);

} // namespace testsupport
