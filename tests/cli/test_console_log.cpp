// Messages on a terminal that shows the log, the progress bar and standard
// error together: each message on lines of its own, never after the bar.

#include "cli/ConsoleLog.h"
#include "cli/ProgressBar.h"
#include "tests/support/QtPrinting.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The lines a terminal shows for what was written to it: a CR goes back to
// the line's start and what follows overwrites; trailing blanks dropped.
QStringList shownLines(std::FILE* terminal)
{
    std::fflush(terminal);
    std::rewind(terminal);
    QByteArray bytes;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, terminal)) > 0;)
        bytes.append(chunk, static_cast<qsizetype>(n));
    QStringList shown;
    for (const QString& written : QString::fromUtf8(bytes).split(u'\n')) {
        QString line;
        qsizetype column = 0;
        for (const QChar ch : written) {
            if (ch == u'\r') {
                column = 0;
                continue;
            }
            if (column < line.size())
                line[column] = ch;
            else
                line.append(ch);
            ++column;
        }
        while (line.endsWith(u' '))
            line.chop(1);
        shown.append(line);
    }
    return shown;
}

struct Terminal {
    Terminal()
        : stream(std::tmpfile())
        , bar(stream)
    {
        bar.stepStarted({ QStringLiteral("MoveTable"), QStringLiteral("TUNITS") }, 5);
    }
    ~Terminal() { std::fclose(stream); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    std::FILE* stream;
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

    const QStringList shown = shownLines(terminal.stream);
    ASSERT_EQ(shown.size(), 5) << shown.join('|').toStdString();
    EXPECT_TRUE(shown[0].endsWith("]  Подготовка таблицы TUNITS"));
    EXPECT_EQ(shown.mid(1), (QStringList { "Запись: Не удалось записать данные.",
                                "Dynamic SQL Error", "SQL error code = -206", "" }));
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
    const QStringList shown = shownLines(terminal.stream);
    ASSERT_EQ(shown.size(), 4) << shown.join('|').toStdString();
    EXPECT_TRUE(shown[0].endsWith("]  Подготовка таблицы TUNITS"));
    EXPECT_TRUE(shown[1].startsWith("Не удалось записать файл лога «/dev/full»")) << shown[1].toStdString();
    EXPECT_TRUE(shown[2].endsWith("]  -Перенос записи: 1"));
    EXPECT_TRUE(shown[3].startsWith("TUNITS  1/5 строк")); // the bar, drawn again
}

} // namespace
