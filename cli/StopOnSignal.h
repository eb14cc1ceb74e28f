#pragma once

// SIGINT and SIGTERM (Ctrl+C, Ctrl+Break and a closed console on Windows)
// ask the run to stop: the process's stop request is set, and the run takes
// its failure path at its next row or step, the new database rolled back.
// Installed before the first connection, so that the client library leaves
// these signals, and the connections, to the program.
void installStopOnSignal();
