#pragma once

#include "transfer/CopyDescription.h"
#include "transfer/RunEvents.h"

#include <QString>

// The run's steps as the operator knows them.

// The step as the operator knows it from the log: its heading without the
// closing colon, a generic copy's with its table; the event's own name for
// what has no heading.
QString stepTitle(const transfer::StepName& step);

// Whether the step's level-1 lines are one (or a few) per row or generator,
// as opposed to a correction's lines.
bool writesRowLines(const transfer::StepName& step);
