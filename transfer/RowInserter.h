#pragma once

#include "db/InsertBatch.h"
#include "db/Sql.h"
#include "transfer/InsertMode.h"
#include "transfer/LogSink.h"
#include "transfer/StepTracker.h"

#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>
#include <vector>

namespace transfer {

// Where a step that inserts row after row with one INSERT text puts its
// rows and their log lines. Row by row, a line is written at once and each
// INSERT executed at once. Batched, the rows go to the server in blocks
// (db::InsertBatch) and a row's line, stamped with the time its row was
// reached, is written once the row's fate is known: after its block went in,
// or just before the row goes again alone, after the block was refused. The
// log and the new database end as they would row by row. While the run is
// rehearsed, a refused row of a block is reported under its key and the
// block's other rows still go in, as they would row by row. Overlapped (in
// a run; a rehearsal sends each block at once), a full block is sent ahead
// and settled (its lines written, its refused rows
// replayed) before the next block goes, before a row goes alone, and before
// the step ends or an error leaves it; the log, the messages and the new
// database end exactly as they do when each block goes at once.
class RowInserter {
public:
    RowInserter(db::Sql& sql, LogSink& log, InsertMode mode, StepTracker& steps);

    // While rehearsing: the key of the row about to be inserted.
    void keyRow(const QString& key);

    // A line of the row about to be inserted: the step's prefix, the same
    // for every row, then the row's own part (LogSink::AddRowLog).
    void logRow(const QString& prefix, const QString& part, std::uint8_t level);
    // The row as the executor holds it, its parameters set.
    void insert();
    // Sends the rows not yet sent and writes the lines still held: before
    // the step ends, and before an error of the row being bound goes out
    // (a refused earlier row then raises its own error first).
    void sendPending();
    // Settles the block sent ahead, if any, and writes its lines: before an
    // error that no row of the step raises (a stop) leaves the step, so that
    // it leaves the log as it would had the block gone at once.
    void settleSentAhead();

private:
    struct HeldLine {
        QString prefix;
        QString part;
        std::uint8_t level;
        QTime at;
        int row; // place of its row in the batch
    };

    bool batched() const { return mode_.batching && (!batch_ || batch_->usable()); }
    void sendAhead();
    // Sends through send, writing the lines held for the rows as each row's
    // fate is known; the lines and keys are forgotten whatever happens.
    template <class Send>
    void sendWriting(std::vector<HeldLine>& lines, std::vector<QString>& keys, Send&& send);

    db::Sql& sql_;
    LogSink& log_;
    InsertMode mode_;
    StepTracker& steps_;
    QString key_;                          // of the row about to be inserted
    std::vector<QString> keys_;            // of the pending rows, while rehearsing
    std::optional<db::InsertBatch> batch_; // made at the first row's insert
    std::vector<HeldLine> held_;
    std::vector<HeldLine> heldAhead_; // of the rows sent ahead
};

} // namespace transfer
