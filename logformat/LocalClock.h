#pragma once

#include <QDate>
#include <QTime>

// The local time of day and the local date, as QTime::currentTime and
// QDate::currentDate give them, to the second. Converting to local time asks
// the C library for the time zone on every call; the local reading of one
// second of the system clock is the same whenever it is asked, so each
// thread converts a second once. The date turns at a midnight, which is the
// start of a second, so it is never behind.
QTime currentTimeOfDay();
QDate currentLocalDate();
