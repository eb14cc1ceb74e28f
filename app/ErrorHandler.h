#pragma once

#include "app/Operator.h"

#include <QString>

#include <exception>

// The application's general error handler: what an event handler does not
// handle itself is caught at the handler's boundary and shown, and the
// program goes on.

// The program's title: its file's name up to the first ".", every
// character after the first in lower case ("TransferWizard" ->
// "Transferwizard").
QString applicationTitle(const QString& programFilePath);

// The text shown: the message, with a full stop added when the code of its
// last character is above that of "." (46).
QString withFullStop(const QString& message);

// Shows the error in a modal box with the program's title as caption and the
// error icon.
void showUnhandledError(Operator& op, const std::exception& error);

// Runs one event handler inside the general error handler.
template <class Handler>
void runGuarded(Operator& op, Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        showUnhandledError(op, error);
    }
}
