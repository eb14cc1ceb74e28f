/*
 * Sets up a database's connection parameters and opens it: first the name, then the user if Params
 * has none, then the password, and the switch to connected last, when everything it needs is in
 * place.
 */
#include "tests/support/Connect.h"

namespace testsupport {
namespace {

bool namesUser(const db::Database& database)
{
    for (int i = 0; i < database.Params().Count(); ++i)
        if (database.Params()[i].item == db::ConnectItem::UserName)
            return true;
    return false;
}

} // namespace

void connectTo(db::Database& database, const QString& connectionName)
{
    database.setDatabaseName(connectionName);
    if (!namesUser(database))
        database.Params().Add(db::ConnectItem::UserName, QStringLiteral("SYSDBA"));
    // SYSDBA's password is added even when another line already names the user.
    database.Params().Add(db::ConnectItem::Password, sysdbaPassword());
    database.setConnected(true);
}

void connectTo(db::Database& database, const TempDatabase& file)
{
    connectTo(database, file.connectionName());
}

} // namespace testsupport
