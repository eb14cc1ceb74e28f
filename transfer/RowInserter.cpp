#include "transfer/RowInserter.h"

#include <QScopeGuard>

#include <limits>
#include <utility>

namespace transfer {

RowInserter::RowInserter(db::Sql& sql, LogSink& log, InsertMode mode, StepTracker& steps)
    : sql_(sql)
    , log_(log)
    , mode_(mode)
    , steps_(steps)
{
}

void RowInserter::keyRow(const QString& key)
{
    key_ = key;
}

void RowInserter::logRow(const QString& prefix, const QString& part, std::uint8_t level)
{
    if (!batched()) {
        settleSentAhead(); // its lines come first
        log_.AddRowLog(prefix, part, level, log_.timeOfDay());
        return;
    }
    held_.push_back(
        HeldLine { prefix, part, level, log_.timeOfDay(), batch_ ? batch_->pendingRows() : 0 });
}

void RowInserter::insert()
{
    if (mode_.batching && !batch_)
        batch_.emplace(sql_);
    if (batched() && batch_->add()) {
        if (steps_.rehearsing())
            keys_.push_back(key_);
        if (batch_->full()) {
            // A rehearsal sends each block at once: whatever fails while its
            // lines are written is then reported at the row the plain path
            // is at, not at a row of the next block.
            if (mode_.overlapped && !steps_.rehearsing())
                sendAhead();
            else
                sendPending();
        }
        return;
    }
    // This row goes alone, after the rows before it and its own lines.
    sendPending();
    sql_.ExecQuery();
}

// Every line held is of a pending row: the row whose insert filled the
// block was the last to log one. When the rows sent before all went in, the
// next block goes before their lines are written, so that the server has it
// meanwhile; should the log fail on one of those lines, the next block is
// forgotten, as though it had never gone (the run then fails and rolls
// back). Otherwise they are settled first, as the next block must not go
// before a refused one's rows have gone again.
void RowInserter::sendAhead()
{
    if (batch_->settleWhenAllWentIn()) {
        const std::vector<HeldLine> landed = std::exchange(heldAhead_, {});
        const auto write = [&] {
            for (const HeldLine& line : landed)
                log_.AddRowLog(line.prefix, line.part, line.level, line.at);
        };
        try {
            batch_->sendAhead();
        } catch (...) {
            write();
            throw;
        }
        heldAhead_ = std::exchange(held_, {});
        try {
            write();
        } catch (...) {
            heldAhead_.clear();
            batch_->forgetSentAhead();
            throw;
        }
        return;
    }
    try {
        settleSentAhead();
    } catch (...) {
        // The rows after a refused one never go, as when its block went at once.
        held_.clear();
        throw;
    }
    batch_->sendAhead();
    heldAhead_ = std::exchange(held_, {});
}

template <class Send>
void RowInserter::sendWriting(std::vector<HeldLine>& lines, std::vector<QString>& keys, Send&& send)
{
    std::size_t next = 0;
    const auto writeThrough = [&](int row) {
        for (; next < lines.size() && lines[next].row <= row; ++next)
            log_.AddRowLog(lines[next].prefix, lines[next].part, lines[next].level, lines[next].at);
    };
    const auto forget = qScopeGuard([&] {
        lines.clear();
        keys.clear();
    });
    if (steps_.rehearsing()) {
        send(writeThrough, [&](int row, const std::exception& error) {
            if (!steps_.refuseRow(keys.at(static_cast<std::size_t>(row)), error))
                throw;
        });
    } else {
        send(writeThrough, db::InsertBatch::OnRefused());
    }
    writeThrough(std::numeric_limits<int>::max());
}

void RowInserter::settleSentAhead()
{
    if (!batch_ || !batch_->sentAhead())
        return;
    std::vector<QString> noKeys; // rows go ahead in a run only, which keys none
    sendWriting(heldAhead_, noKeys,
        [this](const auto& onRow, const auto& onRefused) { batch_->settle(onRow, onRefused); });
}

void RowInserter::sendPending()
{
    const auto forget = qScopeGuard([this] {
        held_.clear();
        keys_.clear();
    });
    settleSentAhead();
    sendWriting(held_, keys_, [this](const auto& onRow, const auto& onRefused) {
        if (batch_)
            batch_->send(onRow, onRefused);
    });
}

} // namespace transfer
