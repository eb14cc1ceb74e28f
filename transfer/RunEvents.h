#pragma once

#include <QString>

#include <cstdint>

namespace transfer {

struct CopyStep;
struct ValueDifference;

// A step of the run as its events name it: the step's name (an action's,
// "MoveTable", "SetGenerators"), the table it works on (empty for the
// generators), and the step of the copy's description it is. Two are the
// same step when their names and tables are.
struct StepName {
    QString name;
    QString table;
    const CopyStep* described = nullptr;
    friend bool operator==(const StepName& a, const StepName& b)
    {
        return a.name == b.name && a.table == b.table;
    }
};

// The described step as its events name it.
StepName stepNameOf(const CopyStep& step);

// A row the server refused while the run was only rehearsed.
struct RefusedRow {
    StepName step;
    QString key;     // the old row's FID, or "#n" (its place) in a result without one
    QString message; // the server's own
};

// A problem of a whole step (or of the commit) met while rehearsing: the
// run would have stopped there.
struct StepFailure {
    StepName step;
    QString message;
};

// What a run reports beside its log lines, in the order it happens. Every
// step (the copies, the corrections, the generators) is started once and,
// when it gets to its end, ended once; a copy step's rows are done one by
// one. The listeners are called on the run's thread.
class RunEvents {
public:
    virtual ~RunEvents() = default;
    // The step begins, before it reads anything: a step that reads no rows
    // (a correction, the generators) is named while it works.
    virtual void stepBegun(const StepName& step) { (void)step; }
    // The old table's row count once its rows are read (0 for a step that
    // reads none).
    virtual void stepRowsCounted(const StepName& step, std::int64_t oldRows)
    {
        (void)step;
        (void)oldRows;
    }
    virtual void rowDone() { }
    virtual void stepEnded(const StepName& step) { (void)step; }
    // The step is left by an error that ends the run (or the rehearsal);
    // no stepEnded follows for it.
    virtual void stepAborted(const StepName& step) { (void)step; }
    // Only while rehearsing: the run goes on after each.
    virtual void rowRefused(const RefusedRow& row) { (void)row; }
    virtual void stepFailed(const StepFailure& failure) { (void)failure; }
    // Only while rehearsing: what the commit would do that a rehearsal
    // cannot find out without committing.
    virtual void notRehearsed(const QString& what) { (void)what; }
    // Only while rehearsing, after each copy step: a value the server took
    // but holds otherwise than it was sent; or why they could not be compared.
    virtual void valueChanged(const ValueDifference& difference) { (void)difference; }
    virtual void comparisonFailed(const StepName& step, const QString& message)
    {
        (void)step;
        (void)message;
    }
};

} // namespace transfer
