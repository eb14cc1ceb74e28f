#include "transfer/Transfer.h"

#include "db/Error.h"
#include "transfer/RowHelpers.h"

#include <QChar>

#include <exception>
#include <functional>
#include <stdexcept>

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

void Transfer::btnStartClick()
{
    if (!window_.oldMarked() || !window_.newMarked())
        return;
    window_.disableButtons();
    // Outside the guarded part: a connection that is not open is the
    // general error handler's business, and the run writes no line for it.
    objects_.trOldReading.StartTransaction();
    objects_.trNewWriting.StartTransaction();
    try {
        noteGenerators();
        runSteps();
    } catch (const std::exception& error) {
        // Not only database errors: anything that stops a step (memory
        // running out on a huge table, say) must roll the new database back.
        takeFailurePath(db::messageOf(error));
    }
}

void Transfer::runSteps()
{
    log_.AddLog(QStringLiteral("Перенос таблицы пользователей:"), 0);
    acTUSERSmoveExecute();
    log_.AddLog(transfer::ok, 1);
    MoveTable(QStringLiteral("TUNITS"));
    MoveTable(QStringLiteral("TWARRANTY"));
    MoveTable(QStringLiteral("TPERSON"));
    acTGOODSGROOPExecute();
    acTGOODSExecute();
    MoveTable(QStringLiteral("TSTORE"));
    acTDOCUMTITLESExecute();
    MoveTable(QStringLiteral("TDOCUMCONTENT"));
    MoveTable(QStringLiteral("TPACK"));
    MoveTable(QStringLiteral("TPAYMENTS"));
    MoveTable(QStringLiteral("TCONTRACT"));
    log_.AddLog(QStringLiteral("Подкотовка таблицы товаров:"), 0);
    acChangeGoodsTypeExecute();
    log_.AddLog(transfer::ok, 1);
    log_.AddLog(QStringLiteral("Подготовка таблицы документов:"), 0);
    acDOCUMTITLESchangeNonCasheExecute();
    log_.AddLog(transfer::ok, 1);
    SetGenerators();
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
    if (objects_.trOldReading.Active())
        endKeepingLostConnection([this] { objects_.trOldReading.Commit(); }, lostConnection);
    log_.AddLog(QStringLiteral("Критичечкая ошибка"), 1);
    QString text = QStringLiteral("Не удалось записать данные.") + QChar(13) + message;
    if (!notPutBack.generators.isEmpty()) {
        text += QChar(13) + QStringLiteral("Не удалось вернуть генераторы к прежним значениям: ")
            + notPutBack.generators.join(QStringLiteral(", ")) + QChar(13) + notPutBack.error;
    }
    window_.messageBox(text, QStringLiteral("Запись"), RunWindow::Icon::Error);
    if (lostConnection)
        std::rethrow_exception(lostConnection);
}
