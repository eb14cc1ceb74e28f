#include "app/MainWindow.h"

#include "app/ErrorHandler.h"
#include "settings/SettingsAccessor.h"
#include "app/SignalShutdown.h"
#include "log/LogView.h"
#include "log/ProgressLog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>

namespace {

bool isEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

TfrmMain::TfrmMain(Operator& op, QWidget* parent)
    : QWidget(parent)
    , operator_(op)
    , transfer_(run_.objects(), *this, *this)
{
    createControls();
    log_ = std::make_unique<ProgressLog>(memLog);
    memLog->installEventFilter(this);
    connect(
        btnStart, &QPushButton::clicked, this, [this] { handleEvent(&TfrmMain::btnStartClick); });
    connect(btnOld, &QPushButton::clicked, this, [this] { handleEvent(&TfrmMain::btnOldClick); });
    connect(btnNew, &QPushButton::clicked, this, [this] { handleEvent(&TfrmMain::btnNewClick); });
    handleEvent(&TfrmMain::FormCreate);
}

TfrmMain::~TfrmMain()
{
    wipePassword(DBPassword);
}

void TfrmMain::handleEvent(void (TfrmMain::*handler)())
{
    // A click that reaches the window from inside a running handler's modal
    // box is dropped: one handler at a time, and never a second run.
    if (busy_)
        return;
    busy_ = true;
    const auto idle = qScopeGuard([this] { busy_ = false; });
    runGuarded(operator_, [&] { (this->*handler)(); });
}

void TfrmMain::FormCreate()
{
    AddLog(QStringLiteral("Программа запущена"), 0);
    readConnectParam();
    operator_.messageBox(QStringLiteral("Необходимо выполнить перенос данных."),
        QStringLiteral("Обновление"), Operator::Icon::Information);
    const std::optional<QString> entered = operator_.askPassword(DBPassword);
    if (entered)
        DBPassword = *entered;
    if (!entered || DBPassword.isEmpty()) {
        requestTermination();
        return;
    }
    AddLog(QStringLiteral("Параметры подключения загружены"), 0);
    btnOldClick();
    btnNewClick();
}

void TfrmMain::readConnectParam()
{
    // The accessor closes its key when it goes, also when a read fails.
    const std::unique_ptr<SettingsAccessor> settings = createSettingsAccessor();
    ConnectParam.cpHost = ReadConnectValue(*settings, QStringLiteral("Host"), {});
    ConnectParam.cpPort = ReadConnectValue(*settings, QStringLiteral("Port"), {});
    ConnectParam.cpPath = ReadConnectValue(*settings, QStringLiteral("Path"), {});
    ConnectParam.cpLogin = ReadConnectValue(*settings, QStringLiteral("Login"), {});
}

void TfrmMain::requestTermination()
{
    terminationRequested_ = true;
    // Queued: the window's creation completes, and the program ends as soon
    // as its message loop begins. exit rather than quit, which would first
    // ask the windows to close: the window has nothing to say to it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void TfrmMain::btnStartClick()
{
    // One database on both sides would double its generators and meet its
    // own rows: refused before the run writes or logs anything.
    if (oldMarked() && newMarked() && run_.dbOld.Connected() && run_.dbNew.Connected()
        && run_.bothSidesOneDatabase()) {
        messageBox(RunContext::oneDatabaseRefusal, QStringLiteral("Запись"), Icon::Information);
        return;
    }
    transfer_.btnStartClick();
}

QTime TfrmMain::timeOfDay() const
{
    return log_->timeOfDay();
}

void TfrmMain::AddLog(const QString& text, std::uint8_t level, QTime at)
{
    log_->AddLog(text, level, at);
}

void TfrmMain::AddRowLog(const QString& prefix, const QString& part, std::uint8_t level, QTime at)
{
    log_->AddRowLog(prefix, part, level, at);
}

bool TfrmMain::oldMarked() const
{
    return chkOld->isChecked();
}

bool TfrmMain::newMarked() const
{
    return chkNew->isChecked();
}

void TfrmMain::disableButtons()
{
    btnStart->setEnabled(false);
    btnOld->setEnabled(false);
    btnNew->setEnabled(false);
}

void TfrmMain::messageBox(const QString& text, const QString& caption, Icon icon)
{
    operator_.messageBox(
        text, caption, icon == Icon::Error ? Operator::Icon::Error : Operator::Icon::Information);
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (busy_)
        event->ignore(); // a run or a connection attempt ends first
    else
        QWidget::closeEvent(event);
}

void TfrmMain::keyPressEvent(QKeyEvent* event)
{
    // Enter that no focused control took presses the default button.
    if (isEnter(event) && btnStart->isEnabled()) {
        btnStart->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // The log view takes Enter itself, as a multi-line view does, so that
    // reading the log never starts a run.
    if (watched == memLog && event->type() == QEvent::KeyPress
        && isEnter(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}
