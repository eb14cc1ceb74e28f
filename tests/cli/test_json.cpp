// The --json reports read back as a chain's script reads them: one
// document on standard output, its head (format, command, version, exit
// code), and the exit code the same as without --json.

#include "tests/support/CliProcess.h"
#include "tests/support/CaseName.h"
#include "tests/support/TransferHarness.h"
#include "transfer/CopyDescription.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace transfertest;
using clitest::runCli;

namespace {

// The whole of standard output as one JSON object, its head checked.
QJsonObject report(const clitest::CliResult& result, const char* command)
{
    // Parsing the whole of standard output makes any stray text around the report a failure,
    // because fromJson reports an error for content after the end of the document.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(result.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n"
                                                     << result.out.toStdString();
    // After a parse error the document is null and this object is empty, so the checks below fail
    // without a crash. They are EXPECTs because an ASSERT cannot be used in a function that
    // returns a value.
    const QJsonObject object = document.object();
    EXPECT_EQ(object.value("format").toInt(), 1);
    EXPECT_EQ(object.value("command").toString(), command);
    EXPECT_EQ(object.value("version").toString(), TRONEK_VERSION);
    // The default of -1 keeps a missing key from reading as 0, which would pass for a successful
    // run.
    EXPECT_EQ(object.value("exitCode").toInt(-1), result.exitCode);
    return object;
}

// Gives the options as separate list elements, to be appended after the command and its own flags.
QStringList connection(const TransferSetup& setup)
{
    return { "--old", setup.oldFile.connectionName(), "--new", setup.newFile.connectionName() };
}

// Both changes are SQL appended to the fixture scripts, so they run on tables that already exist;
// an empty one leaves the fixture as it is.
struct CheckCase {
    const char* name;
    const char* oldChange;
    const char* newChange;
    int exitCode;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case type; without it a failing case is printed as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* out)
{
    *out << c.name;
}

class JsonCheck : public ::testing::TestWithParam<CheckCase> { };

TEST_P(JsonCheck, ListsTheProblemsWithTableColumnKeyAndMessage)
{
    const CheckCase& c = GetParam();
    TransferSetup setup(fixtureOldScript() + QString::fromUtf8(c.oldChange),
        fixtureNewScript() + QString::fromUtf8(c.newChange));

    // The plain run on the same two databases is the reference for the exit code and, at the end,
    // for the wording of the problem.
    const auto plain = runCli(QStringList { "check" } + connection(setup));
    const auto result = runCli(QStringList { "check", "--json" } + connection(setup));

    EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
    EXPECT_EQ(plain.exitCode, result.exitCode);
    const QJsonObject json = report(result, "check");
    const QJsonArray problems = json.value("problems").toArray();
    EXPECT_EQ(json.value("wouldCommit").toBool(), c.exitCode == 0);
    // The default is the opposite of the expected value, so a missing key fails the check.
    EXPECT_FALSE(json.value("stopped").toBool(true));
    // With both keys missing the sum is -2, which no array size can equal.
    EXPECT_EQ(json.value("errors").toInt(-1) + json.value("warnings").toInt(-1), problems.size());
    // A check that exits with 0 may still list warnings; only errors must be absent. Everything
    // below is written for the UniqueIndex case, so another failing case would have to produce the
    // same table, column, key and index name.
    if (c.exitCode == 0) {
        EXPECT_EQ(json.value("errors").toInt(-1), 0);
        return;
    }
    ASSERT_FALSE(problems.isEmpty());
    const QJsonObject problem = problems.first().toObject();
    EXPECT_EQ(problem.value("severity").toString(), "error");
    EXPECT_EQ(problem.value("table").toString(), "TUNITS");
    EXPECT_EQ(problem.value("column").toString(), "FOKEI");
    EXPECT_EQ(problem.value("rows").toInt(), 1);
    const QJsonObject example = problem.value("examples").toArray().first().toObject();
    EXPECT_EQ(example.value("key").toString(), "2");
    EXPECT_TRUE(example.value("message").toString().contains("UX_TUNITS_OKEI"))
        << example.value("message").toString().toStdString();
    // The same problem as the plain text lists it.
    EXPECT_TRUE(plain.out.contains("TUNITS.FOKEI: " + problem.value("cause").toString()))
        << plain.out.toStdString();
}

// In UniqueIndex the old row with FID 2 gets the code 796 while the new database gains a unique
// index on that column. The test expects one error for one row, with key 2 and the index named in
// its message.
INSTANTIATE_TEST_SUITE_P(Fixtures, JsonCheck,
    ::testing::Values(CheckCase { "Clean", "", "", 0 },
        CheckCase { "UniqueIndex", "\nUPDATE TUNITS SET FOKEI = 796 WHERE FID = 2;\nCOMMIT;",
            "\nCREATE UNIQUE INDEX UX_TUNITS_OKEI ON TUNITS (FOKEI);\nCOMMIT;", 1 }),
    testsupport::NameField());

TEST(JsonVerify, GivesEachTablesCountsAndDifferences)
{
    TransferSetup setup(fixtureOldScript(), fixtureNewScript());
    // The transfer runs inside the test process and fills the new database, so the first verify
    // has two matching sides to compare.
    setup.transfer.btnStartClick();
    const QStringList arguments = QStringList { "verify", "--json" } + connection(setup);

    const auto good = runCli(arguments);
    EXPECT_EQ(good.exitCode, 0) << good.err.toStdString();
    const QJsonObject clean = report(good, "verify");
    EXPECT_TRUE(clean.value("agrees").toBool());
    const QJsonArray tables = clean.value("tables").toArray();
    EXPECT_EQ(tables.size(), transfer::copiedTables().size() + 3); // settings, grants, generators
    for (const QJsonValue& table : tables) {
        EXPECT_TRUE(table.toObject().value("differences").toArray().isEmpty());
        EXPECT_EQ(table.toObject().value("oldRows"), table.toObject().value("newRows"));
    }

    // One column of one row is changed after the databases agreed, so TPERSON must list exactly
    // one difference, "FPHONE (FID 2)".
    setup.newFile.runScript("UPDATE TPERSON SET FPHONE = '112' WHERE FID = 2;");
    const auto bad = runCli(arguments);
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(runCli(QStringList { "verify" } + connection(setup)).exitCode, 1);
    const QJsonObject differing = report(bad, "verify");
    EXPECT_FALSE(differing.value("agrees").toBool(true));
    // Stays empty if no entry is named TPERSON, and the comparisons after the loop then fail.
    QJsonObject person;
    for (const QJsonValue& table : differing.value("tables").toArray()) {
        if (table.toObject().value("table") == "TPERSON")
            person = table.toObject();
    }
    EXPECT_EQ(person.value("differences").toArray(), QJsonArray { "FPHONE (FID 2)" });
    const QJsonObject value = person.value("values").toArray().first().toObject();
    EXPECT_EQ(value.value("key").toString(), "2");
    EXPECT_EQ(value.value("column").toString(), "FPHONE");
    // The quotes are part of the value: the decoded string has five characters, the three digits
    // and a quote on each side.
    EXPECT_EQ(value.value("found").toString(), "\"112\""); // as the plain table quotes a text
}

TEST(JsonRun, ReportsTheOutcomeRowsAndStepsAndTheLogStillGoesToItsFile)
{
    TransferSetup setup(fixtureOldScript(), fixtureNewScript());
    QTemporaryDir folder;
    const QString logFile = folder.filePath("run.log");

    // Here the program itself does the copying; the transfer object inside the setup is never
    // started.
    const auto result
        = runCli(QStringList { "run", "--json", "--log", logFile } + connection(setup));

    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonObject json = report(result, "run");
    EXPECT_EQ(json.value("outcome").toString(), "committed");
    EXPECT_TRUE(json.value("messages").toArray().isEmpty());
    EXPECT_FALSE(json.value("logFileFailed").toBool(true));
    const QJsonObject rows = json.value("rows").toObject();
    // Equal sizes here, with the lookup of each table below, rule out both extra and missing
    // tables.
    EXPECT_EQ(rows.keys().size(), transfer::copiedTables().size());
    for (const QString& table : transfer::copiedTables()) {
        // The expected number is counted in the old database, and a table missing from the report
        // reads as -1, which no row count equals.
        EXPECT_EQ(rows.value(table).toInteger(-1),
            static_cast<qint64>(readRows(setup.oldFile, "SELECT * FROM " + table).size()))
            << table.toStdString();
    }
    const QJsonArray steps = json.value("steps").toArray();
    // An ASSERT, since the lines below index into the array.
    ASSERT_EQ(steps.size(), static_cast<qsizetype>(transfer::copySteps().size()));
    // Index 12 is the thirteenth step. The title is compared letter for letter, so rewording it or
    // adding a step before it means changing this line too.
    EXPECT_EQ(steps.at(12).toObject().value("title").toString(), "Подкотовка таблицы товаров");
    EXPECT_EQ(steps.last().toObject().value("step").toString(), "SetGenerators");
    for (const QJsonValue& step : steps) {
        EXPECT_TRUE(step.toObject().value("completed").toBool());
        EXPECT_GE(step.toObject().value("seconds").toDouble(-1), 0.0);
    }
    QFile file(logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // The closing newline is part of the check: the success message must be the last line and be
    // written out whole.
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).endsWith("]  ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!\n"));
}

TEST(JsonRun, ReportsAFailedRunWithTheMessageAndTheStepItStoppedIn)
{
    // Dropping a column of TPERSON in the new database makes the run fail when it reaches that
    // table.
    TransferSetup setup(
        fixtureOldScript(), fixtureNewScript() + "\nALTER TABLE TPERSON DROP FKPP;\nCOMMIT;");

    const auto result = runCli(QStringList { "run", "--json" } + connection(setup));

    EXPECT_EQ(result.exitCode, 1);
    const QJsonObject json = report(result, "run");
    EXPECT_EQ(json.value("outcome").toString(), "failed");
    const QString message = json.value("messages").toArray().first().toString();
    EXPECT_TRUE(message.startsWith("Запись: Не удалось записать данные.\nDynamic SQL Error\n"))
        << message.toStdString();
    EXPECT_TRUE(result.err.startsWith(message)); // standard error says it as ever
    // The list of steps ends with the one that failed, marked as not completed.
    const QJsonObject last = json.value("steps").toArray().last().toObject();
    EXPECT_EQ(last.value("table").toString(), "TPERSON");
    EXPECT_FALSE(last.value("completed").toBool(true));
    // After the failure TUSERS in the new database must hold no rows.
    EXPECT_EQ(readRows(setup.newFile, "SELECT * FROM TUSERS").size(), 0u);
}

// The first argument must be the command, since the test compares it with the report's "command".
// The expected error is only a beginning, as the rest can depend on the system or the server.
struct ErrorCase {
    const char* name;
    QStringList arguments; // "OLD" stands for a database that does not exist
    int exitCode;
    const char* errorStart;
};

void PrintTo(const ErrorCase& c, std::ostream* out)
{
    *out << c.name;
}

class JsonError : public ::testing::TestWithParam<ErrorCase> { };

// What stops a command before its work is a report too, with the message
// that standard error carries.
TEST_P(JsonError, IsAReportWithTheMessage)
{
    const ErrorCase& c = GetParam();
    testsupport::TempDatabase newFile { fixtureNewScript() };
    QStringList arguments = c.arguments;
    // Replacement works on substrings and is case-sensitive, so "OLD" becomes a path ending in
    // ".missing" while the option "--old" stays as it is.
    arguments.replaceInStrings("OLD", newFile.connectionName() + ".missing");
    arguments.replaceInStrings("NEW", newFile.connectionName());
    // An empty configuration folder keeps the settings of whoever runs the tests out of the
    // result; NoSettings depends on it.
    QTemporaryDir config;
    QProcessEnvironment env;
    env.insert("XDG_CONFIG_HOME", config.path());

    const auto result = runCli(arguments, true, env);

    EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
    // The same command without --json must end with the same exit code. removeAll drops only
    // elements equal to the whole text, so --json has to be an argument of its own.
    arguments.removeAll("--json");
    EXPECT_EQ(runCli(arguments, true, env).exitCode, result.exitCode);
    const QJsonObject json = report(result, qPrintable(c.arguments.first()));
    const QString error = json.value("error").toString();
    EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.errorStart))) << error.toStdString();
    // Only first lines are compared because standard error may go on, as with the help hint that
    // follows a mistake with exit code 2.
    EXPECT_EQ(clitest::firstLine(result.err), clitest::firstLine(error));
}

// In the last case the old database is missing as well, yet the expected code is 4 and not 1: the
// log file has to be opened before any connection is tried.
INSTANTIATE_TEST_SUITE_P(Cases, JsonError,
    ::testing::Values(
        ErrorCase { "CheckCannotConnect", { "check", "--json", "--old", "OLD", "--new", "NEW" }, 1,
            "Не удалось подключиться к серверу (" },
        ErrorCase { "VerifyCannotConnect", { "verify", "--json", "--old", "OLD", "--new", "NEW" },
            1, "Не удалось подключиться к серверу (" },
        ErrorCase { "RunCannotConnect", { "run", "--json", "--old", "OLD", "--new", "NEW" }, 1,
            "Не удалось подключиться к серверу (" },
        ErrorCase { "NoSettings", { "check", "--json" }, 2,
            "Не заданы --old и --new, а в настройках мастера нет пути к БД (Path)." },
        ErrorCase { "LogFileThatCannotBeOpened",
            { "run", "--json", "--log", "/nonexistent-folder/run.log", "--old", "OLD", "--new",
                "NEW" },
            4, "Не удалось открыть файл лога «/nonexistent-folder/run.log»" }),
    testsupport::NameField());

// A mistake in the command line itself stays plain text on standard error.
TEST(JsonUsage, MistakeInTheCommandLineIsPlainText)
{
    // NoSettings above also exits with 2 but does give a report, so a script cannot tell from that
    // code alone whether standard output holds JSON.
    const auto result = runCli({ "check", "--json", "--bogus" });
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    EXPECT_EQ(clitest::firstLine(result.err), "Неизвестный параметр «bogus».");
}

} // namespace
