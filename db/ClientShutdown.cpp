#include "db/ClientShutdown.h"

#include <ibase.h>

#include <atomic>

namespace db {

namespace {

// Kept apart from the callback's argument: a function cannot pass through
// the library's object pointer in standard C++.
std::atomic<void (*)()> signalCallback { nullptr };

int onLibraryShutdown(const int reason, const int, void*)
{
    if (reason != fb_shutrsn_signal)
        return 0;
    if (void (*const callback)() = signalCallback.load())
        callback();
    return 1; // refused
}

} // namespace

void refuseClientShutdownOnSignal(void (*onSignal)())
{
    signalCallback = onSignal;
    ISC_STATUS_ARRAY status {};
    fb_shutdown_callback(status, onLibraryShutdown, fb_shut_confirmation, nullptr);
}

} // namespace db
