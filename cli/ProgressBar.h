#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <cstdint>
#include <cstdio>

// The run's progress on a terminal, one line redrawn in place: the table
// being copied, its rows done of its rows, rows per second and the time
// left. It learns where the run stands from the log lines the steps
// already write: a table's heading names the table, a row line counts a row.
class ProgressBar {
public:
    // Rows per table, counted before the run.
    ProgressBar(std::FILE* terminal, QHash<QString, std::int64_t> rowsPerTable);

    void onLogLine(const QString& text);
    void erase();      // the bar's line blanked, the cursor at its start
    void draw();  // the bar's line as it stands now, the cursor behind it

    // The bar's text as it stands now.
    QString text() const;

private:
    std::FILE* terminal_;
    QHash<QString, std::int64_t> rowsPerTable_;
    std::int64_t totalRows_ = 0;
    std::int64_t doneRows_ = 0;
    QString table_;
    std::int64_t tableDone_ = 0;
    QElapsedTimer sinceStart_;
    qsizetype shownWidth_ = 0;
};
