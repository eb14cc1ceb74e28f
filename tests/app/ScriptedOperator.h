#pragma once

#include "app/Operator.h"
#include "tests/support/QtPrinting.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

// Stands in for the operator: records every dialog the window shows, in
// order, and answers the password and file dialogs from a script. The file
// system test looks at the real files (the test databases are real files).
class ScriptedOperator : public Operator {
public:
    // Answers, used in order; a dialog with no answer left fails the test.
    std::deque<std::optional<QString>> passwords;
    std::deque<std::optional<QString>> files;
    // Runs inside every message box, e.g. to act while a handler is busy.
    std::function<void()> duringMessageBox;

    // "box <icon> <caption>: <text>", "password", "file <folder>"
    QStringList dialogs;

    void messageBox(const QString& text, const QString& caption, Icon icon) override;
    std::optional<QString> askPassword(const QString& current) override;
    std::optional<QString> chooseDatabaseFile(const QString& startFolder) override;
    bool fileExists(const QString& path) override;
};

// The record of one message box, as ScriptedOperator writes it.
QString infoBox(const QString& caption, const QString& text);
QString errorBox(const QString& caption, const QString& text);
