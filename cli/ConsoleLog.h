#pragma once

#include "transfer/LogSink.h"
#include "logformat/TimeFormat.h"
#include "transfer/RunEvents.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <stdexcept>

class ProgressBar;

// The log file named on the command line cannot be opened for writing.
class LogFileError : public std::runtime_error {
public:
    explicit LogFileError(const QString& text)
        : std::runtime_error(text.toStdString())
        , text_(text)
    {
    }
    QString text() const { return text_; }

private:
    QString text_;
};

// A message's lines as a console shows them: CR LF, and a lone CR (the
// message box's separator), each become one line break.
QString consoleLines(QString text);

// Tells the log's row lines from the others by the run's events: the
// level-1 lines a copy step or the generators step writes, its closing "ОК"
// apart. Headings, a correction's lines, the failure line and the final
// line are not row lines.
class RowLines : public transfer::RunEvents {
public:
    void stepBegun(const transfer::StepName& step) override;
    void stepEnded(const transfer::StepName& step) override;
    void stepAborted(const transfer::StepName& step) override;
    bool isRowLine(const QString& text, std::uint8_t level) const;

private:
    bool inRowStep_ = false;
};

// The run's log: the window's time-stamped, indented lines, one per AddLog,
// on standard output (when out is given) and in a file (when one is given).
// A progress bar on the terminal is wiped before each line and drawn again
// after it, so it never lands between the lines.
class ConsoleLog : public LogSink {
public:
    // Throws LogFileError when the file cannot be opened for writing.
    // Messages go to errors. out may be null: the log goes to the file only.
    ConsoleLog(std::FILE* out, const QString& logFile = {}, std::FILE* errors = stderr);

    void setProgressBar(ProgressBar* bar) { bar_ = bar; }
    // The row lines kept from out (a terminal's quiet view); the file keeps
    // them all. rowLines is to hear the run's events.
    void hideRowLines(bool hide) { hideRowLines_ = hide; }
    transfer::RunEvents& rowLines() { return rowLines_; }
    // Where the file's write error says the lines went instead.
    void setFailureNote(const QString& note) { failureNote_ = note; }
    using LogSink::AddLog;
    QTime timeOfDay() const override;
    void AddLog(const QString& text, std::uint8_t level, QTime at) override;

    // A message on standard error, on lines of its own: the progress bar
    // wiped and the log lines before it written out first.
    void printError(const QString& text);

    // The file stopped taking lines: the first write error was reported on
    // standard error, and the lines after it went to standard output only.
    bool fileFailed() const { return fileFailed_; }

private:
    void writeToFile(const QByteArray& line);

    std::FILE* out_;
    std::FILE* errors_;
    QFile file_;
    TimeFormat format_;
    ProgressBar* bar_ = nullptr;
    bool fileFailed_ = false;
    RowLines rowLines_;
    bool hideRowLines_ = false;
    QString failureNote_
        = QStringLiteral("Перенос продолжается, лог — только в стандартном выводе.");
};

// True when the stream is a terminal (console) rather than a file or pipe.
bool isTerminal(std::FILE* stream);
