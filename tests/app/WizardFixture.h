#pragma once

#include "app/MainWindow.h"
#include "log/LogView.h"
#include "tests/app/ScriptedOperator.h"
#include "tests/support/TempDatabase.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

// The window's control of that object name; a missing one fails the test.
template <class Control>
Control* child(const QWidget& window, const char* name)
{
    auto* control = window.findChild<Control*>(QLatin1String(name));
    if (control == nullptr)
        throw std::logic_error(std::string("no control ") + name);
    return control;
}

using testsupport::DatabaseFolder;

// The real window on a settings folder of its own (XDG_CONFIG_HOME), driven
// through a scripted operator.
class WizardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString settingsFile() const;
    // Writes the settings file as raw bytes, e.g. "[Connect]\nHost=localhost\n";
    // on Windows the values of its [Connect] section go into the registry.
    void writeSettings(const QByteArray& content);
    void writeSettings(const QString& host, const QString& path);
    // Host and Port, then a Path that is no text: bytes that are not UTF-8
    // in the file, a number in the registry.
    void writeSettingsWithPathOfNoText();
    // The settings file, or on Windows the registry key, exists; empty: it
    // holds no value.
    bool settingsStoreExists() const;
    bool settingsStoreEmpty() const;

    // Creates the window: the start-up sequence runs at once.
    TfrmMain& start();
    // The window's controls by object name.
    QPushButton* button(const char* name) const { return child<QPushButton>(*window, name); }
    QLineEdit* lineEdit(const char* name) const { return child<QLineEdit>(*window, name); }
    QCheckBox* checkBox(const char* name) const { return child<QCheckBox>(*window, name); }
    QLabel* label(const char* name) const { return child<QLabel>(*window, name); }
    LogView* logView(const char* name) const { return child<LogView>(*window, name); }
    // The log's lines without their time stamps.
    QStringList logLines() const;
    // Runs the message loop until it is told to end: 0 when the window
    // queued its termination before, 7 when it did not.
    int runMessageLoop();

    ScriptedOperator op;
    std::unique_ptr<TfrmMain> window;

private:
    QTemporaryDir configHome_;
    QByteArray savedConfigHome_;
};

// A database pair like an operator's: DB.FDB and TRONEK_DB_2.0.7.FDB in one
// folder (empty unless a test gives scripts), settings naming the old one
// on localhost, and the real password scripted.
class ConnectedWizardTest : public WizardTest {
protected:
    void SetUp() override;
    virtual QString oldScript() const { return {}; }
    virtual QString newScript() const { return {}; }
    QString oldPath() const { return databases.path("DB.FDB"); }
    QString newPath() const { return databases.path("TRONEK_DB_2.0.7.FDB"); }
    DatabaseFolder databases;
};

// Started on the pair: both sides connected, the start-up's dialogs cleared.
class ReadyWizardTest : public ConnectedWizardTest {
protected:
    void SetUp() override;
};

// How many "password=" lines a connection's parameters hold.
int passwordLines(const db::Database& database);
