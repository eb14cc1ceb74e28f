#pragma once

#include "transfer/CopyDescription.h"
#include "transfer/RunEvents.h"

#include <QString>

// The run's steps as its events name them, matched to their description.

// The described step the event names; nullptr for what no step describes
// (the commit).
const transfer::CopyStep* describedStep(const transfer::StepName& step);

// The step as the operator knows it from the log: its heading without the
// closing colon, a generic copy's with its table; the event's own name for
// what has no heading.
QString stepTitle(const transfer::StepName& step);

// Whether the step's level-1 lines are one (or a few) per row or generator,
// as opposed to a correction's lines.
bool writesRowLines(const transfer::StepName& step);
