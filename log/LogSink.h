#pragma once

#include <QString>

#include <cstdint>

// Where the steps of the wizard report: one time-stamped, indented line per
// call, appended at the end of the progress log.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void AddLog(const QString& text, std::uint8_t level) = 0;
};
