/*
 * Passes a run's progress and problems to the registered listeners, in the order they were added,
 * and raises RunStopped where a stop was requested. begin stores the step that rowsFound, end and
 * refuseRow name later, so it has to come first. For an error, refuseRow and failStep ask
 * reportable: true means it was reported and counted, false leaves it to the caller to propagate.
 */
#include "transfer/StepTracker.h"

#include "db/Error.h"

#include <algorithm>

namespace transfer {

void StepTracker::removeListener(RunEvents& listener)
{
    // A listener added twice is gone after one call; one never added changes nothing.
    listeners_.erase(
        std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
}

void StepTracker::checkStop() const
{
    if (stop_->requested())
        throw RunStopped();
}

void StepTracker::begin(const StepName& step)
{
    checkStop();
    current_ = step;
    startReported_ = false;
    for (RunEvents* listener : listeners_)
        listener->stepBegun(step);
}

void StepTracker::rowsFound(std::int64_t rows)
{
    if (startReported_)
        return;
    startReported_ = true;
    for (RunEvents* listener : listeners_)
        listener->stepRowsCounted(current_, rows);
}

void StepTracker::rowDone()
{
    for (RunEvents* listener : listeners_)
        listener->rowDone();
    // Comes after the listeners, so a stop raised here still leaves the finished row reported.
    checkStop();
}

void StepTracker::end()
{
    // Gives a step that read no rows its count of 0; after rowsFound(5) startReported_ is set and
    // this does nothing.
    rowsFound(0);
    for (RunEvents* listener : listeners_)
        listener->stepEnded(current_);
}

void StepTracker::valueChanged(const ValueDifference& difference)
{
    for (RunEvents* listener : listeners_)
        listener->valueChanged(difference);
}

void StepTracker::comparisonFailed(const StepName& step, const QString& message)
{
    for (RunEvents* listener : listeners_)
        listener->comparisonFailed(step, message);
}

void StepTracker::notRehearsed(const QString& what)
{
    for (RunEvents* listener : listeners_)
        listener->notRehearsed(what);
}

// A stop is the operator's, and a connection that is gone fails every
// statement after it: neither says anything about the row.
bool StepTracker::reportable(const std::exception& error) const
{
    return rehearsing_ && dynamic_cast<const RunStopped*>(&error) == nullptr
        && !db::isConnectionLost(error);
}

bool StepTracker::refuseRow(const QString& key, const std::exception& error)
{
    if (!reportable(error))
        return false;
    ++reported_;
    const RefusedRow row { current_, key, db::messageOf(error) };
    for (RunEvents* listener : listeners_)
        listener->rowRefused(row);
    return true;
}

bool StepTracker::failStep(const StepName& step, const std::exception& error)
{
    if (!reportable(error)) {
        // reported_ stays unchanged here, as the error itself goes on.
        for (RunEvents* listener : listeners_)
            listener->stepAborted(step);
        return false;
    }
    ++reported_;
    const StepFailure failure { step, db::messageOf(error) };
    for (RunEvents* listener : listeners_)
        listener->stepFailed(failure);
    return true;
}

} // namespace transfer
