#include "transfer/RunContext.h"

namespace {

const QString serverUser = QStringLiteral("SYSDBA");

} // namespace

RunContext::RunContext()
    : trOldReading(dbOld, trOldReadingParams, trOldReadingDefault)
    , trNewWriting(dbNew, trNewWritingParams, trNewWritingDefault)
    , qryOldReading(dbOld, trOldReading, QStringLiteral("qryOldReading"))
    , sqlNewWriting(dbNew, trNewWriting, QStringLiteral("sqlNewWriting"))
{
    presetUser(dbOld);
    presetUser(dbNew);
}

void RunContext::presetUser(db::Database& database)
{
    database.Params().Add(QStringLiteral("user_name=") + serverUser);
}

TransferObjects RunContext::objects()
{
    return { dbOld, dbNew, trOldReading, trNewWriting, qryOldReading, sqlNewWriting };
}

void RunContext::connect(db::Database& database, const QString& connectionName,
    const QString& user, const QString& password)
{
    database.setDatabaseName(connectionName);
    // The attach block takes the last of repeated items, so a user line
    // added after the preset one names the user.
    if (!user.isEmpty() && user.compare(serverUser, Qt::CaseInsensitive) != 0)
        database.Params().Add(QStringLiteral("user_name=") + user);
    database.Params().Add(QStringLiteral("password=") + password);
    database.setConnected(true);
}
