/*
 * Tests how a caught exception becomes the operator's error box. withFullStop ends the message,
 * applicationTitle makes the caption from the program file's name, and the boxes of runGuarded
 * show both at work. The first two are tested on tables of input and expected text, the third
 * against the boxes a ScriptedOperator records.
 */
#include "app/ErrorHandler.h"
#include "db/Error.h"
#include "tests/app/ScriptedOperator.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(ErrorHandler, FullStopFollowsALastCharacterAboveTheFullStopsCode)
{
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        { "Invalid data type for 'Path'", "Invalid data type for 'Path'" }, // 39
        { "Invalid data type", "Invalid data type." },
        { "Ends with a stop.", "Ends with a stop." },
        { "Ends with a slash /", "Ends with a slash /." },  // 47
        { "Ends with a hyphen -", "Ends with a hyphen -" }, // 45
        { "Ends with a bracket)", "Ends with a bracket)" }, // 41
        { "Ошибка", "Ошибка." },
        { "line one\r\nline two\r\n", "line one\r\nline two\r\n" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(withFullStop(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown))
            << c.message;
}

TEST(ErrorHandler, TitleIsTheProgramFilesNameUpToItsFirstDotWithTheRestLowerCased)
{
    // The first letter stays as it is and the later ones are lowered, beyond ASCII too:
    // TRONEK.Update.exe is cut to TRONEK and becomes Tronek.
    const struct {
        const char* file;
        const char* title;
    } cases[] = {
        { "/usr/local/bin/TransferWizard", "Transferwizard" },
        { "/opt/wizard/TRONEK.Update.exe", "Tronek" },
        { "/tmp/test_app", "test_app" },
        { "/tmp/ÉCOLE.BIN", "École" },
        { "/tmp/x", "x" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(applicationTitle(QString::fromUtf8(c.file)), QString::fromUtf8(c.title))
            << c.file;
}

TEST(ErrorHandler, GuardedHandlerShowsTheErrorAndReturns)
{
    ScriptedOperator op;
    bool after = false;
    runGuarded(op, [] { throw db::Error("Не удалось\r\nsecond line"); });
    runGuarded(op, [] { throw std::runtime_error("plain error"); });
    // A handler that throws nothing adds no box, so the list below holds two entries for three
    // calls.
    runGuarded(op, [&] { after = true; });

    EXPECT_EQ(op.dialogs,
        (QStringList { errorBox("test_app", "Не удалось\r\nsecond line."),
            errorBox("test_app", "plain error.") }));
    EXPECT_TRUE(after);
}
