/*
 * Records each dialog as one line of text and takes password and file answers from the front of
 * their queues, so a test can compare the whole sequence afterwards. The line is added before the
 * answer is taken, so even an unscripted dialog is on record.
 */
#include "tests/app/ScriptedOperator.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// A scripted nullopt and an exhausted queue both return nullopt, but only the second marks the
// test as failed.
std::optional<QString> next(std::deque<std::optional<QString>>& answers, const char* dialog)
{
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected " << dialog << " dialog";
        return std::nullopt;
    }
    const std::optional<QString> answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace

QString infoBox(const QString& caption, const QString& text)
{
    return "box info " + caption + ": " + text;
}

QString errorBox(const QString& caption, const QString& text)
{
    return "box error " + caption + ": " + text;
}

void ScriptedOperator::messageBox(const QString& text, const QString& caption, Icon icon)
{
    dialogs << (icon == Icon::Error ? errorBox(caption, text) : infoBox(caption, text));
    // Runs after the box is recorded, so dialogs the callback causes come later in the list.
    if (duringMessageBox)
        duringMessageBox();
}

std::optional<QString> ScriptedOperator::askPassword(const QString& current)
{
    // The preset is recorded only as present or not: it may be a real password.
    dialogs << (current.isEmpty() ? QStringLiteral("password")
                                  : QStringLiteral("password (preset)"));
    return next(passwords, "password");
}

std::optional<QString> ScriptedOperator::chooseDatabaseFile(const QString& startFolder)
{
    dialogs << "file " + startFolder;
    return next(files, "file");
}

bool ScriptedOperator::fileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}
