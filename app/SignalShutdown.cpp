#include "app/SignalShutdown.h"

#include "db/ClientShutdown.h"
#include "transfer/StopRequest.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <stdexcept>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The run's own stop request: a run going on stops at its next row or step.
transfer::StopRequest& requested = transfer::processStopRequest();

// Runs on the client library's own thread: it only notes the request and
// posts the loop's end to the application's thread.
void endLoopSoon()
{
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            application, [] { QCoreApplication::exit(signalExitCode); }, Qt::QueuedConnection);
    }
}

void onLibrarySignal()
{
    requested.request();
    endLoopSoon();
}

#ifndef _WIN32
// The program hears SIGINT and SIGTERM itself. Left to the client library,
// a signal reaches the callback above through the library's own signal
// thread, which now and then never gets there (about one signal in twenty,
// more often under AddressSanitizer). The library takes the signals only
// when the program has no handler of its own at the first connection, so
// with this handler in place it leaves them, and the connections, alone.
// The handler notes the request and wakes the message loop through a pipe;
// a handler that was there before is still called.
int wakePipe[2] { -1, -1 };
struct sigaction earlierActions[2];

constexpr int handledSignals[2] { SIGINT, SIGTERM };

void onSignal(const int signal, siginfo_t* info, void* context)
{
    requested.request();
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
    const struct sigaction& earlier = earlierActions[signal == SIGINT ? 0 : 1];
    if (earlier.sa_flags & SA_SIGINFO) {
        if (earlier.sa_sigaction)
            earlier.sa_sigaction(signal, info, context);
    } else if (earlier.sa_handler != SIG_DFL && earlier.sa_handler != SIG_IGN) {
        earlier.sa_handler(signal);
    }
}

void handleSignalsToo()
{
    if (::pipe(wakePipe) != 0)
        return;
    ::fcntl(wakePipe[0], F_SETFL, O_NONBLOCK);
    ::fcntl(wakePipe[1], F_SETFL, O_NONBLOCK);
    auto* notifier
        = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (::read(wakePipe[0], bytes, sizeof bytes) > 0) { }
        QCoreApplication::exit(signalExitCode);
    });
    struct sigaction own { };
    own.sa_sigaction = onSignal;
    own.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&own.sa_mask);
    for (int i = 0; i < 2; ++i)
        ::sigaction(handledSignals[i], &own, &earlierActions[i]);
}
#endif

} // namespace

void installSignalShutdown()
{
    db::refuseClientShutdownOnSignal(onLibrarySignal);
#ifndef _WIN32
    handleSignalsToo();
#endif
}

bool signalShutdownRequested()
{
    return requested.requested();
}
