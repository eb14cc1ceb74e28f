// The real wizard program ended by a signal, idle and in the middle of a
// run: SIGTERM and SIGINT end it (after the run's failure path), SIGKILL
// just ends it; the new database keeps nothing of the run either way.
// POSIX only: Windows sends a window program no such signals.

#include "tests/support/NewDatabaseState.h"
#include "tests/faults/WizardProcess.h"
#include "tests/support/TransferHarness.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <sys/types.h>

using namespace faulttest;
using testsupport::generatorValues;
using testsupport::NewDatabaseState;
using testsupport::newDatabaseState;
using testsupport::rowCount;

namespace {

struct SignalCase {
    const char* name;
    int signal;
    bool midRun;
};

void PrintTo(const SignalCase& signalCase, std::ostream* out)
{
    *out << signalCase.name;
}

class EndedBySignal : public ::testing::TestWithParam<SignalCase> { };

TEST_P(EndedBySignal, EndsAndLeavesNothingInTheNewDatabase)
{
    const SignalCase& signalCase = GetParam();
    const OperatorFolder folder(
        testsupport::fixtureOldScript() + testsupport::fixtureScript("many_document_lines.sql"),
        testsupport::fixtureNewScript());
    const QString newDatabase = testsupport::testServer() + ":" + folder.newPath();
    const NewDatabaseState before = newDatabaseState(newDatabase);

    WizardProcess wizard(folder, signalCase.midRun);
    // Both databases connected: the client library has taken the signals.
    ASSERT_TRUE(wizard.waitForLine("ready", 60000))
        << wizard.lines().join('\n').toStdString() << wizard.errorOutput().toStdString();
    ASSERT_TRUE(wizard.lines().contains("ready old=1 new=1"))
        << wizard.lines().join('\n').toStdString();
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
    const QString failureBox
        = "box Не удалось записать данные. Работа программы прервана сигналом завершения";
    EXPECT_EQ(
        wizard.lines().contains(failureBox), signalCase.midRun && signalCase.signal != SIGKILL)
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

// Generators GEN_X0001 to GEN_X<count>, at their number times the factor:
// so many that the generator step lasts long enough to be caught at one.
QString numberedGenerators(int count, int factor)
{
    const QString name = "'GEN_X' || LPAD(I, 4, '0')";
    const QString loop = "SET TERM ^ ;\n"
                         "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN\n"
                         "  WHILE (I <= %1) DO BEGIN EXECUTE STATEMENT %2; I = I + 1; END\n"
                         "END^\n"
                         "SET TERM ; ^\n"
                         "COMMIT;\n";
    return loop.arg(count).arg("'CREATE SEQUENCE ' || " + name)
        + loop.arg(count).arg("'ALTER SEQUENCE ' || " + name + " || ' RESTART WITH ' || (I * "
            + QString::number(factor) + ")");
}

constexpr int generatorCount = 1500;

// The GEN_X generator whose old value the program's attachment to the old
// database last asked for, while the program is stopped; 0 before the
// generator step. Only that step reads old generators.
int generatorBeingRead(db::Database& monitor, qint64 pid)
{
    db::Transaction reading(monitor, trOldReadingParams, trOldReadingDefault);
    db::Query query(monitor, reading, "qryMonitor");
    reading.StartTransaction();
    const testsupport::Rows texts = testsupport::readRows(query,
        QStringLiteral("SELECT S.MON$SQL_TEXT FROM MON$STATEMENTS S JOIN MON$ATTACHMENTS A "
                       "ON A.MON$ATTACHMENT_ID = S.MON$ATTACHMENT_ID WHERE A.MON$REMOTE_PID = %1")
            .arg(pid));
    reading.Commit();
    static const QRegularExpression readOfOne(R"re(GEN_ID\("GEN_X(\d{4})", 0\))re");
    int at = 0;
    for (const auto& row : texts.rows) {
        const QRegularExpressionMatch match
            = readOfOne.match(row.front().isNull() ? QString() : row.front().text());
        if (match.hasMatch())
            at = std::max(at, match.captured(1).toInt());
    }
    return at;
}

class KilledAtAGenerator : public ::testing::TestWithParam<int> { };

// SIGKILL while the generators are set: the server ends the run's
// transaction, and every generator of the new database, the GEN_% ones the
// step had already set among them, stays as it was.
TEST_P(KilledAtAGenerator, LeavesEveryGeneratorAsItWas)
{
    const int target = GetParam();
    const OperatorFolder folder(
        testsupport::fixtureOldScript() + numberedGenerators(generatorCount, 10),
        testsupport::fixtureNewScript() + numberedGenerators(generatorCount, 1));
    const QString newDatabase = testsupport::testServer() + ":" + folder.newPath();
    const NewDatabaseState before = newDatabaseState(newDatabase);
    const auto generatorsBefore = generatorValues(newDatabase);
    db::Database monitor;
    testsupport::connectTo(monitor, testsupport::testServer() + ":" + folder.oldPath());

    WizardProcess wizard(folder, true);
    ASSERT_TRUE(wizard.waitForLine("starting", 60000)) << wizard.lines().join('\n').toStdString();
    const auto pid = static_cast<pid_t>(wizard.pid());
    int at = 0;
    for (int tries = 0; tries < 12000 && at < target; ++tries) {
        ASSERT_EQ(::kill(pid, SIGSTOP), 0) << "the program ended before the generator step";
        at = generatorBeingRead(monitor, wizard.pid());
        if (at < target) {
            ::kill(pid, SIGCONT);
            QThread::msleep(5);
        }
    }
    ASSERT_GE(at, target) << "the run did not get to the generator";
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(wizard.waitForEnd(60000));
    std::cout << "killed while reading GEN_X" << at << '\n';

    EXPECT_EQ(generatorValues(newDatabase), generatorsBefore);
    EXPECT_TRUE(newDatabaseState(newDatabase) == before);
}

INSTANTIATE_TEST_SUITE_P(FirstMiddleLate, KilledAtAGenerator,
    ::testing::Values(1, generatorCount / 2, generatorCount * 4 / 5));

// The new database's file reached through a link to the old one: the press
// of the start button is refused with a message, and nothing is written.
TEST(OneDatabaseOnBothSides, IsRefusedAtTheStartButton)
{
    const OperatorFolder folder(testsupport::fixtureOldScript(), testsupport::fixtureNewScript());
    ASSERT_TRUE(QFile::remove(folder.newPath()));
    ASSERT_TRUE(QFile::link(folder.oldPath(), folder.newPath()));
    const QString database = testsupport::testServer() + ":" + folder.oldPath();
    // The old shop's tables that a run would also write into.
    const auto tables = [&database] {
        std::vector<testsupport::Rows> rows;
        for (const char* table : { "TUSERS", "TUNITS", "TGOODSGROOP", "TGOODS", "TDOCUMTITLES" })
            rows.push_back(
                testsupport::readRows(database, QString("SELECT * FROM ") + table + " ORDER BY 1"));
        return rows;
    };
    const auto before = tables();
    const auto generatorsBefore = generatorValues(database);

    WizardProcess wizard(folder, true);
    ASSERT_TRUE(wizard.waitForLine("box Текущая и новая БД", 60000))
        << wizard.lines().join('\n').toStdString() << wizard.errorOutput().toStdString();
    ASSERT_TRUE(wizard.lines().contains("ready old=1 new=1"));
    EXPECT_TRUE(wizard.lines().contains(
        "box Текущая и новая БД — одна и та же база данных. Выберите другую новую БД."));
    ASSERT_EQ(::kill(static_cast<pid_t>(wizard.pid()), SIGTERM), 0);
    ASSERT_TRUE(wizard.waitForEnd(60000));
    EXPECT_EQ(wizard.lines().filter("box ").size(), 2) << wizard.lines().join('\n').toStdString();

    const auto after = tables();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].rows, before[i].rows);
    EXPECT_EQ(generatorValues(database), generatorsBefore);
}

} // namespace
