#pragma once

#include "cli/Check.h"
#include "transfer/CopyCompare.h"
#include "transfer/RunEvents.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <vector>

// The reports of --json: one document per command on standard output, for
// a chain's scripts. Its shape is kept stable; a change that breaks a
// reader raises jsonFormat. docs/command-line.md shows it.
constexpr int jsonFormat = 1;

// What every report begins with: format, command, version, exitCode.
QJsonObject reportHead(const QString& command, int exitCode);

// A report of a command that could not begin its work: its message.
QJsonObject errorReport(const QString& command, int exitCode, const QString& message);

// check: every problem with its table, column, cause, rows and the first
// keys with the server's message for each.
QJsonArray problemsJson(const std::vector<Problem>& problems);

// verify: each compared table with its counts and differences.
QJsonArray comparisonJson(const std::vector<transfer::TableComparison>& tables);

// run: each step as the events report it, with its rows and seconds.
class StepRecord : public transfer::RunEvents {
public:
    StepRecord();
    void stepBegun(const transfer::StepName& step) override;
    void stepRowsCounted(const transfer::StepName& step, std::int64_t oldRows) override;
    void rowDone() override;
    void stepEnded(const transfer::StepName& step) override;
    void stepAborted(const transfer::StepName& step) override;

    QJsonArray steps() const;
    // The copied tables with the rows the run wrote into each.
    QJsonObject rows() const;

private:
    struct Step {
        transfer::StepName name;
        std::int64_t oldRows = 0;
        std::int64_t rows = 0;
        qint64 milliseconds = 0;
        bool completed = false;
    };
    void close(bool completed);

    QElapsedTimer timer_;
    qint64 stepBegunAt_ = 0;
    std::vector<Step> steps_;
};

// The document, UTF-8, on standard output.
void printJson(const QJsonObject& report);
