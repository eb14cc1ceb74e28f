#pragma once

#include "logformat/LocalClock.h"
#include "transfer/LogSink.h"
#include "transfer/RunWindow.h"

#include <QTime>

// A run with nobody at the window: a rehearsal, or a run timed by a
// benchmark. The log keeps nothing; the connections count as marked, there
// are no buttons, and a box is shown to nobody.
class SilentLog : public LogSink {
public:
    using LogSink::AddLog;
    QTime timeOfDay() const override { return currentTimeOfDay(); }
    void AddLog(const QString&, std::uint8_t, QTime) override { }
};

class NoWindow : public RunWindow {
public:
    bool oldMarked() const override { return true; }
    bool newMarked() const override { return true; }
    void disableButtons() override { }
    void messageBox(const QString&, const QString&, Icon) override { }
};
