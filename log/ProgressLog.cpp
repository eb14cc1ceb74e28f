#include "log/ProgressLog.h"

#include "log/LocaleTimeFormat.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>

ProgressLog::ProgressLog(QPlainTextEdit* view, Clock clock, RegionalSettings settings,
                         QObject* parent)
    : QObject(parent),
      view_(view),
      end_(view->document()),
      clock_(std::move(clock)),
      settings_(std::move(settings))
{
    // The log only grows; an undo history of every line would cost memory
    // and time for nothing.
    view_->setUndoRedoEnabled(false);
    readRegionalSettings();
    // A change of the regional settings reaches the application, which
    // passes it on to the widgets; either may be the first to see it.
    view_->installEventFilter(this);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    sinceRepaint_.start();
}

void ProgressLog::AddLog(const QString& text, std::uint8_t level)
{
    const QString line = formatLogLine(clock_(), format_, text, level);
    // Scrolling a shown view by one line moves its whole picture; with
    // updates off it is only marked for painting anew.
    QWidget* viewport = view_->viewport();
    const bool updates = viewport->updatesEnabled();
    viewport->setUpdatesEnabled(false);
    appendLine(line);
    showEnd();
    viewport->setUpdatesEnabled(updates);
    repaintWhenDue();
}

// One edit for the line break and the text: the view lays out only the
// new line, and no caret position is worked out for the writing cursor.
void ProgressLog::appendLine(const QString& line)
{
    end_.beginEditBlock();
    end_.movePosition(QTextCursor::End);
    end_.insertText(view_->document()->isEmpty() ? line : QLatin1Char('\n') + line);
    end_.endEditBlock();
}

// A caret at the end moves along with the inserted text by itself; only a
// caret the operator placed elsewhere is brought back.
void ProgressLog::showEnd()
{
    if (!view_->textCursor().atEnd())
        view_->moveCursor(QTextCursor::End);
    QScrollBar* bar = view_->verticalScrollBar();
    bar->setValue(bar->maximum());
}

bool ProgressLog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LocaleChange
        && (watched == view_ || watched == QCoreApplication::instance()))
        readRegionalSettings();
    return QObject::eventFilter(watched, event);
}

void ProgressLog::readRegionalSettings()
{
    format_ = timeFormatFromLocale(settings_());
}

// The transfer runs inside one handler, so no event loop paints the new
// lines. A synchronous repaint now and then shows the progress without
// handling any input.
void ProgressLog::repaintWhenDue()
{
    if (std::chrono::milliseconds(sinceRepaint_.elapsed()) < repaintInterval_)
        return;
    view_->viewport()->repaint();
    view_->verticalScrollBar()->repaint();
    sinceRepaint_.restart();
}
