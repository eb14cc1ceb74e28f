/*
 * Sets up a transfer between two temporary databases and lets a test cut connections to them. A
 * TransferSetup makes both files from their scripts, binds the transfer to the run's objects and
 * the recording log and window, and connects last; startTransactions and commitTransactions then
 * bracket steps that a test calls directly.
 */
#include "tests/support/TransferHarness.h"

#include <stdexcept>

namespace transfertest {

void PrintTo(const LogLine& line, std::ostream* out)
{
    *out << "{\"" << line.text.toStdString() << "\", " << line.level << "}";
}

TransferSetup::TransferSetup(
    const QString& oldScript, const QString& newScript, Transfer::Today today)
    : oldFile(oldScript)
    , newFile(newScript)
    , transfer(run.objects(), log, window, std::move(today))
{
    connectTo(run.dbOld, oldFile);
    connectTo(run.dbNew, newFile);
}

void TransferSetup::startTransactions()
{
    run.trOldReading.StartTransaction();
    run.trNewWriting.StartTransaction();
}

void TransferSetup::commitTransactions()
{
    run.trNewWriting.Commit();
    run.trOldReading.Commit();
}

void shutDownOtherAttachments(const testsupport::TempDatabase& file)
{
    db::Database database;
    connectTo(database, file);
    db::Transaction writing(database, trNewWritingParams, trNewWritingDefault);
    writing.StartTransaction();
    db::Sql sql(database, writing, "sqlShutDown");
    // This connection is spared because it still has to commit, and the flag keeps the server's
    // internal attachments out.
    sql.SQL().Add("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                  "AND MON$SYSTEM_FLAG = 0");
    sql.ExecQuery();
    writing.Commit();
}

db::Value integer(std::int32_t value)
{
    return db::Value(value);
}

db::Value text(const QString& value)
{
    return db::Value(value);
}

} // namespace transfertest
