#pragma once

namespace db {

// Once a connection has been tried, the client library takes SIGINT and
// SIGTERM itself (unless the program has handlers of its own) and, left
// alone, drops every connection and lets the program go on. Registered
// here, its shutdown on a signal is refused, so that the connections stay
// usable for a rollback, and `onSignal` is called instead, on the library's
// own thread: it may only note the request and post work elsewhere.
// Shutdowns for any other reason go ahead. Once per process, before the
// first connection; a failure to register leaves the library's own
// behaviour, which is no reason to refuse to start.
void refuseClientShutdownOnSignal(void (*onSignal)());

} // namespace db
