/*
 * Builds the databases that tests start from and captures the error text they compare. The base
 * constructor connects before OpenDatabase's own transaction member is made, so StartTransaction
 * finds an open connection.
 */
#include "tests/db/statement_fixture.h"

#include "db/Error.h"
#include "tests/db/connection_helpers.h"

namespace dbtest {

ConnectedDatabase::ConnectedDatabase(const QString& script)
    : file(script)
{
    connectTo(database, file);
}

OpenDatabase::OpenDatabase(
    const QString& script, const db::TransactionWords& words, db::DefaultAction defaultAction)
    : ConnectedDatabase(script)
    , transaction(database, words, defaultAction)
{
    transaction.StartTransaction();
}

QString numberedRowsScript(int rows)
{
    // Row 12 holds 200 x characters and then 12, 202 characters in all, so a number of up to ten
    // digits fits the 210.
    return QStringLiteral("CREATE TABLE T (FID INTEGER, FNAME VARCHAR(210));\n"
                          "SET TERM ^;\n"
                          "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN\n"
                          "  WHILE (I <= %1) DO BEGIN\n"
                          "    INSERT INTO T VALUES (:I, LPAD('', 200, 'x') || :I);\n"
                          "    I = I + 1;\n"
                          "  END\n"
                          "END^\n"
                          "SET TERM ;^\n")
        .arg(rows);
}

QString errorOf(const std::function<void()>& action)
{
    // An exception of another type passes through to the caller.
    try {
        action();
    } catch (const db::Error& error) {
        return error.message();
    }
    return {};
}

} // namespace dbtest
