#pragma once

#include <QTime>

// The local time of day, as QTime::currentTime gives it, to the second.
// Converting to local time asks the C library for the time zone on every
// call; the local time of one second of the system clock is the same
// whenever it is asked, so it is converted once per second.
QTime currentTimeOfDay();
