#pragma once

#include <QString>

// The program's end on SIGINT or SIGTERM (POSIX only: Windows delivers
// neither to a window program).
//
// Once a connection has been tried, the client library takes these signals
// itself unless the program has handlers of its own, and, left alone, drops
// every connection and lets the program go on, its window showing
// connections it no longer has. So the program handles them: its handler
// (and the library's shutdown callback, should the library hear a signal
// after all) refuses the library's own shutdown, so that the connections
// stay usable for the rollback, notes the request and asks the message loop
// to end. A run going on then ends through
// its failure path at its next log line (stopRunOnSignal), the new database
// rolled back; the window goes with the loop and closes the connections.

// Registers the callback with the client library and the program's own
// signal handlers. Once per process, after the application object is made
// and before the first connection.
void installSignalShutdown();

// Whether a signal has asked the program to end.
bool signalShutdownRequested();

// Raises std::runtime_error with signalStopMessage (no error of the
// database, but the run shows its text alike), once, when a signal has asked
// the program to end; afterwards it returns, so that the failure path can
// write its own lines.
void stopRunOnSignal();

inline const QString signalStopMessage
    = QStringLiteral("Работа программы прервана сигналом завершения");

// The program's exit code when a signal ended it.
inline constexpr int signalExitCode = 1;
