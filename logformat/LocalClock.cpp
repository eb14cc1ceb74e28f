#include "logformat/LocalClock.h"

#include <QDateTime>

namespace {

struct LocalReading {
    // Matches no second of the clock, so a thread's first call converts.
    qint64 second = -1;
    QDate date;
    QTime time;
};

const LocalReading& currentSecond()
{
    thread_local LocalReading known;
    const qint64 second
        = QDateTime::currentMSecsSinceEpoch() / 1000; // times before 1970 do not occur
    if (second != known.second) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(second * 1000, Qt::LocalTime);
        known = LocalReading { second, local.date(), local.time() };
    }
    return known;
}

} // namespace

QTime currentTimeOfDay()
{
    return currentSecond().time;
}

QDate currentLocalDate()
{
    return currentSecond().date;
}
