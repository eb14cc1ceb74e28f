#include "cli/StopOnSignal.h"

#include "transfer/StopRequest.h"

#include <ibase.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <csignal>
#endif

namespace {

// Should the client library hear a signal after all, it asks before it
// drops the connections: refused, so that the rollback can still use them.
int onLibraryShutdown(const int reason, const int, void*)
{
    if (reason != fb_shutrsn_signal)
        return 0;
    transfer::processStopRequest().request();
    return 1;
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
    ISC_STATUS_ARRAY status {};
    fb_shutdown_callback(status, onLibraryShutdown, fb_shut_confirmation, nullptr);
#ifdef _WIN32
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
#endif
}
