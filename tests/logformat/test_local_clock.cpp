#include "logformat/LocalClock.h"
#include "tests/support/LocalZone.h"

#include <QDateTime>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QTime toSecond(QTime time)
{
    return QTime(time.hour(), time.minute(), time.second());
}

// The clock tells the same local time and date as Qt's, to the second,
// however often it is asked within a second. The two zones are a day and
// more apart, so at any moment their dates differ from each other and at
// least one from UTC's.
TEST(LocalClockTest, GivesTheLocalTimeOfDayAndDateToTheSecond)
{
    for (const char* zone : { "Etc/GMT-14", "Etc/GMT+12" }) {
        const testsupport::LocalZone local(zone);
        // A second converted under the zone before is not asked again.
        const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
        while (QDateTime::currentMSecsSinceEpoch() / 1000 == second)
            QThread::msleep(10);
        for (int i = 0; i < 20000; ++i) {
            const QDateTime before = QDateTime::currentDateTime();
            const QTime clock = currentTimeOfDay();
            const QDate date = currentLocalDate();
            const QDateTime after = QDateTime::currentDateTime();
            ASSERT_TRUE(clock == toSecond(before.time()) || clock == toSecond(after.time()))
                << zone << " " << i;
            ASSERT_TRUE(date == before.date() || date == after.date()) << zone << " " << i;
        }
    }
}

} // namespace
