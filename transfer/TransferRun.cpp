#include "transfer/Transfer.h"

#include "db/Error.h"
#include "transfer/CopyCompare.h"
#include "transfer/CopyDescription.h"
#include "transfer/LostConnection.h"
#include "transfer/RowHelpers.h"

#include <QChar>
#include <QScopeGuard>

#include <exception>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace transfer {

// Its action, or MoveTable and SetGenerators.
StepName stepNameOf(const CopyStep& step)
{
    const char* name = step.action != nullptr ? step.action
        : step.kind == StepKind::Generic      ? "MoveTable"
                                              : "SetGenerators";
    return { QLatin1String(name), QLatin1String(step.table != nullptr ? step.table : ""), &step };
}

} // namespace transfer

const std::array<Transfer::Action, 6>& Transfer::ActionList()
{
    static const std::array<Action, 6> actions { {
        { "acTUSERSmove", &Transfer::acTUSERSmoveExecute },
        { "acTGOODSGROOP", &Transfer::acTGOODSGROOPExecute },
        { "acTGOODS", &Transfer::acTGOODSExecute },
        { "acTDOCUMTITLES", &Transfer::acTDOCUMTITLESExecute },
        { "acChangeGoodsType", &Transfer::acChangeGoodsTypeExecute },
        { "acDOCUMTITLESchangeNonCashe", &Transfer::acDOCUMTITLESchangeNonCasheExecute },
    } };
    return actions;
}

Transfer::Transfer(TransferObjects objects, LogSink& log, RunWindow& window, Today today)
    : objects_(objects)
    , log_(log)
    , window_(window)
    , today_(std::move(today))
{
    // Every text it reads the old database with reads stored rows only.
    setInsertBatching(insertBatching_);
}

void Transfer::Execute(const QString& actionName)
{
    for (const Action& action : ActionList()) {
        if (actionName == QLatin1String(action.name)) {
            (this->*action.execute)();
            return;
        }
    }
    throw std::invalid_argument("no transfer action named " + actionName.toStdString());
}

namespace {

// Runs one way of ending a transaction on the failure path. An error that
// says the connection is gone is kept for later: the server discards that
// connection's transaction by itself, and the operator must still be told
// why the run failed. Any other error propagates at once.
void endKeepingLostConnection(const std::function<void()>& end, std::exception_ptr& lost)
{
    try {
        end();
    } catch (const std::exception& error) {
        if (!db::isConnectionLost(error))
            throw;
        if (!lost)
            lost = std::current_exception();
    }
}

} // namespace

void Transfer::btnStartClick()
{
    if (!window_.oldMarked() || !window_.newMarked())
        return;
    window_.disableButtons();
    // Outside the guarded part: a connection that is not open is the
    // general error handler's business, and the run writes no line for it.
    objects_.trOldReading.StartTransaction();
    objects_.trNewWriting.StartTransaction();
    outcome_ = Outcome::Failed;
    connectionLost_ = false;
    const auto noReadingLeft = qScopeGuard([this] { endReadingAhead(); });
    try {
        noteGenerators();
        noteTemporaryTables();
        runSteps();
        outcome_ = Outcome::Committed;
    } catch (const std::exception& error) {
        // Not only database errors: anything that stops a step (memory
        // running out on a huge table, say) must roll the new database back.
        if (dynamic_cast<const transfer::RunStopped*>(&error) != nullptr)
            outcome_ = Outcome::Stopped;
        connectionLost_ = db::isConnectionLost(error);
        takeFailurePath(failureMessage(std::current_exception()));
    }
}

// What the operator is told of the error that ended the run or the
// rehearsal: a lost connection names its database first.
QString Transfer::failureMessage(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(
            transfer::namingLostConnection(error, objects_.dbOld, objects_.dbNew));
    } catch (const std::exception& named) {
        return db::messageOf(named);
    }
}

bool Transfer::rehearse()
{
    steps_.setRehearsing(true);
    steps_.resetProblems();
    const auto back = qScopeGuard([this] { steps_.setRehearsing(false); });
    outcome_ = Outcome::WouldFail;
    objects_.trOldReading.StartTransaction();
    objects_.trNewWriting.StartTransaction();
    const auto noReadingLeft = qScopeGuard([this] { endReadingAhead(); });
    try {
        noteGenerators();
        noteTemporaryTables();
        runCopySteps();
        steps_.checkStop();
        noteCommitTriggers();
    } catch (const std::exception& error) {
        if (dynamic_cast<const transfer::RunStopped*>(&error) != nullptr)
            outcome_ = Outcome::Stopped;
        const std::exception_ptr ended = transfer::namingLostConnection(
            std::current_exception(), objects_.dbOld, objects_.dbNew);
        endRehearsal();
        if (outcome_ == Outcome::Stopped)
            return false;
        std::rethrow_exception(ended);
    }
    endRehearsal();
    if (steps_.problemsReported() == 0)
        outcome_ = Outcome::WouldCommit;
    return outcome_ == Outcome::WouldCommit;
}

// The rehearsal never commits, nor prepares a commit: its transaction ends
// with a rollback, also when the program is killed (the server rolls back
// the transaction of a connection that is gone), and nothing of it is left
// in the database. Its SET GENERATOR statements take effect only at a
// commit; GEN_ID, which a trigger may call, acts outside any transaction,
// so the generators are put back afterwards, in a transaction of their
// own. A generator that cannot be put back is reported as a failure of the
// rehearsal.
void Transfer::endRehearsal()
{
    std::exception_ptr lostConnection;
    if (objects_.trNewWriting.Active())
        endKeepingLostConnection([this] { objects_.trNewWriting.Rollback(); }, lostConnection);
    endReadingAhead();
    if (objects_.trOldReading.Active())
        endKeepingLostConnection([this] { objects_.trOldReading.Commit(); }, lostConnection);
    const GeneratorsNotPutBack notPutBack = putGeneratorsBack();
    if (lostConnection)
        std::rethrow_exception(
            transfer::namingLostConnection(lostConnection, objects_.dbOld, objects_.dbNew));
    if (!notPutBack.generators.isEmpty()) {
        steps_.failStep(transfer::stepNameOf(transfer::stepOfKind(transfer::StepKind::Generators)),
            std::runtime_error((
                QStringLiteral("Не удалось вернуть генераторы к прежним значениям: ")
                + notPutBack.generators.join(QStringLiteral(", ")) + QChar(13) + notPutBack.error)
                                   .toStdString()));
    }
}

// Each step is reported with its events; while rehearsing, a step that
// fails is reported and the next one follows, and after each copy step the
// values the server took but changed are reported.
template <class Body>
void Transfer::step(
    const transfer::CopyStep& described, const transfer::StepName& name, Body&& body)
{
    steps_.begin(name);
    bool failed = false;
    try {
        refuseVanishingRows(described);
        body();
    } catch (const std::exception& error) {
        if (!steps_.failStep(name, error))
            throw;
        failed = true;
    }
    const bool copies
        = !described.insertLines.isEmpty() || described.kind == transfer::StepKind::Generic;
    if (steps_.rehearsing() && copies) {
        // The comparison reads the old database too, which the reading
        // ahead must leave meanwhile.
        objects_.qryOldReading.holdPrefetch();
        const auto resumeReading = qScopeGuard([this] { objects_.qryOldReading.resumePrefetch(); });
        try {
            for (const transfer::ValueDifference& difference :
                transfer::silentChanges(name.table, objects_, today_()))
                steps_.valueChanged(difference);
        } catch (const std::exception& error) {
            if (!failed)
                steps_.comparisonFailed(name, db::messageOf(error));
        }
    }
    steps_.end();
}

namespace {

// What the steps from there on that read the old database read, in their
// order, up to most of them; the corrections read nothing there.
QStringList readingsFrom(std::vector<transfer::CopyStep>::const_iterator from,
    std::vector<transfer::CopyStep>::const_iterator end, qsizetype most)
{
    QStringList readings;
    for (; from != end && readings.size() < most; ++from) {
        const QString select = transfer::readingSelect(*from);
        if (!select.isEmpty())
            readings << select;
    }
    return readings;
}

} // namespace

// The steps in the order the description gives them. The user step and the
// corrections have their heading and closing line written here; the other
// steps write their own.
void Transfer::runCopySteps()
{
    using transfer::StepKind;
    const std::vector<transfer::CopyStep>& steps = transfer::copySteps();
    const auto readAheadClear = qScopeGuard([this] { readAhead_.clear(); });
    for (auto at = steps.begin(); at != steps.end(); ++at) {
        const transfer::CopyStep& described = *at;
        const transfer::StepName name = transfer::stepNameOf(described);
        // A rehearsal compares after each step on the old connection, which
        // would wait there for a reading of any step ahead: it reads only
        // the next one's.
        const qsizetype ahead = !readingAhead_ ? 0
            : steps_.rehearsing()              ? 1
                                               : std::numeric_limits<qsizetype>::max();
        readAhead_ = readingsFrom(at + 1, steps.end(), ahead);
        switch (described.kind) {
        case StepKind::Users:
        case StepKind::GoodsCorrection:
        case StepKind::SettlementCorrection:
            step(described, name, [&] {
                log_.AddLog(QString::fromUtf8(described.heading), 0);
                Execute(name.name);
                log_.AddLog(transfer::ok, 1);
            });
            break;
        case StepKind::Generic:
            step(described, name, [&] { MoveTable(name.table); });
            break;
        case StepKind::Groups:
        case StepKind::Goods:
        case StepKind::Documents:
            step(described, name, [&] { Execute(name.name); });
            break;
        case StepKind::Generators:
            step(described, name, [this] { SetGenerators(); });
            break;
        }
    }
}

// The step's old rows, whole; then, while the steps write theirs, the next
// steps' are read one after another on a thread of their own, from the same
// transaction (when a step before already started those readings, they go
// on). An error of a reading is raised by that step's own Open.
void Transfer::openStepResult(const QString& select)
{
    db::Query& qry = objects_.qryOldReading;
    transfer::openWholeResult(qry, select);
    if (!readAhead_.isEmpty())
        qry.prefetch(std::exchange(readAhead_, QStringList()));
}

// A reading ahead must end before its transaction ends or its connection
// closes; what it read is not wanted any more.
void Transfer::endReadingAhead() noexcept
{
    objects_.qryOldReading.dropPrefetch();
}

void Transfer::runSteps()
{
    runCopySteps();
    steps_.checkStop();
    objects_.trNewWriting.Commit();
    generatorsAtStart_.clear(); // what moved belongs to the committed data now
    endReadingAfterCommit();
    log_.AddLog(QStringLiteral("ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!"), 0);
}

// The reading transaction only read, so its end cannot change what the run
// wrote: a failure to commit it is not the run's failure (a retry would only
// meet the copied rows as duplicates). It is rolled back instead, or, when
// that fails too, ended with its connection.
void Transfer::endReadingAfterCommit()
{
    endReadingAhead();
    db::Transaction& reading = objects_.trOldReading;
    try {
        reading.Commit();
    } catch (const std::exception&) {
        try {
            reading.Rollback();
        } catch (const std::exception&) {
            objects_.dbOld.Close();
        }
    }
}

// Errors of the rollback and the commit here propagate: the run has nothing
// left to fall back on, so the general error handler reports them.
void Transfer::takeFailurePath(const QString& message)
{
    std::exception_ptr lostConnection;
    try {
        if (objects_.trNewWriting.Active())
            endKeepingLostConnection([this] { objects_.trNewWriting.Rollback(); }, lostConnection);
    } catch (const std::exception&) {
        putGeneratorsBack();
        throw;
    }
    const GeneratorsNotPutBack notPutBack = putGeneratorsBack();
    endReadingAhead();
    if (objects_.trOldReading.Active())
        endKeepingLostConnection([this] { objects_.trOldReading.Commit(); }, lostConnection);
    // Spelt so on purpose: the operators and their instructions know the line.
    log_.AddLog(QStringLiteral("Критичечкая ошибка"), 1);
    QString text = QStringLiteral("Не удалось записать данные.") + QChar(13) + message;
    if (!notPutBack.generators.isEmpty()) {
        text += QChar(13) + QStringLiteral("Не удалось вернуть генераторы к прежним значениям: ")
            + notPutBack.generators.join(QStringLiteral(", ")) + QChar(13) + notPutBack.error;
    }
    window_.messageBox(text, QStringLiteral("Запись"), RunWindow::Icon::Error);
    if (lostConnection)
        std::rethrow_exception(
            transfer::namingLostConnection(lostConnection, objects_.dbOld, objects_.dbNew));
}
