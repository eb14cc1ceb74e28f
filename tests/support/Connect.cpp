#include "tests/support/Connect.h"

namespace testsupport {
namespace {

bool namesUser(const db::Database& database)
{
    for (int i = 0; i < database.Params().Count(); ++i)
        if (database.Params()[i].startsWith(QLatin1String("user_name=")))
            return true;
    return false;
}

} // namespace

void connectTo(db::Database& database, const QString& connectionName)
{
    database.setDatabaseName(connectionName);
    if (!namesUser(database))
        database.Params().Add(QStringLiteral("user_name=SYSDBA"));
    database.Params().Add("password=" + sysdbaPassword());
    database.setConnected(true);
}

void connectTo(db::Database& database, const TempDatabase& file)
{
    connectTo(database, file.connectionName());
}

} // namespace testsupport
