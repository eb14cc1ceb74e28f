// The state rule of the document headers: a document dated before the start
// of the day before yesterday, left in state 0 or NULL, is written with 1.

#include "tests/support/TransferHarness.h"

#include "tests/support/LocalZone.h"
#include "transfer/DocumentState.h"

#include <gtest/gtest.h>

using namespace transfertest;
using testsupport::LocalZone;

namespace {

const QDate today { 2024, 3, 15 };

TEST(DocumentState, LimitIsTheStartOfTheDayBeforeYesterday)
{
    EXPECT_EQ(transfer::oldDocumentLimit(today), QDateTime(QDate(2024, 3, 13), QTime(0, 0)));
    EXPECT_EQ(
        transfer::oldDocumentLimit(QDate(2024, 3, 1)), QDateTime(QDate(2024, 2, 28), QTime(0, 0)));
    EXPECT_EQ(
        transfer::oldDocumentLimit(QDate(2025, 1, 1)), QDateTime(QDate(2024, 12, 30), QTime(0, 0)));
}

struct ClockChangeCase {
    const char* zone;
    QDate today;
    QDate documentDay; // the day of the stored reading, as Field::AsDate gives it
    bool old;
};

// Stored dates are readings of the local clock, compared by their day (a
// reading the clock skipped keeps its day: see the database layer's tests);
// a daylight-saving change must not move the limit off its day.
const ClockChangeCase clockChangeCases[] = {
    // Berlin skipped 02:00-03:00 on 31 March 2024; a reading of 02:30 that day.
    { "Europe/Berlin", { 2024, 3, 31 }, { 2024, 3, 31 }, false },
    { "Europe/Berlin", { 2024, 4, 2 }, { 2024, 3, 31 }, false },
    { "Europe/Berlin", { 2024, 4, 3 }, { 2024, 3, 31 }, true },
    // Santiago skipped 00:00-01:00 on 8 September 2024: the limit's own day.
    { "America/Santiago", { 2024, 9, 10 }, { 2024, 9, 8 }, false },
    { "America/Santiago", { 2024, 9, 10 }, { 2024, 9, 7 }, true },
};

TEST(DocumentState, ComparesDaysAcrossClockChanges)
{
    for (const ClockChangeCase& c : clockChangeCases) {
        const LocalZone zone(c.zone);
        EXPECT_EQ(transfer::isOldDocument(c.documentDay, c.today), c.old)
            << c.zone << " today " << c.today.toString(Qt::ISODate).toStdString() << ", document "
            << c.documentDay.toString(Qt::ISODate).toStdString();
    }
}

struct StateCase {
    int id;
    QString date; // SQL literal
    QString state;
    db::Value expected;
};

// Dates around today = 15 March 2024.
const StateCase stateCases[] = {
    { 1, "'2024-03-12 00:00:00'", "0", integer(1) },      // D-3
    { 2, "'2024-03-13 00:00:00'", "0", integer(0) },      // D-2 at the start of the day: the limit
    { 3, "'2024-03-12 23:59:59.9990'", "0", integer(1) }, // D-3 late in the evening
    { 4, "'2024-03-13 23:59:59'", "0", integer(0) },      // D-2 at its end
    { 5, "'2024-03-05 10:00:00'", "2", integer(2) },      // D-10, state kept
    { 6, "'2024-03-15 09:00:00'", "0", integer(0) },      // today
    { 7, "'2024-03-12 00:00:00'", "NULL", integer(1) },   // old, no state
    { 8, "'2024-03-15 09:00:00'", "NULL", db::Value() },  // recent, no state
    { 9, "NULL", "0", integer(1) },                       // no date counts as old
    { 10, "NULL", "NULL", integer(1) },
    { 11, "NULL", "3", integer(3) },
};

QString documentsScript()
{
    QString script = testsupport::fixtureScript("schema_2_0_6.sql");
    for (const StateCase& c : stateCases)
        script += QString(
            "INSERT INTO TDOCUMTITLES (FID, FTYPE, FSTATE, FDATE) VALUES (%1, 1, %2, %3);\n")
                      .arg(c.id)
                      .arg(c.state, c.date);
    return script;
}

TEST(DocumentState, AppliedToEachHeaderAgainstThePinnedDay)
{
    TransferSetup setup(documentsScript(), fixtureNewScript(), [] { return today; });
    setup.startTransactions();
    setup.transfer.acTDOCUMTITLESExecute();
    setup.commitTransactions();

    const Rows rows = readRows(setup.newFile, "SELECT FID, FSTATE FROM TDOCUMTITLES ORDER BY FID");
    ASSERT_EQ(rows.size(), std::size(stateCases));
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows.rows[i].at(1), stateCases[i].expected) << "document " << stateCases[i].id;
    EXPECT_EQ(setup.log.lines.front(), (LogLine { "Перенос таблицы TDOCUMTITLES:", 0 }));
    EXPECT_EQ(setup.log.lines.back(), (LogLine { "ОК", 1 }));
    EXPECT_EQ(setup.log.lines.size(), std::size(stateCases) + 2);
}

// The day is asked for every row: a run that passes midnight judges the
// later rows by the next day's limit.
TEST(DocumentState, TakesTheDayAfreshForEveryRow)
{
    TransferSetup setup(testsupport::fixtureScript("schema_2_0_6.sql")
            + "INSERT INTO TDOCUMTITLES (FID, FSTATE, FDATE) VALUES (1, 0, '2024-03-13');"
              "INSERT INTO TDOCUMTITLES (FID, FSTATE, FDATE) VALUES (2, 0, '2024-03-13');",
        fixtureNewScript());
    int calls = 0;
    Transfer passingMidnight(
        setup.run.objects(), setup.log, setup.window, [&calls] { return today.addDays(calls++); });
    setup.startTransactions();
    passingMidnight.acTDOCUMTITLESExecute();
    setup.commitTransactions();

    const Rows rows = readRows(setup.newFile, "SELECT FID, FSTATE FROM TDOCUMTITLES ORDER BY FID");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.rows[0].at(1), integer(0));
    EXPECT_EQ(rows.rows[1].at(1), integer(1));
    EXPECT_EQ(calls, 2);
}

} // namespace
