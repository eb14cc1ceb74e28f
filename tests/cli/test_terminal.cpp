// The program on a real (pseudo-)terminal: a quiet run shows the log's
// headings and its last line with one progress line that never reaches the
// terminal's last column; --verbose shows the row lines too.

#ifndef _WIN32

#include "tests/support/CliProcess.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempDatabase.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct TerminalCase {
    const char* name;
    QStringList options;
    int columns;
    bool rowLinesShown;
};

void PrintTo(const TerminalCase& c, std::ostream* out)
{
    *out << c.name;
}

class RunOnTerminal : public ::testing::TestWithParam<TerminalCase> { };

TEST_P(RunOnTerminal, ShowsTheProgressLineAndTheRowLinesOnlyWhenAskedFor)
{
    const TerminalCase& c = GetParam();
    const testsupport::TempDatabase oldFile { testsupport::fixtureOldScript() };
    const testsupport::TempDatabase newFile { testsupport::fixtureNewScript() };

    const auto result = clitest::runOnTerminal(
        QStringList { "run", "--old", oldFile.connectionName(), "--new", newFile.connectionName() }
            + c.options,
        c.columns);

    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString();
    EXPECT_EQ(result.out.contains("]  -Перенос записи: "), c.rowLinesShown);
    EXPECT_EQ(result.out.contains("]  -Перенос товара "), c.rowLinesShown);
    EXPECT_TRUE(result.out.contains("]  Подготовка таблицы TUNITS\n"));
    EXPECT_TRUE(result.out.contains("]  Подкотовка таблицы товаров:\n"));
    // The last line the screen shows: the bar, drawn below it now and then,
    // is erased at the end.
    EXPECT_TRUE(
        clitest::shownLines(result.out).constLast().endsWith("]  ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!"))
        << result.out.right(300).toStdString();
    // What is not a log line is the progress line or the blanks that erase
    // it, between carriage returns.
    int barPieces = 0;
    for (const QString& line : result.out.split(u'\n')) {
        for (const QString& piece : line.split(u'\r', Qt::SkipEmptyParts)) {
            if (piece.startsWith(u'['))
                continue;
            ++barPieces;
            EXPECT_LE(piece.size(), c.columns - 1) << piece.toStdString();
        }
    }
    EXPECT_GT(barPieces, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, RunOnTerminal,
    ::testing::Values(TerminalCase { "Quiet40Columns", {}, 40, false },
        TerminalCase { "Verbose200Columns", { "--verbose" }, 200, true }),
    testsupport::NameField());

} // namespace

#endif
