#pragma once

#include "db/Database.h"
#include "tests/support/TempDatabase.h"

#include <QString>

namespace testsupport {

// Opens the connection as SYSDBA, the way the window does: the user line
// appended unless the connection names one already (as the run's own do),
// then the password line.
void connectTo(db::Database& database, const QString& connectionName);
void connectTo(db::Database& database, const TempDatabase& file);

} // namespace testsupport
