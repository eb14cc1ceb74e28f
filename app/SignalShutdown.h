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
// to end. The request is the run's own stop request
// (transfer::processStopRequest): a run going on ends through its failure
// path at its next row or step, the new database rolled back; the window
// goes with the loop and closes the connections.

// Registers the callback with the client library and the program's own
// signal handlers. Once per process, after the application object is made
// and before the first connection.
void installSignalShutdown();

// Whether a signal has asked the program to end.
bool signalShutdownRequested();

// The program's exit code when a signal ended it.
inline constexpr int signalExitCode = 1;
