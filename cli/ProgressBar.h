#pragma once

#include "transfer/RunEvents.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <cstdio>

// The run's progress on a terminal, one line redrawn in place: the step's
// table, its rows done of the old table's rows, rows per second and the
// step's time left. It follows the run's events alone.
class ProgressBar : public transfer::RunEvents {
public:
    explicit ProgressBar(std::FILE* terminal);

    void stepStarted(const transfer::StepName& step, std::int64_t oldRows) override;
    void rowDone() override;
    void stepEnded(const transfer::StepName& step) override;

    void erase(); // the bar's line blanked, the cursor at its start
    void draw();  // the bar's line as it stands now, the cursor behind it

    // The bar's text as it stands now.
    QString text() const;

private:
    // Redraws at most a few times a second: a line per row would cost the
    // run a write to the terminal per row.
    void drawNowAndThen();

    std::FILE* terminal_;
    std::int64_t doneRows_ = 0;
    QString table_;
    std::int64_t tableRows_ = 0;
    std::int64_t tableDone_ = 0;
    QElapsedTimer sinceStart_;
    qint64 drawnAt_ = -1;
    qsizetype shownWidth_ = 0;
};
