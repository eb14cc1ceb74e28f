// The command-line run against the window's run: the same new database and
// the same log lines, time-stamped on standard output and in the log file;
// the exit code says how it ended.

#include "tests/cli/CliProcess.h"
#include "tests/support/QtPrinting.h"
#include "tests/transfer/TransferHarness.h"

#include <QFile>
#include <QRegularExpression>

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
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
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
    const auto result = runCli({ "run", "--old", cliOld.connectionName() + ".missing", "--new",
        cliNew.connectionName() });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("Не удалось подключиться к серверу")) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
}

// The same file as old and new through a link: each command refuses with
// one line and exit 2, before anything is read, written or logged.
TEST_F(CommandLineRun, OneDatabaseOnBothSidesIsRefused)
{
    const testsupport::DatabaseFolder linkFolder; // one the server may look into
    const QString link = linkFolder.path("same.fdb");
    ASSERT_TRUE(QFile::link(cliOld.path(), link));
    const auto before = generatorValues(cliOld);
    const std::size_t usersBefore = readRows(cliOld, "SELECT * FROM TUSERS").size();

    for (const char* command : { "run", "check", "verify" }) {
        SCOPED_TRACE(command);
        const auto result
            = runCli({ command, "--old", cliOld.connectionName(), "--new", "localhost:" + link });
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
