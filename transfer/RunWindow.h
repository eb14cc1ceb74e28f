#pragma once

#include <QString>

// What the transfer run asks of the window: the two connection marks, the
// three buttons it disables, and the modal message box for its failure.
class RunWindow {
public:
    enum class Icon { Information, Error };

    virtual ~RunWindow() = default;
    virtual bool oldMarked() const = 0; // chkOld checked
    virtual bool newMarked() const = 0; // chkNew checked
    // Disables btnStart, btnOld and btnNew, in this order, for good.
    virtual void disableButtons() = 0;
    // A modal message box owned by the window, with one OK button.
    virtual void messageBox(const QString& text, const QString& caption, Icon icon) = 0;
};
