#pragma once

#include "logformat/LogSink.h"
#include "logformat/TimeFormat.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <stdexcept>

class ProgressBar;

// The log file named on the command line cannot be written.
class LogFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The run's log on standard output: the window's time-stamped, indented
// lines, one per AddLog, and the same lines in a file when one is given.
// A progress bar on the terminal is wiped before each line and drawn again
// after it, so it never lands between the lines.
class ConsoleLog : public LogSink {
public:
    // Throws LogFileError when the file cannot be opened for writing.
    ConsoleLog(std::FILE* out, const QString& logFile = {});

    void setProgressBar(ProgressBar* bar) { bar_ = bar; }
    using LogSink::AddLog;
    QTime timeOfDay() const override;
    void AddLog(const QString& text, std::uint8_t level, QTime at) override;

private:
    std::FILE* out_;
    QFile file_;
    TimeFormat format_;
    ProgressBar* bar_ = nullptr;
};

// True when the stream is a terminal (console) rather than a file or pipe.
bool isTerminal(std::FILE* stream);
