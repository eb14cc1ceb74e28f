// The real wizard program ended by a signal, idle and in the middle of a
// run: SIGTERM and SIGINT end it (after the run's failure path), SIGKILL
// just ends it; the new database keeps nothing of the run either way.
// POSIX only: Windows sends a window program no such signals.

#include "tests/support/NewDatabaseState.h"
#include "tests/faults/WizardProcess.h"
#include "tests/transfer/TransferHarness.h"

#include <gtest/gtest.h>

#include <QThread>

#include <csignal>
#include <sys/types.h>

using namespace faulttest;
using testsupport::NewDatabaseState;
using testsupport::newDatabaseState;
using testsupport::rowCount;

namespace {

// So many document lines that the run lasts long enough to be caught in the
// middle of copying them: sent in blocks, a few thousand lines take less
// time than the test needs to see the copying start and send the signal.
const QString manyDocumentLines = R"(
SET TERM ^ ;
EXECUTE BLOCK AS
    DECLARE I INTEGER = 1000;
BEGIN
    WHILE (I < 101000) DO
    BEGIN
        INSERT INTO TDOCUMCONTENT (FID, FAMOUNT, FPRICE, FBARCODE)
        VALUES (:I, 1, 9.99, 'line ' || :I);
        I = I + 1;
    END
END^
SET TERM ; ^
)";

struct SignalCase {
    const char* name;
    int signal;
    bool midRun;
};

void PrintTo(const SignalCase& signalCase, std::ostream* out) { *out << signalCase.name; }

class EndedBySignal : public ::testing::TestWithParam<SignalCase> { };

TEST_P(EndedBySignal, EndsAndLeavesNothingInTheNewDatabase)
{
    const SignalCase& signalCase = GetParam();
    const OperatorFolder folder(
        testsupport::fixtureOldScript() + manyDocumentLines, testsupport::fixtureNewScript());
    const QString newDatabase = "localhost:" + folder.newPath();
    const NewDatabaseState before = newDatabaseState(newDatabase);

    WizardProcess wizard(folder, signalCase.midRun);
    // Both databases connected: the client library has taken the signals.
    ASSERT_TRUE(wizard.waitForLine("ready", 60000)) << wizard.lines().join('\n').toStdString()
                                                    << wizard.errorOutput().toStdString();
    ASSERT_TRUE(wizard.lines().contains("ready old=1 new=1")) << wizard.lines().join('\n').toStdString();
    if (signalCase.midRun) {
        ASSERT_TRUE(wizard.waitForLine("starting", 10000));
        qint64 inserted = 0;
        for (int tries = 0; tries < 600 && inserted < 300; ++tries) {
            QThread::msleep(50);
            inserted = rowsInsertedBy(wizard.pid(), newDatabase);
        }
        ASSERT_GE(inserted, 300) << "the run did not get to copying rows";
    }

    ASSERT_EQ(::kill(static_cast<pid_t>(wizard.pid()), signalCase.signal), 0);
    ASSERT_TRUE(wizard.waitForEnd(60000)) << "the program goes on after the signal";

    if (signalCase.signal == SIGKILL) {
        EXPECT_EQ(wizard.exitStatus(), QProcess::CrashExit);
    } else {
        EXPECT_EQ(wizard.exitStatus(), QProcess::NormalExit) << wizard.errorOutput().toStdString();
        EXPECT_EQ(wizard.exitCode(), 1);
    }
    // The run's failure path came first: its message names the signal.
    const QString failureBox = "box Не удалось записать данные. Работа программы прервана сигналом завершения";
    EXPECT_EQ(wizard.lines().contains(failureBox), signalCase.midRun && signalCase.signal != SIGKILL)
        << wizard.lines().join('\n').toStdString();
    const NewDatabaseState after = newDatabaseState(newDatabase);
    EXPECT_TRUE(after == before) << rowCount(after) << " rows after, " << rowCount(before)
                                 << " before";
}

const SignalCase signalCases[] = {
    { "TermIdle", SIGTERM, false },
    { "IntIdle", SIGINT, false },
    { "TermMidRun", SIGTERM, true },
    { "IntMidRun", SIGINT, true },
    { "KillMidRun", SIGKILL, true },
};

INSTANTIATE_TEST_SUITE_P(
    Signals, EndedBySignal, ::testing::ValuesIn(signalCases), testsupport::NameField());

} // namespace
