#include "transfer/RowInserter.h"

#include <QScopeGuard>

#include <limits>

namespace transfer {

RowInserter::RowInserter(db::Sql& sql, LogSink& log, bool batching)
    : sql_(sql)
    , log_(log)
    , batching_(batching)
{
}

void RowInserter::logRow(const QString& text, std::uint8_t level)
{
    if (!batched()) {
        log_.AddLog(text, level);
        return;
    }
    held_.push_back(HeldLine{text, level, log_.timeOfDay(), batch_ ? batch_->pendingRows() : 0});
}

void RowInserter::insert()
{
    if (batching_ && !batch_)
        batch_.emplace(sql_);
    if (batched() && batch_->add()) {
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
            log_.AddLog(held_[next].text, held_[next].level, held_[next].at);
    };
    const auto forget = qScopeGuard([this] { held_.clear(); });
    if (batch_)
        batch_->send(writeThrough);
    writeThrough(std::numeric_limits<int>::max());
}

} // namespace transfer
