#include "transfer/RowInserter.h"

#include <QScopeGuard>

#include <limits>

namespace transfer {

RowInserter::RowInserter(db::Sql& sql, LogSink& log, bool batching, StepTracker& steps)
    : sql_(sql)
    , log_(log)
    , batching_(batching)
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
        log_.AddRowLog(prefix, part, level, log_.timeOfDay());
        return;
    }
    held_.push_back(
        HeldLine{prefix, part, level, log_.timeOfDay(), batch_ ? batch_->pendingRows() : 0});
}

void RowInserter::insert()
{
    if (batching_ && !batch_)
        batch_.emplace(sql_);
    if (batched() && batch_->add()) {
        if (steps_.rehearsing())
            keys_.push_back(key_);
        if (batch_->full())
            sendPending();
        return;
    }
    // This row goes alone, after the rows before it and its own lines.
    sendPending();
    sql_.ExecQuery();
}

void RowInserter::sendPending()
{
    std::size_t next = 0;
    const auto writeThrough = [&](int row) {
        for (; next < held_.size() && held_[next].row <= row; ++next)
            log_.AddRowLog(held_[next].prefix, held_[next].part, held_[next].level, held_[next].at);
    };
    const auto forget = qScopeGuard([this] {
        held_.clear();
        keys_.clear();
    });
    if (batch_ && steps_.rehearsing()) {
        batch_->send(writeThrough, [this](int row, const std::exception& error) {
            if (!steps_.refuseRow(keys_.at(static_cast<std::size_t>(row)), error))
                throw;
        });
    } else if (batch_) {
        batch_->send(writeThrough);
    }
    writeThrough(std::numeric_limits<int>::max());
}

} // namespace transfer
