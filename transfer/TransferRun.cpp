#include "transfer/Transfer.h"

#include "db/Error.h"

#include <QChar>

#include <stdexcept>

namespace {

const QString ok = QStringLiteral("ОК"); // Cyrillic О and К

} // namespace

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
    Execute(QStringLiteral("acTUSERSmove"));
    log_.AddLog(ok, 1);
    MoveTable(QStringLiteral("TUNITS"));
    MoveTable(QStringLiteral("TWARRANTY"));
    MoveTable(QStringLiteral("TPERSON"));
    Execute(QStringLiteral("acTGOODSGROOP"));
    Execute(QStringLiteral("acTGOODS"));
    MoveTable(QStringLiteral("TSTORE"));
    Execute(QStringLiteral("acTDOCUMTITLES"));
    MoveTable(QStringLiteral("TDOCUMCONTENT"));
    MoveTable(QStringLiteral("TPACK"));
    MoveTable(QStringLiteral("TPAYMENTS"));
    MoveTable(QStringLiteral("TCONTRACT"));
    log_.AddLog(QStringLiteral("Подкотовка таблицы товаров:"), 0);
    Execute(QStringLiteral("acChangeGoodsType"));
    log_.AddLog(ok, 1);
    log_.AddLog(QStringLiteral("Подготовка таблицы документов:"), 0);
    Execute(QStringLiteral("acDOCUMTITLESchangeNonCashe"));
    log_.AddLog(ok, 1);
    SetGenerators();
    objects_.trNewWriting.Commit();
    objects_.trOldReading.Commit();
    log_.AddLog(QStringLiteral("ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!"), 0);
}

// Errors of the rollback and the commit here propagate: the run has nothing
// left to fall back on, so the general error handler reports them.
void Transfer::takeFailurePath(const QString& message)
{
    if (objects_.trNewWriting.Active())
        objects_.trNewWriting.Rollback();
    if (objects_.trOldReading.Active())
        objects_.trOldReading.Commit();
    log_.AddLog(QStringLiteral("Критичечкая ошибка"), 1);
    window_.messageBox(QStringLiteral("Не удалось записать данные.") + QChar(13) + message,
        QStringLiteral("Запись"), RunWindow::Icon::Error);
}
