#pragma once

#include "db/BlockLayout.h"

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class Sql;

// Rows of the executor's INSERT, taken as the executor holds their
// parameters and sent to the server together, as one EXECUTE BLOCK whose
// inputs are declared with the types the server described for the INSERT.
// The server converts each value exactly as for the INSERT alone; a block it
// refuses is undone as a whole, and its rows are then sent again one by one
// through the executor, so that a refused row fails with the INSERT's own
// error. The block is freed with the batch (never throwing), since a
// prepared statement keeps its table in use.
class InsertBatch {
public:
    // For the executor's prepared INSERT, whose parameters are set. Asks the
    // server nothing: the INSERT's text and inputs are the executor's own.
    explicit InsertBatch(Sql& insert, const detail::BlockLimits& limits = {});
    ~InsertBatch();
    InsertBatch(InsertBatch&&) noexcept;
    InsertBatch& operator=(InsertBatch&&) = delete;
    InsertBatch(const InsertBatch&) = delete;
    InsertBatch& operator=(const InsertBatch&) = delete;

    // False when the INSERT's rows go one by one: an input no block can
    // declare (an array, a blob of another subtype), limits that leave one
    // row, a block the server refused to prepare or describes otherwise than
    // the INSERT.
    bool usable() const;
    // Of the block the pending rows need (a blob's declared size grows with
    // the longest of them); 0 when not usable.
    int rowsPerBlock() const;
    int pendingRows() const;
    bool full() const { return usable() && pendingRows() >= rowsPerBlock(); }

    // Copies the executor's parameters as the next pending row. False, with
    // nothing taken, when the row does not fit a block (a long text sent for
    // a number, a blob longer than a block's text can hold) or holds a text
    // for a date or time, which the server may evaluate when it converts it
    // ('now'): that row is for the executor alone.
    bool add();

    // Sends the pending rows and forgets them, whatever happens. onRow is
    // called with each row's place, in order: after the block holding them
    // went in, or, when they go one by one, just before the row's own
    // execute. The first refused row's error propagates; no row after it is
    // sent or called for. With onRefused, a refused row's error goes to it
    // instead (with the row's place) and the rows after it are still sent;
    // onRefused may raise to stop there. A blob value of a row sent alone
    // goes into a new blob there and then.
    // Not while rows sent ahead are unsettled.
    using OnRefused = std::function<void(int, const std::exception&)>;
    void send(const std::function<void(int)>& onRow, const OnRefused& onRefused = {});

    // Sends the pending rows as send does, their blocks executing on a
    // thread of the batch's own while the caller goes on adding rows; the
    // rows go in the order send would send them, and the connection waits
    // for them before any other use (db::Database::setWorkUnderWay). Only
    // when no rows sent ahead are unsettled.
    void sendAhead();
    bool sentAhead() const; // rows sent ahead are unsettled
    // Waits for the rows sent ahead and settles them as send would have:
    // onRow and onRefused are called with each row's place among them, in
    // order, for the rows the blocks took and for those that then go one by
    // one (the rows of a block the server refused, and every row after it,
    // go on the caller's thread, exactly as send sends them). An error that
    // leaves it forgets the pending rows too, which come after the row that
    // raised it. Nothing when none were sent ahead.
    void settle(const std::function<void(int)>& onRow, const OnRefused& onRefused = {});
    // Waits for the rows sent ahead and, when every one of them went in
    // with its block, forgets them and is true: nothing is left to send of
    // them. False, the rows kept for settle, when one of their blocks did not
    // go in. True when none were sent ahead.
    bool settleWhenAllWentIn();
    // Waits for the rows sent ahead and forgets them, whatever became of
    // them: when an error elsewhere ends the caller's work, which must not be
    // told of them any more.
    void forgetSentAhead() noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace db
