// The command-line run against the window's run: the same new database and
// the same log lines, time-stamped on standard output and in the log file;
// the exit code says how it ended.

#include "tests/support/CliProcess.h"
#include "tests/support/NewDatabaseState.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/TransferHarness.h"
#include "transfer/StopRequest.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <csignal>

#include <gtest/gtest.h>

using namespace transfertest;
using clitest::runCli;

namespace {

// "[9:05:03]  -text" back into text and level.
std::vector<LogLine> parseLog(const QString& output)
{
    static const QRegularExpression line(QStringLiteral("^\\[[^\\]]+\\]  (-{0,3})(.*)$"));
    std::vector<LogLine> lines;
    for (const QString& text : output.split('\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = line.match(text);
        EXPECT_TRUE(match.hasMatch()) << text.toStdString();
        lines.push_back({ match.captured(2), static_cast<int>(match.capturedLength(1)) });
    }
    return lines;
}

// Everything a run writes, in an order that does not depend on the server.
// FCREATED of TUSERS is left out: the new database stamps it at insert.
const QStringList contentQueries {
    "SELECT FID, FTYPE, FLOGIN, FNAME, FLASTNAME, FPATRONIMIC, FACTIVE FROM TUSERS ORDER BY FID",
    "SELECT * FROM TUSERSCONFIG ORDER BY FUSERID, FNAME",
    "SELECT * FROM TUNITS ORDER BY FID",
    "SELECT * FROM TWARRANTY ORDER BY FID",
    "SELECT * FROM TPERSON ORDER BY FID",
    "SELECT * FROM TGOODSGROOP ORDER BY FID",
    "SELECT * FROM TGOODS ORDER BY FID",
    "SELECT * FROM TSTORE ORDER BY FID",
    "SELECT * FROM TDOCUMTITLES ORDER BY FID",
    "SELECT * FROM TDOCUMCONTENT ORDER BY FID",
    "SELECT * FROM TPACK ORDER BY FID",
    "SELECT * FROM TPAYMENTS ORDER BY FID",
    "SELECT * FROM TCONTRACT ORDER BY FID",
};

class CommandLineRun : public ::testing::Test {
protected:
    QStringList connectionArguments() const
    {
        return { "--old", cliOld.connectionName(), "--new", cliNew.connectionName() };
    }

    testsupport::TempDatabase cliOld { fixtureOldScript() };
    testsupport::TempDatabase cliNew { fixtureNewScript() };
};

TEST_F(CommandLineRun, GivesTheWindowsDatabaseAndLogLines)
{
    TransferSetup window(fixtureOldScript(), fixtureNewScript());
    window.transfer.btnStartClick();
    ASSERT_TRUE(window.window.boxes.empty());

    QTemporaryDir logFolder;
    const QString logFile = logFolder.filePath("run.log");
    const auto result = runCli(QStringList { "run", "--log", logFile } + connectionArguments());

    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(parseLog(result.out), window.log.lines);
    QFile file(logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), result.out);
    for (const QString& query : contentQueries) {
        SCOPED_TRACE(query.toStdString());
        const Rows expected = readRows(window.newFile, query);
        const Rows got = readRows(cliNew, query);
        EXPECT_EQ(got.columns, expected.columns);
        EXPECT_EQ(got.rows, expected.rows);
    }
    EXPECT_EQ(generatorValues(cliNew), generatorValues(window.newFile));
    EXPECT_EQ(ruserGrantees(cliNew), ruserGrantees(window.newFile));
}

TEST_F(CommandLineRun, FailedRunExitsOneWithTheServersMessageAndWritesNothing)
{
    cliNew.runScript("ALTER TABLE TPERSON DROP FKPP;");

    const auto result = runCli(QStringList { "run" } + connectionArguments());

    EXPECT_EQ(result.exitCode, 1);
    // The message box's CR and the server's CR LF are one line break each.
    EXPECT_EQ(result.err.section('\n', 0, 4),
        "Запись: Не удалось записать данные.\nDynamic SQL Error\nSQL error code = -206\n"
        "Column unknown\nFKPP");
    EXPECT_FALSE(result.err.contains('\r'));
    const std::vector<LogLine> log = parseLog(result.out);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), (LogLine { "Критичечкая ошибка", 1 }));
    EXPECT_EQ(readRows(cliNew, "SELECT * FROM TUSERS").size(), 0u);
}

TEST_F(CommandLineRun, ConnectionFailureExitsOne)
{
    const auto result = runCli(
        { "run", "--old", cliOld.connectionName() + ".missing", "--new", cliNew.connectionName() });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("Не удалось подключиться к серверу"))
        << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
}

#ifndef _WIN32
TEST_F(CommandLineRun, InterruptedMidRunRollsBackAndExitsThree)
{
    cliOld.runScript(testsupport::fixtureScript("many_document_lines.sql"));
    const testsupport::NewDatabaseState before = testsupport::newDatabaseState(cliNew);
    const auto generatorsBefore = generatorValues(cliNew);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_PASSWORD"), testsupport::sysdbaPassword());
    program.setProcessEnvironment(env);
    program.setStandardInputFile(QProcess::nullDevice());
    program.start(QStringLiteral(CLI_PROGRAM), QStringList { "run" } + connectionArguments());
    ASSERT_TRUE(program.waitForStarted(10000));
    QByteArray out;
    while (!out.contains("Перенос записи: 5000") && program.state() == QProcess::Running) {
        program.waitForReadyRead(1000);
        out += program.readAllStandardOutput();
    }
    ASSERT_EQ(program.state(), QProcess::Running) << "the run ended before it was interrupted";
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGINT), 0);
    ASSERT_TRUE(program.waitForFinished(120000));
    out += program.readAllStandardOutput();
    const QString err = QString::fromUtf8(program.readAllStandardError());

    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 3) << err.toStdString();
    EXPECT_TRUE(err.contains(transfer::stopMessage)) << err.toStdString();
    const std::vector<LogLine> log = parseLog(QString::fromUtf8(out));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), (LogLine { "Критичечкая ошибка", 1 }));
    EXPECT_TRUE(testsupport::newDatabaseState(cliNew) == before);
    EXPECT_EQ(generatorValues(cliNew), generatorsBefore);
}
#endif

// A stop requested while rows go in ends the run through its failure path,
// between two rows, whichever way they are sent; generators it had not
// reached stay as they were.
TEST(StopRequest, EndsTheRunBetweenRowsThroughTheFailurePath)
{
    class StopAtRow : public transfer::RunEvents {
    public:
        explicit StopAtRow(transfer::StopRequest& stop)
            : stop_(stop)
        {
        }
        void rowDone() override
        {
            if (++rows_ == 20)
                stop_.request();
        }

    private:
        transfer::StopRequest& stop_;
        int rows_ = 0;
    };
    for (const bool batching : { true, false }) {
        SCOPED_TRACE(batching ? "batched" : "row by row");
        TransferSetup setup(fixtureOldScript(), fixtureNewScript());
        const testsupport::NewDatabaseState before = testsupport::newDatabaseState(setup.newFile);
        transfer::StopRequest stop;
        StopAtRow listener(stop);
        setup.transfer.setStopRequest(stop);
        setup.transfer.addListener(listener);
        setup.transfer.setInsertBatching(batching);

        setup.transfer.btnStartClick();

        EXPECT_EQ(setup.transfer.outcome(), Transfer::Outcome::Stopped);
        ASSERT_EQ(setup.window.boxes.size(), 1u);
        EXPECT_TRUE(setup.window.boxes[0].text.endsWith(transfer::stopMessage))
            << setup.window.boxes[0].text.toStdString();
        EXPECT_EQ(setup.log.lines.back(), (LogLine { "Критичечкая ошибка", 1 }));
        EXPECT_TRUE(testsupport::newDatabaseState(setup.newFile) == before);
    }
}

// The same file as old and new through a link: each command refuses with
// one line and exit 2, before anything is read, written or logged.
TEST_F(CommandLineRun, OneDatabaseOnBothSidesIsRefused)
{
    const testsupport::DatabaseFolder linkFolder; // one the server may look into
    const QString link = linkFolder.path("same.fdb");
    ASSERT_TRUE(testsupport::linkFile(cliOld.path(), link));
    const auto before = generatorValues(cliOld);
    const std::size_t usersBefore = readRows(cliOld, "SELECT * FROM TUSERS").size();

    for (const char* command : { "run", "check", "verify" }) {
        SCOPED_TRACE(command);
        const auto result = runCli({ command, "--old", cliOld.connectionName(), "--new",
            testsupport::testServer() + ':' + link });
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err,
            "Текущая и новая БД — одна и та же база данных. Выберите другую новую БД.\n");
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    }
    EXPECT_EQ(generatorValues(cliOld), before);
    EXPECT_EQ(readRows(cliOld, "SELECT * FROM TUSERS").size(), usersBefore);
}

// The log file is a copy of standard output: when it stops taking lines
// the run says so at once and goes on, and the exit code tells the script
// that the data went in while the file is incomplete.
TEST_F(CommandLineRun, LogFileOnAFullDiskIsReportedAndTheRunStillCommits)
{
    const auto result = runCli(QStringList { "run", "--log", "/dev/full" } + connectionArguments());

    EXPECT_EQ(result.exitCode, 4);
    EXPECT_EQ(clitest::firstLine(result.err),
        "Не удалось записать файл лога «/dev/full»: No space left on device. Перенос продолжается, "
        "лог — только в стандартном выводе.");
    const std::vector<LogLine> log = parseLog(result.out);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), (LogLine { "ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!", 0 }));
    EXPECT_EQ(readRows(cliNew, "SELECT * FROM TUNITS").size(),
        readRows(cliOld, "SELECT * FROM TUNITS").size());
}

} // namespace
