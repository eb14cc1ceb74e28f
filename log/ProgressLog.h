#pragma once

#include "logformat/LocalClock.h"
#include "transfer/LogSink.h"
#include "logformat/TimeFormat.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QObject>
#include <QTime>

#include <chrono>
#include <functional>
#include <optional>

class LogView;

// The progress log shown in the window's read-only log view: one line per
// AddLog, appended at the end, the caret behind it and the view scrolled to
// it. The time format follows the operator's regional settings and is read
// again when the system announces that they changed. The view must outlive
// the log, and nothing else writes into it.
class ProgressLog : public QObject, public LogSink {
    Q_OBJECT
public:
    using Clock = std::function<QTime()>;
    using RegionalSettings = std::function<QLocale()>;

    explicit ProgressLog(LogView* view, Clock clock = &currentTimeOfDay,
        RegionalSettings settings = &QLocale::system, QObject* parent = nullptr);

    using LogSink::AddLog;
    QTime timeOfDay() const override;
    void AddLog(const QString& text, std::uint8_t level, QTime at) override;
    // The view keeps the line's time, indent and prefix once for all the
    // rows that share them, and the row's part alone for each.
    void AddRowLog(
        const QString& prefix, const QString& part, std::uint8_t level, QTime at) override;

    const TimeFormat& timeFormat() const { return format_; }

    // While the window's thread is busy and no event loop runs, the view is
    // repainted at most this often.
    void setRepaintInterval(std::chrono::milliseconds interval) { repaintInterval_ = interval; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readRegionalSettings();
    QStringView timeText(QTime time);
    void repaintWhenDue();

    LogView* view_;
    Clock clock_;
    RegionalSettings settings_;
    TimeFormat format_;
    struct TimeText {
        QTime time;
        QString text;
    };
    std::optional<TimeText> timeText_; // the last made
    struct RowHead {
        QTime time;
        std::uint8_t level;
        QString prefix;
        QString text; // the line up to the row's part
    };
    std::optional<RowHead> rowHead_; // the last made
    std::chrono::milliseconds repaintInterval_ { 250 };
    QElapsedTimer sinceRepaint_;
};
