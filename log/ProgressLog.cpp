#include "log/ProgressLog.h"

#include "logformat/LocaleTimeFormat.h"
#include "log/LogView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>

ProgressLog::ProgressLog(LogView* view, Clock clock, RegionalSettings settings, QObject* parent)
    : QObject(parent)
    , view_(view)
    , clock_(std::move(clock))
    , settings_(std::move(settings))
{
    readRegionalSettings();
    // A change of the regional settings reaches the application, which
    // passes it on to the widgets; either may be the first to see it.
    view_->installEventFilter(this);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    sinceRepaint_.start();
}

QTime ProgressLog::timeOfDay() const
{
    return clock_();
}

void ProgressLog::AddLog(const QString& text, std::uint8_t level, QTime at)
{
    view_->appendLine(formatLogLine(timeText(at), text, level));
    view_->showEnd();
    repaintWhenDue();
}

void ProgressLog::AddRowLog(
    const QString& prefix, const QString& part, std::uint8_t level, QTime at)
{
    if (!rowHead_ || rowHead_->time != at || rowHead_->level != level || rowHead_->prefix != prefix)
        rowHead_ = RowHead { at, level, prefix, formatLogLine(timeText(at), prefix, level) };
    view_->appendLine(rowHead_->text, part);
    view_->showEnd();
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
    timeText_.reset();
    rowHead_.reset();
}

// A run writes many lines a second; the time text is made once for each
// time the clock gives, and anew when the format changes.
QStringView ProgressLog::timeText(QTime time)
{
    if (!timeText_ || timeText_->time != time)
        timeText_ = TimeText { time, formatTime(time, format_) };
    return timeText_->text;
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
