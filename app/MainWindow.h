#pragma once

#include "settings/ConnectParam.h"
#include "app/Operator.h"
#include "transfer/LogSink.h"
#include "transfer/RunContext.h"
#include "transfer/RunWindow.h"
#include "transfer/Transfer.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class LogView;
class QPushButton;

// The wizard's one window: its controls, the run's objects, and the seams
// the run and the log reach it through (RunWindow, LogSink). Its event
// handlers are the whole behaviour of the program: creating it runs the
// start-up sequence (FormCreate) before it is first shown. Every handler
// runs inside the general error handler; while one runs the window takes no
// input and cannot be closed. Its controls are found by object name.
class TfrmMain : public QWidget, public RunWindow, public LogSink {
public:
    explicit TfrmMain(Operator& op, QWidget* parent = nullptr);
    // Wipes the password's characters.
    ~TfrmMain() override;

    // The connection settings, as read at start-up.
    TConnectParam ConnectParam;
    // The database password the operator gave at start-up. Sent with every
    // connection attempt and nowhere else: never logged, shown or stored.
    QString DBPassword;

    // The run's database objects.
    RunContext& run() { return run_; }
    // The start button's run.
    Transfer& transfer() { return transfer_; }

    // The handlers. Each raises what it does not handle itself; the window
    // calls them inside the general error handler.
    void FormCreate();
    void btnStartClick();
    void btnOldClick();
    void btnNewClick();

    using LogSink::AddLog;
    QTime timeOfDay() const override;
    void AddLog(const QString& text, std::uint8_t level, QTime at) override;
    void AddRowLog(
        const QString& prefix, const QString& part, std::uint8_t level, QTime at) override;

    // Set when the start-up sequence asked the application to end: the
    // request waits for the message loop, and the window is not to be shown.
    bool terminationRequested() const { return terminationRequested_; }

    // RunWindow
    bool oldMarked() const override;
    bool newMarked() const override;
    void disableButtons() override;
    void messageBox(const QString& text, const QString& caption, Icon icon) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Side;
    Side oldSide();
    Side newSide();
    void createControls();
    void arrangeTabOrder();
    void readConnectParam();
    void requestTermination();
    void selectAndConnect(const Side& side);
    void connectDatabase(const Side& side, const QString& candidate);
    void handleEvent(void (TfrmMain::*handler)());

    LogView* memLog;
    QPushButton* btnStart;
    QLabel* lblOld;
    QLineEdit* edOld;
    QPushButton* btnOld;
    QLabel* lblNew;
    QLineEdit* edNew;
    QPushButton* btnNew;
    QCheckBox* chkOld;
    QCheckBox* chkNew;

    RunContext run_;
    Operator& operator_;
    std::unique_ptr<LogSink> log_;
    Transfer transfer_;
    bool busy_ = false;
    bool terminationRequested_ = false;
};
