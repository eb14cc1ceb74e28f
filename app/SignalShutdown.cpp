#include "app/SignalShutdown.h"

#include "db/Error.h"

#include <QCoreApplication>

#include <ibase.h>

#include <atomic>

namespace {

std::atomic<bool> requested { false };
std::atomic<bool> runStopped { false };

// Runs on the client library's own thread: it only notes the request and
// posts the loop's end to the application's thread.
int onLibraryShutdown(const int reason, const int, void*)
{
    if (reason != fb_shutrsn_signal)
        return 0;
    requested = true;
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            application, [] { QCoreApplication::exit(signalExitCode); }, Qt::QueuedConnection);
    }
    return 1; // refused: the connections stay for the run's rollback
}

} // namespace

void installSignalShutdown()
{
    // Registering only adds to a list in memory; were it to fail, the
    // signals would still end the connections as before, which is no reason
    // to refuse to start.
    ISC_STATUS_ARRAY status {};
    fb_shutdown_callback(status, onLibraryShutdown, fb_shut_confirmation, nullptr);
}

bool signalShutdownRequested()
{
    return requested;
}

void stopRunOnSignal()
{
    if (requested && !runStopped.exchange(true))
        throw db::Error(signalStopMessage);
}
