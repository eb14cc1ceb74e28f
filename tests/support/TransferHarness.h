#pragma once

#include "db/Database.h"
#include "db/Query.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "db/Value.h"
#include "transfer/LogSink.h"
#include "tests/support/CaseName.h"
#include "tests/support/Connect.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/Rows.h"
#include "tests/support/TempDatabase.h"
#include "transfer/RunContext.h"
#include "transfer/RunWindow.h"
#include "transfer/Transfer.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <ostream>
#include <stdexcept>
#include <vector>

namespace transfertest {

struct LogLine {
    QString text;
    int level;
    friend bool operator==(const LogLine&, const LogLine&) = default;
};
void PrintTo(const LogLine& line, std::ostream* out);

class RecordingLog : public LogSink {
public:
    using LogSink::AddLog;
    // A clock that moves one second each time it is read, so that every
    // line shows when its time was taken.
    QTime timeOfDay() const override { return QTime(0, 0).addSecs(++clockReads_); }
    void AddLog(const QString& text, std::uint8_t level, QTime at) override
    {
        times.push_back(at);
        lines.push_back({ text, level });
        if (text == actOn && action)
            action();
        if (text == failOn)
            throw std::runtime_error("out of memory");
    }
    std::vector<LogLine> lines;
    QString failOn; // a line after which the log fails as no database would
    QString actOn;  // a line after which the action runs, e.g. to cut a connection
    std::function<void()> action;
    std::vector<QTime> times; // each line's time, as lines holds them

private:
    mutable int clockReads_ = 0;
};

class RecordingWindow : public RunWindow {
public:
    struct Box {
        QString text;
        QString caption;
        Icon icon;
    };

    bool oldMarked() const override { return oldMark; }
    bool newMarked() const override { return newMark; }
    void disableButtons() override { ++disableCalls; }
    void messageBox(const QString& text, const QString& caption, Icon icon) override
    {
        boxes.push_back({ text, caption, icon });
    }

    bool oldMark = true;
    bool newMark = true;
    int disableCalls = 0;
    std::vector<Box> boxes;
};

using testsupport::fixtureNewScript;
using testsupport::fixtureOldScript;

using testsupport::connectTo;

// Two fresh databases and the run's objects on them, connected.
// Connections close before the databases are removed.
class TransferSetup {
public:
    TransferSetup(const QString& oldScript, const QString& newScript,
        Transfer::Today today = &QDate::currentDate);

    // For steps run on their own, outside btnStartClick.
    void startTransactions();
    void commitTransactions();

    testsupport::TempDatabase oldFile;
    testsupport::TempDatabase newFile;
    RunContext run;
    RecordingLog log;
    RecordingWindow window;
    Transfer transfer;
};

using testsupport::generatorValues;
using testsupport::readRows;
using testsupport::Rows;
using testsupport::ruserGrantees;

// Ends every other attachment to the database, as an administrator would:
// the next request of each fails with "connection shutdown".
void shutDownOtherAttachments(const testsupport::TempDatabase& file);

db::Value integer(std::int32_t value);
db::Value text(const QString& value);

} // namespace transfertest
