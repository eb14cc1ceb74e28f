// Messages on a terminal that shows the log, the progress bar and standard
// error together: each message on lines of its own, never after the bar.

#include "cli/ConsoleLog.h"
#include "cli/ProgressBar.h"
#include "tests/support/CliProcess.h"
#include "tests/support/CaseName.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/TransferHarness.h"
#include "transfer/CopyDescription.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// A terminal whose clock makes every redraw due.
struct Terminal {
    Terminal()
        : stream(std::tmpfile())
        , bar(
              stream, [] { return 80; }, [this] { return now += 1000; })
    {
        const transfer::StepName units = transfer::stepNameOf(*transfer::copyStepOf("TUNITS"));
        bar.stepBegun(units);
        bar.stepRowsCounted(units, 5);
    }
    ~Terminal() { std::fclose(stream); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    std::FILE* stream;
    std::int64_t now = 0;
    ProgressBar bar;
};

TEST(ConsoleLog, FailureMessageStartsOnItsOwnLineWithTheServersLinesWhole)
{
    Terminal terminal;
    ASSERT_NE(terminal.stream, nullptr);
    ConsoleLog log(terminal.stream, {}, terminal.stream);
    log.setProgressBar(&terminal.bar);
    log.AddLog(QStringLiteral("Подготовка таблицы TUNITS"), 0); // the bar is drawn behind it

    log.printError(QStringLiteral("Запись: Не удалось записать данные.\rDynamic SQL Error\r\n"
                                  "SQL error code = -206"));

    const QStringList shown = clitest::shownLines(clitest::writtenTo(terminal.stream));
    ASSERT_EQ(shown.size(), 5) << shown.join('|').toStdString();
    EXPECT_TRUE(shown[0].endsWith("]  Подготовка таблицы TUNITS"));
    EXPECT_EQ(shown.mid(1, 3),
        (QStringList {
            "Запись: Не удалось записать данные.", "Dynamic SQL Error", "SQL error code = -206" }));
    EXPECT_TRUE(shown[4].startsWith("Подготовка таблицы TUNITS  0/5 строк")); // below it
}

TEST(ConsoleLog, LogFileThatStopsTakingLinesIsReportedOnceBetweenTheLines)
{
    Terminal terminal;
    ASSERT_NE(terminal.stream, nullptr);
    ConsoleLog log(terminal.stream, QStringLiteral("/dev/full"), terminal.stream);
    log.setProgressBar(&terminal.bar);

    log.AddLog(QStringLiteral("Подготовка таблицы TUNITS"), 0);
    terminal.bar.rowDone();
    log.AddLog(QStringLiteral("Перенос записи: 1"), 1);

    EXPECT_TRUE(log.fileFailed());
    const QStringList shown = clitest::shownLines(clitest::writtenTo(terminal.stream));
    ASSERT_EQ(shown.size(), 4) << shown.join('|').toStdString();
    EXPECT_TRUE(shown[0].endsWith("]  Подготовка таблицы TUNITS"));
    EXPECT_TRUE(shown[1].startsWith("Не удалось записать файл лога «/dev/full»"))
        << shown[1].toStdString();
    EXPECT_TRUE(shown[2].endsWith("]  -Перенос записи: 1"));
    EXPECT_TRUE(
        shown[3].startsWith("Подготовка таблицы TUNITS  1/5 строк")); // the bar, drawn again
}

// The row lines a run writes, told by their texts: each copied row, user
// (with its grant and settings lines), group, good, document and generator.
bool isRowLine(const QString& line)
{
    static const QRegularExpression row(QStringLiteral(
        "^\\[[^\\]]+\\]  -(Перенос записи: |Перенос пользователя |Привязка пользователя к роли$|"
        "Установка параметров пользователя$|Перенос группы |Перенос товара |Перенос документа |"
        "Установка GEN)"));
    return row.match(line).hasMatch();
}

struct QuietRunCase {
    const char* name;
    const char* newChange;
    const char* lastShown; // the log's last line on the terminal
};

void PrintTo(const QuietRunCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuietTerminal : public ::testing::TestWithParam<QuietRunCase> { };

// A terminal's quiet view keeps every line but the row lines; the log file
// keeps them all. Checked on a whole run and on one that fails mid-way.
TEST_P(QuietTerminal, ShowsEveryLineButTheRowLinesWhileTheFileHasThemAll)
{
    const QuietRunCase& c = GetParam();
    transfertest::TransferSetup setup(transfertest::fixtureOldScript(),
        transfertest::fixtureNewScript() + QString::fromUtf8(c.newChange));
    QTemporaryDir folder;
    const QString logFile = folder.filePath("run.log");
    std::FILE* terminal = std::tmpfile();
    ASSERT_NE(terminal, nullptr);
    {
        ConsoleLog log(terminal, logFile, terminal);
        log.hideRowLines(true);
        Transfer transfer(setup.run.objects(), log, setup.window);
        transfer.addListener(log.rowLines());
        transfer.btnStartClick();
    }
    QFile file(logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList all = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QStringList expected = all;
    expected.removeIf(isRowLine);
    ASSERT_LT(expected.size(), all.size());
    const QStringList shown = clitest::writtenTo(terminal).split(u'\n', Qt::SkipEmptyParts);
    std::fclose(terminal);
    EXPECT_EQ(shown, expected);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.constLast().endsWith(QString::fromUtf8(c.lastShown)))
        << shown.constLast().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Runs, QuietTerminal,
    ::testing::Values(QuietRunCase { "Committed", "", "]  ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!" },
        QuietRunCase { "FailedInACopy", "\nALTER TABLE TPERSON DROP FKPP;\nCOMMIT;",
            "]  -Критичечкая ошибка" },
        QuietRunCase { "FailedAtTheGenerators", "\nDROP SEQUENCE GENXDOC;\nCOMMIT;",
            "]  -Критичечкая ошибка" }),
    testsupport::NameField());

} // namespace
