#include "cli/StopOnSignal.h"

#include "db/ClientShutdown.h"
#include "transfer/StopRequest.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace {

// Should the client library hear a signal after all, its shutdown is
// refused, so that the rollback can still use the connections.
void onLibrarySignal()
{
    transfer::processStopRequest().request();
}

#ifdef _WIN32
BOOL WINAPI onConsoleEvent(DWORD)
{
    transfer::processStopRequest().request();
    return TRUE;
}
#else
void onSignal(int)
{
    transfer::processStopRequest().request(); // one lock-free store
}
#endif

} // namespace

void installStopOnSignal()
{
    db::refuseClientShutdownOnSignal(onLibrarySignal);
#ifdef _WIN32
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#else
    struct sigaction action { };
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
#endif
}
