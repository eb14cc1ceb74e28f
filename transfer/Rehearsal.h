#pragma once

#include "transfer/RunContext.h"

#include <QtGlobal>

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace transfer {

class RunEvents;

// One problem the run met while rehearsed, for all the rows that met it:
// the server's refusals grouped by table, column and cause.
struct Problem {
    QString table;  // empty for a generator or the database, when the server names no table
    QString column; // empty when the server names none
    QString what;   // the cause: the server's first line, or the step's whole message
    bool stopsRun = true;
    qint64 rows = 0;      // rows that met it; 0 when it concerns no row
    QStringList keys;     // the first few of them: FID, or "#n" for the row's place
    QStringList messages; // the server's whole message for each of those keys
};

struct CheckResult {
    std::vector<Problem> problems;
    bool wouldCommit = false;
    bool stopped = false; // a stop request ended the check early
};

// The run rehearsed: its own steps and statements against the new database
// in a writing transaction that is always rolled back (Transfer::rehearse),
// the server answering for every row; what only a commit would run (a
// trigger on it) is a warning. Both connections of the context must be
// open and neither transaction active. A new database that
// already holds rows is a warning. progress, when given, hears the run's
// events as a run's listener does. insertBatching as the run's own switch:
// both ways list the same problems.
CheckResult checkTransfer(RunContext& context, QDate today = QDate::currentDate(),
    RunEvents* progress = nullptr, bool insertBatching = true);

// The lines of a server's message, the empty ones left out.
QStringList linesOf(const QString& message);

} // namespace transfer
