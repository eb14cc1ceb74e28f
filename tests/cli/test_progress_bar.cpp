// The progress bar follows the run from its log lines alone.

#include "cli/ProgressBar.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(ProgressBar, TakesTheTableFromHeadingsAndCountsRowLines)
{
    std::FILE* sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    ProgressBar bar(sink, { { "TUSERS", 2 }, { "TUNITS", 5 }, { "TGOODS", 3 } });

    const struct {
        const char* line;
        const char* shown; // how the bar starts after the line
    } steps[] = {
        { "Перенос таблицы пользователей:", "TUSERS  0/2 строк" },
        { "Перенос пользователя ADMIN", "TUSERS  1/2 строк" },
        { "Привязка пользователя к роли", "TUSERS  1/2 строк" },
        { "Подготовка таблицы TUNITS", "TUNITS  0/5 строк" },
        { "Перенос записи: 1", "TUNITS  1/5 строк" },
        { "ОК", "TUNITS  1/5 строк" },
        { "Перенос таблицы TGOODS:", "TGOODS  0/3 строк" },
        { "Перенос товара 7", "TGOODS  1/3 строк" },
        { "Подготовка таблицы документов:", "TGOODS  1/3 строк" },
    };
    for (const auto& step : steps) {
        bar.onLogLine(QString::fromUtf8(step.line));
        EXPECT_TRUE(bar.text().startsWith(QString::fromUtf8(step.shown)))
            << step.line << " -> " << bar.text().toStdString();
    }
    std::fclose(sink);
}

} // namespace
