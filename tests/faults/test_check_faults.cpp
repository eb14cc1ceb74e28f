// The command line's check and run when a connection goes or the program
// is ended: a check killed or interrupted at any point leaves the new
// database exactly as it was, no transaction in limbo, and a run after it
// commits; a connection cut mid-check or mid-run is named in the message
// and has an exit code of its own.

#include "cli/CommandLine.h"
#include "tests/support/CliProcess.h"
#include "tests/support/LoopbackProxy.h"
#include "tests/support/NewDatabaseState.h"
#include "tests/support/TransferHarness.h"
#include "transfer/TransactionWords.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#ifndef _WIN32
#include <csignal>
#include <sys/types.h>
#endif

using namespace faulttest;
using testsupport::generatorValues;
using testsupport::NewDatabaseState;
using testsupport::newDatabaseState;

namespace {

QStringList bothSides(const QString& oldName, const QString& newName)
{
    return { "--old", oldName, "--new", newName };
}

// Transactions a prepare left in limbo.
qint64 transactionsInLimbo(const testsupport::TempDatabase& file)
{
    return readRows(file, "SELECT COUNT(*) FROM RDB$TRANSACTIONS WHERE RDB$TRANSACTION_STATE = 1")
        .single()
        .bigInt();
}

// Waits until the server has ended every attachment to the database but
// the asking one: a client that is gone leaves its transaction to the
// server, which rolls it back once it sees the connection closed.
void waitForOtherAttachmentsToEnd(const testsupport::TempDatabase& file)
{
    for (int tries = 0; tries < 400; ++tries) {
        const qint64 others = readRows(file,
            "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
            "AND MON$SYSTEM_FLAG = 0")
                                  .single()
                                  .bigInt();
        if (others == 0)
            return;
        QThread::msleep(50);
    }
    ADD_FAILURE() << "the server kept an attachment of the ended command";
}

// Shops of the fixture, with enough document lines that a command is still
// at them seconds after it started.
class CommandFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        oldFile = new testsupport::TempDatabase(testsupport::fixtureOldScript()
            + testsupport::fixtureScript("many_document_lines.sql"));
    }
    static void TearDownTestSuite()
    {
        delete oldFile;
        oldFile = nullptr;
    }
    static inline testsupport::TempDatabase* oldFile = nullptr;
};

// The new database after a command was cut off: as it was, nothing in
// limbo, and a run commits into it.
void expectUntouchedAndRunnable(const testsupport::TempDatabase& oldFile,
    const testsupport::TempDatabase& newFile, const NewDatabaseState& before,
    const std::map<QString, std::int64_t>& generatorsBefore)
{
    waitForOtherAttachmentsToEnd(newFile);
    EXPECT_EQ(transactionsInLimbo(newFile), 0);
    EXPECT_TRUE(newDatabaseState(newFile) == before);
    EXPECT_EQ(generatorValues(newFile), generatorsBefore);
    const auto run = clitest::runCli(
        QStringList { "run" } + bothSides(oldFile.connectionName(), newFile.connectionName()));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(testsupport::parentKeyGuard(newFile.connectionName()),
        (testsupport::ParentKeyGuard { true, true }));
}

// A connection cut through the tests' relay halfway through what the
// command sends on that side.
struct CutCase {
    const char* name;
    const char* command;
    bool newSide;
    const char* named;
};

void PrintTo(const CutCase& c, std::ostream* out)
{
    *out << c.name;
}

const CutCase cutCases[] = {
    { "CheckLosesTheNewDatabase", "check", true, "Потеряно соединение с новой БД." },
    { "CheckLosesTheCurrentDatabase", "check", false, "Потеряно соединение с текущей БД." },
    { "RunLosesTheNewDatabase", "run", true, "Потеряно соединение с новой БД." },
    { "RunLosesTheCurrentDatabase", "run", false, "Потеряно соединение с текущей БД." },
    { "VerifyLosesTheNewDatabase", "verify", true, "Потеряно соединение с новой БД." },
};

class ConnectionCutMidCommand : public CommandFaults,
                                public ::testing::WithParamInterface<CutCase> { };

TEST_P(ConnectionCutMidCommand, NamesTheDatabaseAndExitsWithItsOwnCode)
{
    const CutCase& c = GetParam();
    qint64 sent = 0;
    {
        const testsupport::TempDatabase scratch(testsupport::fixtureNewScript());
        LoopbackProxy oldProxy(testsupport::testServerPort());
        LoopbackProxy newProxy(testsupport::testServerPort());
        const auto uncut = clitest::runCli(QStringList { c.command }
            + bothSides(
                oldProxy.connectionName(oldFile->path()), newProxy.connectionName(scratch.path())));
        // Before a run, verify finds the new tables empty.
        ASSERT_EQ(uncut.exitCode, QString(c.command) == "verify" ? 1 : 0)
            << uncut.err.toStdString();
        sent = (c.newSide ? newProxy : oldProxy).bytesFromClients();
    }

    const testsupport::TempDatabase newFile(testsupport::fixtureNewScript());
    const NewDatabaseState before = newDatabaseState(newFile);
    const auto generatorsBefore = generatorValues(newFile);
    clitest::CliResult cut;
    {
        LoopbackProxy oldProxy(testsupport::testServerPort());
        LoopbackProxy newProxy(testsupport::testServerPort());
        (c.newSide ? newProxy : oldProxy).cutAt(sent / 2);
        cut = clitest::runCli(QStringList { c.command }
            + bothSides(
                oldProxy.connectionName(oldFile->path()), newProxy.connectionName(newFile.path())));
        EXPECT_TRUE((c.newSide ? newProxy : oldProxy).hasCut());
    }
    EXPECT_EQ(cut.exitCode, exitCode::connectionLost) << cut.err.toStdString();
    EXPECT_TRUE(cut.err.contains(c.named)) << cut.err.toStdString();
    expectUntouchedAndRunnable(*oldFile, newFile, before, generatorsBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, ConnectionCutMidCommand, ::testing::ValuesIn(cutCases), testsupport::NameField());

#ifndef _WIN32
// Where a check stands, as the new database's monitoring tables show its
// attachment: inserts made into a table, statements prepared.
struct Seen {
    qint64 attachments = 0;
    std::map<QString, qint64> inserts;
    QStringList statements;
};

// Reads them through a connection of its own, each time in a fresh
// transaction: the monitoring tables hold what was so when it started.
class Monitor {
public:
    explicit Monitor(const testsupport::TempDatabase& file)
        : reading_(database_, trOldReadingParams, trOldReadingDefault)
        , query_(database_, reading_, "qryMonitor")
    {
        testsupport::connectTo(database_, file);
    }

    Seen seen(qint64 pid)
    {
        reading_.StartTransaction();
        Seen seen;
        seen.attachments
            = rows("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = %1", pid)
                  .single()
                  .bigInt();
        for (const auto& row :
            rows("SELECT TRIM(T.MON$TABLE_NAME), R.MON$RECORD_INSERTS FROM MON$ATTACHMENTS A "
                 "JOIN MON$TABLE_STATS T ON T.MON$STAT_ID = A.MON$STAT_ID "
                 "JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = T.MON$RECORD_STAT_ID "
                 "WHERE A.MON$REMOTE_PID = %1",
                pid)
                .rows)
            seen.inserts[row[0].text()] = row[1].bigInt();
        for (const auto& row :
            rows("SELECT S.MON$SQL_TEXT FROM MON$STATEMENTS S JOIN MON$ATTACHMENTS A "
                 "ON A.MON$ATTACHMENT_ID = S.MON$ATTACHMENT_ID "
                 "WHERE A.MON$REMOTE_PID = %1",
                pid)
                .rows)
            if (!row[0].isNull())
                seen.statements << row[0].text();
        reading_.Commit();
        return seen;
    }

private:
    testsupport::Rows rows(const char* select, qint64 pid)
    {
        return testsupport::readRows(query_, QString(select).arg(pid));
    }

    db::Database database_;
    db::Transaction reading_;
    db::Query query_;
};

struct KillCase {
    const char* name;
    int signal;
    bool (*reached)(const Seen&);
};

void PrintTo(const KillCase& c, std::ostream* out)
{
    *out << c.name;
}

bool anyStatementHolds(const Seen& seen, const char* part)
{
    return std::any_of(seen.statements.begin(), seen.statements.end(),
        [part](const QString& text) { return text.contains(part); });
}

qint64 insertsInto(const Seen& seen, const char* table)
{
    const auto found = seen.inserts.find(table);
    return found == seen.inserts.end() ? 0 : found->second;
}

const KillCase killCases[] = {
    { "KilledConnected", SIGKILL, [](const Seen& s) { return s.attachments > 0; } },
    { "KilledAtTheFirstTable", SIGKILL,
        [](const Seen& s) { return insertsInto(s, "TUSERS") > 0; } },
    { "KilledMidTable", SIGKILL,
        [](const Seen& s) { return insertsInto(s, "TDOCUMCONTENT") >= 30000; } },
    { "KilledAtTheLastTable", SIGKILL,
        [](const Seen& s) { return insertsInto(s, "TCONTRACT") > 0; } },
    // The trigger question and the generators put back close the rehearsal.
    { "KilledAtTheEnd", SIGKILL,
        [](const Seen& s) {
            return anyStatementHolds(s, "8195") || anyStatementHolds(s, "- GEN_ID(");
        } },
    { "InterruptedMidTable", SIGINT,
        [](const Seen& s) { return insertsInto(s, "TDOCUMCONTENT") >= 30000; } },
};

class CheckEnded : public CommandFaults, public ::testing::WithParamInterface<KillCase> { };

TEST_P(CheckEnded, LeavesTheNewDatabaseAsItWas)
{
    const KillCase& c = GetParam();
    const testsupport::TempDatabase newFile(testsupport::fixtureNewScript());
    const NewDatabaseState before = newDatabaseState(newFile);
    const auto generatorsBefore = generatorValues(newFile);

    {
        // Through relays that hold each packet a little, so that every point
        // lasts long enough to be seen: the program is not stopped to look,
        // since a stopped client can hold the server's monitoring of its
        // attachment.
        LoopbackProxy oldProxy(testsupport::testServerPort(), std::chrono::microseconds(1000));
        LoopbackProxy newProxy(testsupport::testServerPort(), std::chrono::microseconds(1000));
        QProcess check;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ISC_PASSWORD", testsupport::sysdbaPassword());
        check.setProcessEnvironment(env);
        check.setStandardInputFile(QProcess::nullDevice());
        check.start(QStringLiteral(CLI_PROGRAM),
            QStringList { "check" }
                + bothSides(oldProxy.connectionName(oldFile->path()),
                    newProxy.connectionName(newFile.path())));
        ASSERT_TRUE(check.waitForStarted(10000));
        const auto pid = static_cast<pid_t>(check.processId());
        Monitor monitor(newFile);
        bool reached = false;
        QDeadlineTimer deadline(240000);
        while (!reached && !check.waitForFinished(0) && !deadline.hasExpired())
            reached = c.reached(monitor.seen(pid));
        ASSERT_TRUE(reached) << "the check ended first: "
                             << check.readAllStandardOutput().toStdString();
        ASSERT_EQ(::kill(pid, c.signal), 0);
        ASSERT_TRUE(check.waitForFinished(120000));
        if (c.signal == SIGINT) {
            EXPECT_EQ(check.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(check.exitCode(), exitCode::signal)
                << check.readAllStandardError().toStdString();
        } else {
            EXPECT_EQ(check.exitStatus(), QProcess::CrashExit);
        }
    }
    expectUntouchedAndRunnable(*oldFile, newFile, before, generatorsBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Points, CheckEnded, ::testing::ValuesIn(killCases), testsupport::NameField());
#endif

} // namespace
