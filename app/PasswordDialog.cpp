/*
 * Builds the modal password prompt and wires its buttons to the dialog's result. The caller runs
 * it with exec and reads password() only after acceptance, while the dialog still exists.
 */
#include "app/PasswordDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

PasswordDialog::PasswordDialog(const QString& current, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , entry_(new QLineEdit(current, this))
    , ok_(new QPushButton(QStringLiteral("OK"), this))
    , cancel_(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Укажите текущий пароль к БД"));
    entry_->setEchoMode(QLineEdit::Password);
    entry_->setMaxLength(255);
    // Comes after the length limit: cutting a longer text to 255 characters would drop the
    // selection.
    entry_->selectAll();
    auto* prompt = new QLabel(QStringLiteral("Пароль"), this);
    prompt->setBuddy(entry_);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    // Plain buttons in a row of our own: a QDialogButtonBox would put
    // "Cancel" first under some desktops.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* grid = new QGridLayout(this);
    grid->addWidget(prompt, 0, 0);
    grid->addWidget(entry_, 0, 1);
    grid->addLayout(buttons, 1, 0, 1, 2);
    // The layout holds the dialog at its size hint, so the entry's minimum width set below widens
    // the whole dialog.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    entry_->setMinimumWidth(200);
}

QString PasswordDialog::password() const
{
    return entry_->text();
}
