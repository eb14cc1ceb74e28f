#pragma once

#include <QString>

#include <optional>

// Everything the window asks of the operator or of the machine around it.
// The real one shows Qt's dialogs; tests put a scripted one in its place.
class Operator {
public:
    enum class Icon { Information, Error };

    virtual ~Operator() = default;
    // Modal, owned by the window (or on its own before the window shows),
    // one OK button.
    virtual void messageBox(const QString& text, const QString& caption, Icon icon) = 0;
    // The password dialog: "Укажите текущий пароль к БД", prompt "Пароль",
    // masked, at most 255 characters, starting with `current` selected.
    // nullopt when cancelled or closed; the entry's text (maybe empty) on OK.
    virtual std::optional<QString> askPassword(const QString& current) = 0;
    // The open-file dialog odFB: filter "БД FireBird|*.FDB", opened in
    // startFolder, the last confirmed name preset. nullopt when cancelled.
    virtual std::optional<QString> chooseDatabaseFile(const QString& startFolder) = 0;
    // True only for an existing file (not a folder), links followed.
    virtual bool fileExists(const QString& path) = 0;
};
