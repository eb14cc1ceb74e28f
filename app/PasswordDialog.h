#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The start-up password prompt: "Пароль" left of a masked entry of at most
// 255 characters, "OK" (default, Enter) and "Cancel" (Escape) below them at
// the right; a fixed border, centred on the screen.
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    // The entry starts with `current`, all of it selected.
    explicit PasswordDialog(const QString& current, QWidget* parent = nullptr);

    QString password() const;

    QLineEdit* entry() const { return entry_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    QLineEdit* entry_;
    QPushButton* ok_;
    QPushButton* cancel_;
};
