#pragma once

#include "transfer/RunEvents.h"
#include "transfer/StopRequest.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <vector>

namespace transfer {

// Where the run's steps and their row loops report, and where a stop
// request is honoured. Also the one place that knows whether the run is
// only rehearsed: then a refused row or a failed step is reported and the
// run goes on; otherwise the error propagates.
class StepTracker {
public:
    void setStopRequest(const StopRequest& request) { stop_ = &request; }
    void addListener(RunEvents& listener) { listeners_.push_back(&listener); }
    void removeListener(RunEvents& listener);
    void setRehearsing(bool on) { rehearsing_ = on; }
    bool rehearsing() const { return rehearsing_; }

    // Raises RunStopped when a stop has been requested.
    void checkStop() const;

    void begin(const StepName& step);
    // The step has read its old rows: the step's start is reported with them.
    void rowsFound(std::int64_t rows);
    void rowDone();
    void end();

    // While rehearsing: the row's refusal is reported and the result is
    // true, the loop goes on. Otherwise, and for an error that no row
    // causes (a stop, a lost connection), false: it propagates.
    bool refuseRow(const QString& key, const std::exception& error);
    // The same for an error that ends a whole step.
    bool failStep(const StepName& step, const std::exception& error);

    // While rehearsing, after a copy step.
    void valueChanged(const ValueDifference& difference);
    void comparisonFailed(const StepName& step, const QString& message);
    void notRehearsed(const QString& what);

    const StepName& current() const { return current_; }
    // Refused rows and failed steps reported since the last reset.
    int problemsReported() const { return reported_; }
    void resetProblems() { reported_ = 0; }

private:
    bool reportable(const std::exception& error) const;

    const StopRequest* stop_ = &processStopRequest();
    std::vector<RunEvents*> listeners_;
    bool rehearsing_ = false;
    StepName current_;
    bool startReported_ = false;
    int reported_ = 0;
};

} // namespace transfer
