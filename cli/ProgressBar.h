#pragma once

#include "transfer/RunEvents.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

// The terminal's width in columns as it is now (re-read at each redraw, so a
// resized window is followed); 80 when the stream is no console.
int terminalColumns(std::FILE* stream);

// The run's progress on a terminal, one line redrawn in place: the step by
// its title (the corrections and the generators too), its rows done of the
// old table's rows, rows per second and the step's time left. It follows the
// run's events alone. The line never reaches the terminal's last column, so
// it never wraps, and it is drawn at most once per redrawInterval: a draw
// per row would cost the run a write to the terminal per row. Events and
// lines written above it may come from the run's thread while a
// ProgressTicker redraws it from its own.
class ProgressBar : public transfer::RunEvents {
public:
    using Columns = std::function<int()>;
    using Clock = std::function<std::int64_t()>; // milliseconds, never going back
    static constexpr std::int64_t redrawInterval = 100;

    // columns and clock default to the terminal's width and a steady clock.
    explicit ProgressBar(std::FILE* terminal, Columns columns = {}, Clock clock = {});

    void stepBegun(const transfer::StepName& step) override;
    void stepRowsCounted(const transfer::StepName& step, std::int64_t oldRows) override;
    void rowDone() override;

    // Text on lines of its own above the bar: the bar is wiped first and
    // drawn again when its time has come. stream may be the terminal's
    // standard error; everything written to the terminal before goes first.
    void writeAbove(std::FILE* stream, const QByteArray& bytes);
    // Draws what changed, unless the last draw is too recent.
    void redrawIfDue();
    void erase(); // the bar's line blanked, the cursor at its start

    // The line for a terminal of that many columns, as it stands now.
    QString text(int columns = 1000) const;
    int draws() const;

private:
    QString textLocked(int columns) const;
    void changed();
    void drawIfDueLocked();
    void eraseLocked();

    mutable std::mutex mutex_;
    std::FILE* terminal_;
    Columns columns_;
    Clock clock_;
    QString title_;
    std::int64_t stepRows_ = 0;
    std::int64_t stepDone_ = 0;
    std::int64_t rowsCountedAt_ = 0;
    bool dirty_ = false;
    std::int64_t drawnAt_ = -1;
    qsizetype shownWidth_ = 0;
    int draws_ = 0;
};

// Redraws a bar every redrawInterval from a thread of its own while it
// lives, so that a step that reports nothing for a while (a correction, the
// generators, a long read) is still shown as soon as it begins.
class ProgressTicker {
public:
    explicit ProgressTicker(ProgressBar& bar);
    ~ProgressTicker();
    ProgressTicker(const ProgressTicker&) = delete;
    ProgressTicker& operator=(const ProgressTicker&) = delete;

private:
    ProgressBar& bar_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};
