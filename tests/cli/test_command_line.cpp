// How the program answers a command line before it touches a database:
// help, version and every usage mistake, in Russian, with their exit codes;
// the wizard's settings read where they are and never created.

#include "tests/support/CliProcess.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempDatabase.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using clitest::firstLine;
using clitest::runCli;

namespace {

// Every file and folder under a folder, with each file's content.
std::map<QString, QByteArray> snapshot(const QString& folder)
{
    std::map<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        entries[path] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<folder>");
    }
    return entries;
}

void writeSettings(const QString& configFolder, const QByteArray& content)
{
    ASSERT_TRUE(QDir().mkpath(configFolder + "/TRONEK"));
    QFile file(configFolder + "/TRONEK/TRONEKv2.conf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

const char* const hint = "Справка: tronek-transfer --help";

struct CommandLineCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* firstLine;          // of standard output for 0, of standard error otherwise
    const char* settings = nullptr; // the settings file's content; none when null
    bool withPassword = true;
};

void PrintTo(const CommandLineCase& c, std::ostream* out)
{
    *out << c.name;
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase> { };

// Every case runs with a configuration folder of its own and must leave it
// as it was: no command creates or changes the wizard's settings.
TEST_P(CommandLine, AnswersWithItsExitCodeAndFirstLine)
{
    const CommandLineCase& c = GetParam();
    QTemporaryDir config;
    if (c.settings != nullptr)
        writeSettings(config.path(), c.settings);
    const auto before = snapshot(config.path());
    QProcessEnvironment env;
    env.insert("XDG_CONFIG_HOME", config.path());

    const auto result = runCli(c.arguments, c.withPassword, env);

    EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
    if (c.exitCode == 0) {
        EXPECT_EQ(firstLine(result.out), QString::fromUtf8(c.firstLine));
        EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    } else {
        EXPECT_EQ(firstLine(result.err), QString::fromUtf8(c.firstLine));
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    }
    if (c.exitCode == 2) { // the mistake on one line, then where help is
        EXPECT_EQ(result.err.section('\n', 1), QString::fromUtf8(hint) + '\n');
    }
    EXPECT_EQ(snapshot(config.path()), before);
}

const CommandLineCase commandLineCases[] = {
    { "Help", { "--help" }, 0, "Использование: tronek-transfer <команда> [параметры]" },
    { "HelpWithACommand", { "run", "-h" }, 0,
        "Использование: tronek-transfer <команда> [параметры]" },
    { "Version", { "--version" }, 0, "tronek-transfer " TRONEK_VERSION },
    { "NoCommand", {}, 2, "Не указана команда: check, run или verify." },
    { "UnknownCommand", { "copy" }, 2, "Неизвестная команда «copy»: нужна check, run или verify." },
    { "TwoCommands", { "check", "run" }, 2, "Лишний аргумент «run»: команда только одна." },
    { "UnknownOption", { "run", "--bogus" }, 2, "Неизвестный параметр «bogus»." },
    { "TwoUnknownOptions", { "run", "--password", "--bogus" }, 2,
        "Неизвестные параметры: password, bogus." },
    { "OptionWithoutItsValue", { "check", "--old" }, 2, "Нет значения после «--old»." },
    { "ValueForAnOptionThatTakesNone", { "--help=all" }, 2, "Лишнее значение после «--help»." },
    { "LogFileForCheck", { "check", "--log", "/tmp/x.log" }, 2,
        "Параметр --log только для команды run." },
    { "VerboseForVerify", { "verify", "--verbose" }, 2,
        "Параметр --verbose только для команды run." },
    { "NoSettingsAndNoDatabases", { "check" }, 2,
        "Не заданы --old и --new, а в настройках мастера нет пути к БД (Path)." },
    { "NoSettingsAndOneDatabase", { "verify", "--old", "h:a" }, 2,
        "Не заданы --old и --new, а в настройках мастера нет пути к БД (Path)." },
    { "SettingsFileAsTheWindowCreatesIt", { "run" }, 2,
        "Не заданы --old и --new, а в настройках мастера нет пути к БД (Path).", "" },
    { "SettingsWithoutPath", { "check" }, 2,
        "Не заданы --old и --new, а в настройках мастера нет пути к БД (Path).",
        "[Connect]\nHost=localhost\n" },
    { "NoPasswordAndNoTerminal", { "check", "--old", "h:a", "--new", "h:b" }, 2,
        "Нет пароля: задайте ISC_PASSWORD или запустите программу на терминале.", nullptr, false },
    { "LogFileThatCannotBeOpened",
        { "run", "--log", "/nonexistent-folder/run.log", "--old", "h:a", "--new", "h:b" }, 4,
        "Не удалось открыть файл лога «/nonexistent-folder/run.log»: No such file or directory. "
        "Перенос не начат." },
};

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine, ::testing::ValuesIn(commandLineCases), testsupport::NameField());

// The reason is the system's own text, in its language; Windows ends its
// texts with a period, and the message has one after the reason, not two.
TEST(CommandLineLogFile, ReasonIsTheSystemsTextFollowedByOnePeriod)
{
    QTemporaryDir folder;
    const QString logFile = folder.filePath("missing/run.log");
    QFile probe(logFile);
    ASSERT_FALSE(probe.open(QIODevice::WriteOnly));
    const QString reason = probe.errorString();

    const auto result = runCli({ "run", "--log", logFile, "--old", "h:a", "--new", "h:b" });

    EXPECT_EQ(result.exitCode, 4);
    const QString line = firstLine(result.err);
    EXPECT_TRUE(line.startsWith(QStringLiteral("Не удалось открыть файл лога «%1»: ").arg(logFile)))
        << line.toStdString();
    EXPECT_TRUE(line.contains(reason.left(reason.size() - 1))) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral(". Перенос не начат.")));
    EXPECT_FALSE(line.contains(QStringLiteral(".."))) << line.toStdString();
}

// With no --old and --new, check works on the databases the settings name,
// and leaves the settings file and its folder exactly as they were.
TEST(CommandLineSettings, CheckReadsTheWizardsSettingsAndWritesNothing)
{
    testsupport::DatabaseFolder databases;
    databases.create("DB.FDB", testsupport::fixtureOldScript());
    databases.create("TRONEK_DB_2.0.7.FDB", testsupport::fixtureNewScript());
    QTemporaryDir config;
    writeSettings(config.path(),
        "[Connect]\nHost=" + testsupport::testServer().toUtf8()
            + "\nPath=" + databases.path("DB.FDB").toUtf8() + "\n");
    const auto before = snapshot(config.path());
    QProcessEnvironment env;
    env.insert("XDG_CONFIG_HOME", config.path());

    const auto result = runCli({ "check" }, true, env);

    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("Перенос ничто не остановит.")) << result.out.toStdString();
    EXPECT_EQ(snapshot(config.path()), before);
}

} // namespace
