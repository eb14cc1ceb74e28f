#pragma once

#include "db/Database.h"
#include "db/Query.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "log/LogSink.h"
#include "transfer/RunWindow.h"
#include "transfer/TransactionWords.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace transfer {
class RowLookup;
}

// The database objects a transfer works on; the window owns them all.
struct TransferObjects {
    db::Database& dbOld;
    db::Database& dbNew;
    db::Transaction& trOldReading;
    db::Transaction& trNewWriting;
    db::Query& qryOldReading;
    db::Sql& sqlNewWriting;
};

// The transfer run of the start button and its steps. Every step reads the
// old database through qryOldReading and writes the new one through
// sqlNewWriting; the steps catch nothing, the run catches in one place.
class Transfer {
public:
    // Today's date on the local calendar; the document state rule asks it
    // afresh for every row, so a run that passes midnight moves its limit.
    using Today = std::function<QDate()>;

    // A step of the action list: its name and its execute handler. The run
    // calls the handlers directly; the list serves Execute.
    struct Action {
        const char* name;
        void (Transfer::*execute)();
    };
    static const std::array<Action, 6>& ActionList();

    Transfer(TransferObjects objects, LogSink& log, RunWindow& window,
        Today today = &QDate::currentDate);

    // The start button's work: precondition, buttons, transactions, the
    // guarded sequence of steps, and the failure path. Errors of starting
    // the transactions, and of ending them on the failure path, propagate;
    // one that says the connection is gone only after the failure line and
    // message box. The failure path first puts back the generators the run
    // advanced; one it cannot put back is logged and named in the box.
    // Once the new database has committed, the run has succeeded.
    void btnStartClick();

    // Whether the steps that insert row after row with one INSERT text send
    // their rows to the server in batches (the default) or one INSERT per
    // row, and whether short old blobs come with their row or are read one
    // by one. Both leave the same rows, log and messages.
    void setInsertBatching(bool on)
    {
        insertBatching_ = on;
        objects_.qryOldReading.setBlobsWithRow(on);
    }
    bool insertBatching() const { return insertBatching_; }

    // Runs the named step's handler once; its errors pass out unchanged.
    // A name that is not in ActionList is a programming error
    // (std::invalid_argument).
    void Execute(const QString& actionName);

    void acTUSERSmoveExecute();
    void acTGOODSGROOPExecute();
    void acTGOODSExecute();
    void acTDOCUMTITLESExecute();
    void acChangeGoodsTypeExecute();
    void acDOCUMTITLESchangeNonCasheExecute();

    // Copies every row of the named table into the table of the same name,
    // column by column as the old table's result names them.
    void MoveTable(const QString& tableName);

    // Advances each new generator named "GEN_%" by the old one's value.
    void SetGenerators();

private:
    // A new generator the run has stepped (or tried to), with the value it
    // stood at before.
    struct AdvancedGenerator {
        QString quotedName;
        std::int64_t noted;
    };
    struct GeneratorsNotPutBack {
        QStringList generators; // "NAME = value" of each that stays advanced
        QString error;          // the first error met
    };

    void runSteps();
    void endReadingAfterCommit();
    void takeFailurePath(const QString& message);
    GeneratorsNotPutBack putGeneratorsBack();
    void moveUser(db::Query& qry, db::Sql& sql);
    void setDocumentState(transfer::RowLookup& row);

    TransferObjects objects_;
    LogSink& log_;
    RunWindow& window_;
    Today today_;
    std::vector<AdvancedGenerator> advancedGenerators_;
    bool insertBatching_ = true;
};

// Stores one user setting in the new database through its procedure
// PUSERSCONFIG_EDITCONFIG; the executor is closed again afterwards.
void EditUserConfig(
    db::Sql& sqlNewWriting, std::int32_t userId, const QString& name, const QString& value);
