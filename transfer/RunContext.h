#pragma once

#include "db/Database.h"
#include "db/Query.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "transfer/Transfer.h"

#include <QString>

// The one owner of a transfer's database objects, held by the window, the
// command-line program, the tests and the benchmark: the two connections,
// the run's two transactions with their words, the reading query and the
// statement executor. The objects point at each
// other, so the owner is neither copied nor moved; destroying it ends an
// active transaction by its default action and closes the connections.
class RunContext {
public:
    RunContext();
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    // What the run works on: references to the objects held here.
    TransferObjects objects();

    // Connects one side as the window does: the connection name, then the
    // user when it is not the preset SYSDBA, then the password line. The
    // server's error propagates and leaves the connection closed.
    static void connect(db::Database& database, const QString& connectionName, const QString& user,
        const QString& password);

    // Whether the two connections reach one database, as the server tells
    // it: a mark left on the new side's session is looked for among the
    // sessions of the old side's database. The path text cannot tell: a
    // link, an alias or another name of the host reaches the same file.
    // Both must be connected; nothing is written to either database.
    bool bothSidesOneDatabase();
    // What the operator is told when they are one.
    static const QString oneDatabaseRefusal;

    db::Database dbOld;
    db::Database dbNew;
    db::Transaction trOldReading;
    db::Transaction trNewWriting;
    db::Query qryOldReading;
    db::Sql sqlNewWriting;

private:
    // Both connections attach as SYSDBA unless connect names another user.
    static void presetUser(db::Database& database);
};
