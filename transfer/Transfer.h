#pragma once

#include "db/Database.h"
#include "db/Query.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "log/LogSink.h"
#include "transfer/RunWindow.h"

// The database objects a transfer works on; the window owns them all.
struct TransferObjects {
    db::Database& dbOld;
    db::Database& dbNew;
    db::Transaction& trOldReading;
    db::Transaction& trNewWriting;
    db::Query& qryOldReading;
    db::Sql& sqlNewWriting;
};

// The transfer run of the start button and its steps.
class Transfer {
public:
    Transfer(TransferObjects objects, LogSink& log, RunWindow& window);

    // The start button's work: precondition, buttons, transactions, the
    // guarded sequence of steps, and the failure path. Errors of starting
    // the transactions, and of ending them on the failure path, propagate.
    void btnStartClick();

    // (the steps: MoveTable, the six named actions, EditUserConfig,
    // SetGenerators — declared by the transfer's own headers)

private:
    TransferObjects objects_;
    LogSink& log_;
    RunWindow& window_;
};
