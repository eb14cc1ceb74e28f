#include "app/QtOperator.h"

#include "app/PasswordDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// The texts carry a bare CR (character 13) as their line break, which Qt's
// labels would not break on.
QString withDisplayLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

std::unique_ptr<QFileDialog> makeDatabaseFileDialog(
    const QString& startFolder, const QString& presetName, QWidget* parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    // Qt's own dialog everywhere, so the preset name and a name that does
    // not exist behave the same on every desktop.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Shown as "БД FireBird"; the pattern matches ".FDB" in any case, as the
    // file systems the databases come from do.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilter(QStringLiteral("БД FireBird (*.[Ff][Dd][Bb])"));
    const bool startFolderExists = !startFolder.isEmpty() && QFileInfo(startFolder).isDir();
    if (startFolderExists)
        dialog->setDirectory(startFolder);
    if (!presetName.isEmpty())
        dialog->selectFile(startFolderExists ? QFileInfo(presetName).fileName() : presetName);
    return dialog;
}

void QtOperator::messageBox(const QString& text, const QString& caption, Icon icon)
{
    QMessageBox box(icon == Icon::Error ? QMessageBox::Critical : QMessageBox::Information, caption,
        withDisplayLineBreaks(text), QMessageBox::Ok, owner_);
    box.setTextFormat(Qt::PlainText); // a server's message is never markup
    box.exec();
}

std::optional<QString> QtOperator::askPassword(const QString& current)
{
    PasswordDialog dialog(current); // on its own, centred on the screen
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}

std::optional<QString> QtOperator::chooseDatabaseFile(const QString& startFolder)
{
    const auto dialog = makeDatabaseFileDialog(startFolder, lastConfirmedName_, owner_);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    lastConfirmedName_ = QDir::toNativeSeparators(dialog->selectedFiles().constFirst());
    return lastConfirmedName_;
}

bool QtOperator::fileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile(); // follows links; a folder is no file
}
