#include "tests/support/Connect.h"

namespace testsupport {

void connectTo(db::Database& database, const QString& connectionName)
{
    database.setDatabaseName(connectionName);
    database.Params().Add("password=" + sysdbaPassword());
    database.setConnected(true);
}

void connectTo(db::Database& database, const TempDatabase& file)
{
    connectTo(database, file.connectionName());
}

} // namespace testsupport
