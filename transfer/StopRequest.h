#pragma once

#include <QString>

#include <atomic>
#include <stdexcept>

namespace transfer {

// A request to stop a run, made from anywhere, a signal handler included:
// one lock-free flag that the run looks at between rows and between steps.
// A run that sees it raises RunStopped there and takes its failure path.
class StopRequest {
public:
    void request() noexcept { requested_.store(true, std::memory_order_relaxed); }
    bool requested() const noexcept { return requested_.load(std::memory_order_relaxed); }

private:
    static_assert(std::atomic<bool>::is_always_lock_free);
    std::atomic<bool> requested_ { false };
};

// The process's own request, set by the programs' handlers of SIGINT and
// SIGTERM; a run watches it unless it is given another.
StopRequest& processStopRequest() noexcept;

inline const QString stopMessage = QStringLiteral("Работа программы прервана сигналом завершения");

// What a run raises where it honours a stop request; its text is
// stopMessage, in UTF-8 as db::messageOf reads it.
class RunStopped : public std::runtime_error {
public:
    RunStopped();
};

} // namespace transfer
