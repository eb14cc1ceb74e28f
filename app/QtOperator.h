#pragma once

#include "app/Operator.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QFileDialog;

// The open-file dialog odFB: filter "БД FireBird" over *.FDB in any letter
// case, opening in startFolder when it exists, with presetName in the name
// box; a name that does not exist may be confirmed.
std::unique_ptr<QFileDialog> makeDatabaseFileDialog(
    const QString& startFolder, const QString& presetName, QWidget* parent);

// The operator at the screen, asked through Qt's own dialogs.
class QtOperator : public Operator {
public:
    // Boxes shown before the window exists stand on their own; from then on
    // they belong to it.
    void setOwner(QWidget* window) { owner_ = window; }

    void messageBox(const QString& text, const QString& caption, Icon icon) override;
    std::optional<QString> askPassword(const QString& current) override;
    std::optional<QString> chooseDatabaseFile(const QString& startFolder) override;
    bool fileExists(const QString& path) override;

private:
    QPointer<QWidget> owner_;
    QString lastConfirmedName_; // preset for either side, as one shared dialog keeps it
};
