/*
 * Drives the real password, message and file dialogs and checks what QtOperator returns for them.
 * A call under test blocks in the dialog's modal loop, so each test first queues an action with
 * whenShown and only then makes the call; the action runs inside that loop, checks or fills in the
 * dialog and ends it. The password dialog's own texts and limits are checked without showing it.
 */
#include "app/PasswordDialog.h"
#include "app/QtOperator.h"
#include "tests/support/QtPrinting.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Acts on the modal dialog once its own loop runs.
template <class Dialog>
void whenShown(std::function<void(Dialog&)> act)
{
    // A zero timer fires only when an event loop runs, which here is the dialog's own. The lambda
    // keeps a copy of act because whenShown has returned by then.
    QTimer::singleShot(0, qApp, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<Dialog*>(modal)) {
            act(*dialog);
            return;
        }
        ADD_FAILURE() << "no such dialog shown";
        if (modal != nullptr)
            modal->close(); // lets the call under test return
    });
}

} // namespace

TEST(PasswordDialog, MaskedEntryOfAtMost255CharactersWithOkAndCancel)
{
    PasswordDialog dialog("preset");
    EXPECT_EQ(dialog.windowTitle(), "Укажите текущий пароль к БД");
    const auto labels = dialog.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), "Пароль");
    EXPECT_EQ(dialog.entry()->echoMode(), QLineEdit::Password);
    // The whole preset is selected, so typing replaces it instead of adding to it.
    EXPECT_EQ(dialog.entry()->selectedText(), "preset");
    EXPECT_EQ(dialog.okButton()->text(), "OK");
    EXPECT_TRUE(dialog.okButton()->isDefault());
    EXPECT_EQ(dialog.cancelButton()->text(), "Cancel");

    dialog.entry()->clear();
    // This is one character over the limit: of the 256 inserted, 255 remain.
    dialog.entry()->insert(QString(256, u'ж'));
    EXPECT_EQ(dialog.password(), QString(255, u'ж'));
}

TEST(QtOperator, PasswordIsTheEntryOnOkAndNothingOnCancel)
{
    QtOperator op;
    whenShown<PasswordDialog>([](PasswordDialog& d) {
        d.entry()->insert("typed");
        d.okButton()->click();
    });
    EXPECT_EQ(op.askPassword(""), std::optional<QString>("typed"));

    // OK on an untouched entry gives an empty password, which must stay distinct from the nullopt
    // of a cancelled dialog.
    whenShown<PasswordDialog>([](PasswordDialog& d) { d.okButton()->click(); });
    EXPECT_EQ(op.askPassword(""), std::optional<QString>(""));

    whenShown<PasswordDialog>([](PasswordDialog& d) {
        // Text is entered before Cancel to show that it is discarded.
        d.entry()->insert("typed");
        d.cancelButton()->click();
    });
    EXPECT_EQ(op.askPassword(""), std::nullopt);
}

TEST(QtOperator, MessageBoxShowsTheSecondLineAsPlainText)
{
    QtOperator op;
    whenShown<QMessageBox>([](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), "Подключение");
        // The "\r" passed in below arrives as a line feed, and the tags stay visible as text.
        EXPECT_EQ(box.text(), "Не удалось подключиться к серверу\n<b>I/O error</b>");
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
        box.accept();
    });
    op.messageBox(QStringLiteral("Не удалось подключиться к серверу\r<b>I/O error</b>"),
        QStringLiteral("Подключение"), Operator::Icon::Error);
}

TEST(QtOperator, FileDialogOpensInTheStartFolderWithTheLastConfirmedNamePreset)
{
    QTemporaryDir dir;
    // One operator serves both calls, because the name confirmed in the first must be preset in
    // the second.
    QtOperator op;
    whenShown<QFileDialog>([&](QFileDialog& d) {
        // Canonical paths are compared so that a temporary folder reached through a link still
        // matches.
        EXPECT_EQ(QDir(d.directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
        EXPECT_EQ(d.nameFilters(), QStringList { "БД FireBird (*.[Ff][Dd][Bb])" });
        EXPECT_TRUE(d.testOption(QFileDialog::HideNameFilterDetails));
        EXPECT_EQ(d.fileMode(), QFileDialog::AnyFile); // a missing name may be confirmed
        d.selectFile(dir.filePath("MISSING.FDB"));
        // accept is protected in QFileDialog but public in QDialog; being virtual, the call still
        // runs the file dialog's own version.
        static_cast<QDialog&>(d).accept();
    });
    // As the system writes paths: with backslashes on Windows.
    EXPECT_EQ(op.chooseDatabaseFile(dir.path() + "/"),
        std::optional<QString>(QDir::toNativeSeparators(dir.filePath("MISSING.FDB"))));

    whenShown<QFileDialog>([&](QFileDialog& d) {
        // The name is preset although no such file was ever created.
        EXPECT_EQ(d.selectedFiles(), QStringList { dir.filePath("MISSING.FDB") });
        static_cast<QDialog&>(d).reject();
    });
    EXPECT_EQ(op.chooseDatabaseFile(dir.path() + "/"), std::nullopt);
}

TEST(QtOperator, FileExistsOnlyForFilesFollowingLinks)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("DB.FDB"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::link(dir.filePath("DB.FDB"), dir.filePath("LINK.FDB")));
    // The target is never created, so this link leads nowhere.
    ASSERT_TRUE(QFile::link(dir.filePath("NONE.FDB"), dir.filePath("DANGLING.FDB")));
    QtOperator op;
    EXPECT_TRUE(op.fileExists(dir.filePath("DB.FDB")));
    EXPECT_TRUE(op.fileExists(dir.filePath("LINK.FDB")));
    EXPECT_FALSE(op.fileExists(dir.filePath("DANGLING.FDB")));
    // An existing folder does not count as a file.
    EXPECT_FALSE(op.fileExists(dir.path()));
    EXPECT_FALSE(op.fileExists(""));
}
