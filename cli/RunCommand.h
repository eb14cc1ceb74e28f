#pragma once

#include "cli/Connection.h"

#include <QString>

struct RunOptions {
    QString logFile;
    bool verbose = false; // the row lines on a terminal too
    bool json = false;    // a report on standard output in place of the log
};

// The transfer as the window's start button runs it, its log on standard
// output (and in logFile when given); on a terminal a progress line, and
// the row lines only with verbose. With json, standard output carries the
// report alone. 0 when the run committed; 1 when it failed and was rolled
// back, or a database could not be connected, the message on stderr; 3 when
// a stop request (SIGINT, SIGTERM) ended it, rolled back; 4 when it
// committed but the log file stopped taking lines; 5 when a connection was
// lost on the way. Throws LogFileError when
// the log file cannot be opened, before connecting.
int runCommand(
    const ConnectionTargets& targets, const QString& password, const RunOptions& options);
