#include "log/ProgressLog.h"

#include "log/LocaleTimeFormat.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextEdit>

ProgressLog::ProgressLog(QPlainTextEdit* view, Clock clock, RegionalSettings settings,
                         QObject* parent)
    : QObject(parent), view_(view), clock_(std::move(clock)), settings_(std::move(settings))
{
    // The log only grows; an undo history of every line would double its
    // memory and time for nothing.
    view_->setUndoRedoEnabled(false);
    readRegionalSettings();
    // A change of the regional settings reaches the application and is
    // passed on to the widgets; either may be the first to see it.
    view_->installEventFilter(this);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    sinceRepaint_.start();
}

void ProgressLog::AddLog(const QString& text, std::uint8_t level)
{
    view_->appendPlainText(formatLogLine(clock_(), format_, text, level));
    view_->moveCursor(QTextCursor::End);
    repaintWhenDue();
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
// lines. A synchronous repaint of the view now and then shows the progress
// without handling any input.
void ProgressLog::repaintWhenDue()
{
    if (std::chrono::milliseconds(sinceRepaint_.elapsed()) < repaintInterval_)
        return;
    view_->viewport()->repaint();
    sinceRepaint_.restart();
}
