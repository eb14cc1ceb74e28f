#include "transfer/RunContext.h"

#include "transfer/RowHelpers.h"

#include <QUuid>

namespace {

const QString serverUser = QStringLiteral("SYSDBA");

// A session variable: it lives with the connection, not in the database.
const QString markName = QStringLiteral("TRONEK_TRANSFER_SIDE");

// Runs the one-row SELECT in a read-only transaction of its own, so that
// the sessions' list is taken afresh, and returns its one value.
std::int32_t selectOnce(db::Database& database, const QString& select)
{
    db::Transaction reading(database, trOldReadingParams, trOldReadingDefault);
    db::Query query(database, reading, QStringLiteral("qrySameDatabase"));
    reading.StartTransaction();
    transfer::openWholeResult(query, select);
    const std::int32_t value = query.Fields(0).AsInteger();
    query.Close();
    reading.Commit();
    return value;
}

QString markLine(const QString& value)
{
    return QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', '%1', %2) FROM RDB$DATABASE")
        .arg(markName, value);
}

} // namespace

const QString RunContext::oneDatabaseRefusal
    = QStringLiteral("Текущая и новая БД — одна и та же база данных. Выберите другую новую БД.");

// No other database can hold a session with the same random mark.
bool RunContext::bothSidesOneDatabase()
{
    const QString mark = QUuid::createUuid().toString(QUuid::WithoutBraces);
    selectOnce(dbNew, markLine(QLatin1Char('\'') + mark + QLatin1Char('\'')));
    const std::int32_t found = selectOnce(dbOld,
        QStringLiteral("SELECT COUNT(*) FROM MON$CONTEXT_VARIABLES "
                       "WHERE MON$VARIABLE_NAME = '%1' AND MON$VARIABLE_VALUE = '%2'")
            .arg(markName, mark));
    selectOnce(dbNew, markLine(QStringLiteral("NULL")));
    return found > 0;
}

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
    database.Params().Add(db::ConnectItem::UserName, serverUser);
}

TransferObjects RunContext::objects()
{
    return { dbOld, dbNew, trOldReading, trNewWriting, qryOldReading, sqlNewWriting };
}

void RunContext::connect(db::Database& database, const QString& connectionName, const QString& user,
    const QString& password)
{
    database.setDatabaseName(connectionName);
    // The attach block takes the last of repeated items, so a user item
    // added after the preset one names the user.
    if (!user.isEmpty() && user.compare(serverUser, Qt::CaseInsensitive) != 0)
        database.Params().Add(db::ConnectItem::UserName, user);
    database.Params().Add(db::ConnectItem::Password, password);
    database.setConnected(true);
}
