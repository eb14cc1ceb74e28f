#pragma once

#include "db/Database.h"
#include "db/Query.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "logformat/LocalClock.h"
#include "transfer/InsertMode.h"
#include "transfer/LogSink.h"
#include "transfer/RunWindow.h"
#include "transfer/StepTracker.h"
#include "transfer/TransactionWords.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

namespace transfer {
struct CopyStep;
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

    Transfer(
        TransferObjects objects, LogSink& log, RunWindow& window, Today today = &currentLocalDate);

    // The start button's work: precondition, buttons, transactions, the
    // guarded sequence of steps, and the failure path. Errors of starting
    // the transactions, and of ending them on the failure path, propagate;
    // one that says the connection is gone only after the failure line and
    // message box. After its rollback the failure path puts back every
    // generator of the new database that moved since the run started (a
    // trigger's, say); one it cannot put back is logged and named in the box.
    // Once the new database has committed, the run has succeeded.
    void btnStartClick();

    // The run's own steps and statements against the new database, in a
    // writing transaction that is always rolled back and never prepared, so
    // that the server answers for every row and nothing is left behind,
    // whenever the rehearsal ends: a refused row or a failed step is
    // reported to the listeners and the rehearsal goes on. The parent key of
    // the groups stays in force until the groups are in, so that the rows it
    // would refuse once re-created are refused at their insert; a trigger on
    // the commit, which only a commit runs, is reported as not rehearsed.
    // The generators are put back at the end. Nothing of the window is used
    // and the failure path is not taken. True when the run would commit.
    // A stop request ends it early (false, outcome Stopped); an error that
    // says the connection is gone propagates after the rollback, naming the
    // database it was to.
    bool rehearse();

    // How the last btnStartClick or rehearse ended.
    enum class Outcome { NotRun, Committed, Failed, Stopped, WouldCommit, WouldFail };
    Outcome outcome() const { return outcome_; }
    // Whether the last btnStartClick failed for a connection that was lost.
    bool connectionLost() const { return connectionLost_; }

    // Listeners of the run's events (steps, rows; refusals while rehearsing).
    void addListener(transfer::RunEvents& listener) { steps_.addListener(listener); }
    void removeListener(transfer::RunEvents& listener) { steps_.removeListener(listener); }
    // The stop request the run honours between rows and steps; by default
    // the process's own, which the programs' signal handlers set.
    void setStopRequest(const transfer::StopRequest& request) { steps_.setStopRequest(request); }

    // Whether the steps that insert row after row with one INSERT text send
    // their rows to the server in batches (the default) or one INSERT per
    // row, and whether short old blobs come with their row (in a text as
    // wide as the server says their column's longest is) or are read one by
    // one. Both leave the same rows, log and messages.
    void setInsertBatching(bool on)
    {
        insertBatching_ = on;
        objects_.qryOldReading.setBlobsWithRow(on);
        objects_.qryOldReading.setBlobTextFitted(on);
    }
    bool insertBatching() const { return insertBatching_; }

    // Whether the next step's old table is read on a thread of its own while
    // the current step writes (the default), or each step reads its own
    // when it starts. Both leave the same rows, log and messages: an error
    // of the reading ahead is raised where the step's own reading would meet
    // it. At most two steps' old rows are held at once.
    void setReadingAhead(bool on) { readingAhead_ = on; }
    bool readingAhead() const { return readingAhead_; }

    // With batches, whether a full block of rows executes on a thread of its
    // own while the next block's rows are read, converted and laid out (the
    // default), or each block goes before the next row is read. Both leave
    // the same rows, log and messages: a row's line is written only once the
    // rows before it went in, and a refused block is replayed row by row
    // before anything after it goes.
    void setOverlappedBlocks(bool on) { overlappedBlocks_ = on; }
    bool overlappedBlocks() const { return overlappedBlocks_; }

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

    // Advances each new generator named "GEN_%" by the old one's value,
    // inside the writing transaction: the new values hold from its commit.
    void SetGenerators();

private:
    // A generator of the new database with its value when the run started.
    struct NotedGenerator {
        QString quotedName;
        std::int64_t value;
    };
    struct GeneratorsNotPutBack {
        QStringList generators; // "NAME = value" of each that stays advanced
        QString error;          // the first error met
    };

    void noteGenerators();
    void noteTemporaryTables();
    void refuseVanishingRows(const transfer::CopyStep& step) const;
    void noteCommitTriggers();
    QString failureMessage(const std::exception_ptr& error);
    void runSteps();
    void runCopySteps();
    template <class Body>
    void step(const transfer::CopyStep& described, const transfer::StepName& name, Body&& body);
    void endRehearsal();
    void openStepResult(const QString& select);
    void endReadingAhead() noexcept;
    void endReadingAfterCommit();
    void takeFailurePath(const QString& message);
    GeneratorsNotPutBack putGeneratorsBack();
    void moveUser(db::Query& qry, db::Sql& sql);
    transfer::InsertMode insertMode() const { return { insertBatching_, overlappedBlocks_ }; }

    TransferObjects objects_;
    LogSink& log_;
    RunWindow& window_;
    Today today_;
    std::vector<NotedGenerator> generatorsAtStart_;
    QStringList temporaryTables_; // of the new database
    bool insertBatching_ = true;
    bool readingAhead_ = true;
    bool overlappedBlocks_ = true;
    // What the steps after the one under way read, read ahead once it has
    // its rows.
    QStringList readAhead_;
    transfer::StepTracker steps_;
    Outcome outcome_ = Outcome::NotRun;
    bool connectionLost_ = false;
};

// Stores one user setting in the new database through its procedure
// PUSERSCONFIG_EDITCONFIG; the executor is closed again afterwards.
void EditUserConfig(
    db::Sql& sqlNewWriting, std::int32_t userId, const QString& name, const QString& value);
