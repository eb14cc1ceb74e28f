#include "transfer/RunContext.h"

RunContext::RunContext()
    : trOldReading(dbOld, trOldReadingParams, trOldReadingDefault)
    , trNewWriting(dbNew, trNewWritingParams, trNewWritingDefault)
    , qryOldReading(dbOld, trOldReading, QStringLiteral("qryOldReading"))
    , sqlNewWriting(dbNew, trNewWriting, QStringLiteral("sqlNewWriting"))
{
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
    if (!user.isEmpty() && user.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) != 0)
        database.Params().Add(QStringLiteral("user_name=") + user);
    database.Params().Add(QStringLiteral("password=") + password);
    database.setConnected(true);
}
