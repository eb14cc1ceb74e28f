#pragma once

#include <QString>
#include <QTime>

#include <cstdint>

// Where the steps of the wizard report: one time-stamped, indented line per
// call, appended at the end of the progress log.
class LogSink {
public:
    virtual ~LogSink() = default;
    // Appends a line stamped with the time of day now.
    virtual void AddLog(const QString& text, std::uint8_t level)
    {
        AddLog(text, level, timeOfDay());
    }

    // The time of day a line added now would carry.
    virtual QTime timeOfDay() const = 0;
    // Appends a line stamped with a time taken earlier from timeOfDay: a
    // row's line is written once the row is known to be in, with the time
    // the row was reached.
    virtual void AddLog(const QString& text, std::uint8_t level, QTime at) = 0;
    // Appends a row's line, whose text is prefix + part: the prefix is the
    // same for every row of a step, the part the row's own. A sink that
    // keeps its lines may keep the prefix once for all of them; the line is
    // the same as AddLog(prefix + part, level, at) writes.
    virtual void AddRowLog(const QString& prefix, const QString& part, std::uint8_t level, QTime at)
    {
        AddLog(prefix + part, level, at);
    }
};
