#include "log/LocalClock.h"

#include <QDateTime>

QTime currentTimeOfDay()
{
    // The log is written on the window's thread only.
    static qint64 knownSecond = -1;
    static QTime knownTime;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = now / 1000; // times before 1970 do not occur
    if (second != knownSecond) {
        knownTime = QDateTime::fromMSecsSinceEpoch(second * 1000, Qt::LocalTime).time();
        knownSecond = second;
    }
    return knownTime;
}
