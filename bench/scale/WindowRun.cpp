/*
 * Runs one transfer by pressing the real window's start button and reports what it cost. A
 * temporary settings folder and an operator with ready answers let the window connect without
 * anyone at the screen. TimedWindow overrides the log methods to time them and cuts the run into
 * steps at each heading, while PaintCounter watches paint events across the application. Counters
 * are reset or read after start-up and read again after the click, so the connecting is kept out
 * of the run's figures.
 */
#include "bench/scale/WindowRun.h"

#include "app/MainWindow.h"
#include "bench/scale/ProcessFigures.h"
#include "log/LogView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QPushButton>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// The operator at start-up: OK to every box, the password typed, no file
// chosen (the databases are where the settings say).
class BenchOperator : public Operator {
public:
    explicit BenchOperator(QString password)
        : password_(std::move(password))
    {
    }
    void messageBox(const QString& text, const QString& caption, Icon icon) override
    {
        // Information boxes are let pass; any other is kept as "caption: text" for the error
        // message and the result.
        if (icon != Icon::Information)
            boxes << caption + ": " + text;
    }
    std::optional<QString> askPassword(const QString&) override { return password_; }
    std::optional<QString> chooseDatabaseFile(const QString&) override { return std::nullopt; }
    bool fileExists(const QString& path) override { return QFileInfo(path).isFile(); }

    QStringList boxes; // the failures shown

private:
    QString password_;
};

// The window as it is, with the time spent in its AddLog measured from
// outside and the executes of each step noted at the step's heading
// (level 0). Every line of the run reaches the stamped AddLog or, for a
// row's line, AddRowLog once: a line written at once takes the time of day
// and passes it on, a batch's row line comes with the time its row was
// reached.
class TimedWindow : public TfrmMain {
public:
    using TfrmMain::AddLog;
    using TfrmMain::TfrmMain;

    void AddLog(const QString& text, std::uint8_t level, QTime at) override
    {
        // A level 0 line is a heading: it closes the step before it and opens the next. It is
        // noted before the timer starts, so this bookkeeping is not charged to the log, and it is
        // not counted among the step's lines.
        if (level == 0)
            noteStep(text);
        else
            ++stepLines_;
        timer_.start();
        TfrmMain::AddLog(text, level, at);
        logNanoseconds += timer_.nsecsElapsed();
        ++lines;
    }

    void AddRowLog(
        const QString& prefix, const QString& part, std::uint8_t level, QTime at) override
    {
        ++stepLines_;
        timer_.start();
        TfrmMain::AddRowLog(prefix, part, level, at);
        logNanoseconds += timer_.nsecsElapsed();
        ++lines;
    }

    // The last step has no heading after it to close it, so this must be called once the run is
    // over.
    void endSteps() { noteStep({}); }

    qint64 logNanoseconds = 0;
    long lines = 0;
    QJsonArray steps;
    std::function<qint64()> roundTrips;

private:
    void noteStep(const QString& heading)
    {
        // A heading can come while the new database is not connected; the count is then taken as
        // 0.
        const long long sent = run().dbNew.Connected() ? run().dbNew.executesSent() : 0;
        const qint64 trips = roundTrips ? roundTrips() : 0;
        // An empty heading means that no step is open. The counters only ever grow, so a step's
        // share is the difference from its start: 120 executes at the opening and 150 at the close
        // make 30.
        if (!stepHeading_.isEmpty())
            steps.append(QJsonObject { { "step", stepHeading_ }, { "lines", double(stepLines_) },
                { "executes", double(sent - stepStart_) },
                { "roundTrips", double(trips - stepTrips_) },
                { "seconds", double(stepClock_.nsecsElapsed()) / 1e9 } });
        stepClock_.start();
        stepHeading_ = heading;
        stepStart_ = sent;
        stepTrips_ = trips;
        stepLines_ = 0;
    }

    QElapsedTimer timer_;
    QElapsedTimer stepClock_;
    QString stepHeading_;
    long long stepStart_ = 0;
    qint64 stepTrips_ = 0;
    long stepLines_ = 0;
};

// Counts the paint events, whichever widget they go to.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to its widget, so counting does not stop the painting.
        return false;
    }
    long paints = 0;
};

void writeSettings(const QString& configHome, const QString& oldPath, const QString& host)
{
    QDir().mkpath(configHome + "/TRONEK");
    QFile file(configHome + "/TRONEK/TRONEKv2.conf");
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the settings file");
    file.write(
        ("[Connect]\nHost=" + host + "\nPort=3050\nPath=" + oldPath + "\nLogin=admin\n").toUtf8());
}

} // namespace

QJsonObject windowRun(const QString& oldPath, const QString& password, bool batching,
    bool readingAhead, const QString& host, const std::function<qint64()>& roundTrips,
    bool overlapped)
{
    // Declared before the window and so destroyed after it: the settings folder exists for as long
    // as the window does.
    QTemporaryDir configHome;
    writeSettings(configHome.path(), oldPath, host);
    // Must be set before the window is created, because the window connects with these settings
    // while it is being built.
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());

    BenchOperator op(password);
    TimedWindow window(op);
    // Both boxes have to be checked by now. If one is not, the run is given up here with the texts
    // of the failure boxes as the reason.
    if (!window.findChild<QCheckBox*>("chkOld")->isChecked()
        || !window.findChild<QCheckBox*>("chkNew")->isChecked())
        throw std::runtime_error(
            "the window did not connect both databases: " + op.boxes.join('\n').toStdString());
    window.transfer().setInsertBatching(batching);
    window.transfer().setReadingAhead(readingAhead);
    window.transfer().setOverlappedBlocks(overlapped);
    window.show();
    // Lets the first painting of the window happen before the counter is installed.
    QCoreApplication::processEvents();

    PaintCounter paints;
    qApp->installEventFilter(&paints);
    const long startupLines = window.lines;
    // The log time and the steps collected during start-up are dropped; the line count is kept and
    // its start-up part subtracted at the end.
    window.logNanoseconds = 0;
    window.steps = {};
    window.roundTrips = roundTrips;
    const qint64 tripsBefore = roundTrips ? roundTrips() : 0;
    const double rssBefore = residentBytes();
    const long long executesBefore = window.run().dbNew.executesSent();
    const double cpuBefore = processorSeconds();
    const double userBefore = userSeconds();
    QElapsedTimer wall;
    wall.start();
    // click() returns when the button's handler does, so the time taken on the next line covers
    // the work done inside the handler.
    window.findChild<QPushButton*>("btnStart")->click();
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = processorSeconds() - cpuBefore;
    const double user = userSeconds() - userBefore;
    // Closed before the waiting events are processed, so that their time does not fall into the
    // last step. The paints they cause are still counted.
    window.endSteps();
    QCoreApplication::processEvents();

    const auto* memLog = window.findChild<LogView*>("memLog");
    return QJsonObject {
        { "seconds", seconds },
        { "cpuSeconds", cpu },
        { "userSeconds", user },
        { "executes", double(window.run().dbNew.executesSent() - executesBefore) },
        { "roundTrips", double((roundTrips ? roundTrips() : 0) - tripsBefore) },
        { "steps", window.steps },
        { "logSeconds", double(window.logNanoseconds) / 1e9 },
        { "runLines", double(window.lines - startupLines) },
        { "paints", double(paints.paints) },
        { "rssBefore", rssBefore },
        { "peakRss", peakResidentBytes() },
        { "logLines", double(memLog->lineCount()) },
        { "lastLine", memLog->line(memLog->lineCount() - 1) },
        { "boxes", op.boxes.join('\n') },
    };
}
