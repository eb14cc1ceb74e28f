#pragma once

#include "app/Operator.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "log/LogSink.h"
#include "transfer/RunWindow.h"
#include "transfer/Transfer.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class LogView;
class QPushButton;

// The wizard's one window. It owns every component, and its event handlers
// are the whole behaviour of the program: creating it runs the start-up
// sequence (FormCreate) before it is first shown. Every handler runs inside
// the general error handler; while one runs the window takes no input and
// cannot be closed.
class TfrmMain : public QWidget, public RunWindow, public LogSink {
public:
    explicit TfrmMain(Operator& op, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The controls, named as their object names.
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

    // The database components.
    db::Database dbOld;
    db::Database dbNew;
    db::Transaction trOldReading;
    db::Transaction trNewWriting;
    db::Query qryOldReading;
    db::Sql sqlNewWriting;

    // The handlers. Each raises what it does not handle itself; the window
    // calls them inside the general error handler.
    void FormCreate();
    void btnStartClick();
    void btnOldClick();
    void btnNewClick();

    void AddLog(const QString& text, std::uint8_t level) override;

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

    Operator& operator_;
    std::unique_ptr<LogSink> log_;
    Transfer transfer_;
    bool busy_ = false;
    bool terminationRequested_ = false;
};
