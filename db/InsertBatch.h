#pragma once

#include "db/BlockLayout.h"
#include "db/Descriptors.h"

#include <ibase.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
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
    // server for nothing but the INSERT's description.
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
    int pendingRows() const { return pending_; }
    bool full() const { return usable() && pending_ >= rowsPerBlock(); }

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
    using OnRefused = std::function<void(int, const std::exception&)>;
    void send(const std::function<void(int)>& onRow, const OnRefused& onRefused = {});

private:
    struct Block;
    // The blocks for rows whose blobs hold at most blobBytes.
    struct Shape {
        std::size_t blobBytes;
        detail::BlockLayout layout;
        std::unique_ptr<Block> fullBlock;
        bool fullBlockRefused = false;
    };
    struct Captured {
        short type;
        short subtype;
        short scale;
        short length;
        short indicator;
        std::size_t offset; // of its bytes
    };

    bool isBlob(int input) const;
    int shapeFor(const detail::Sqlda& input) const; // -1: no block takes the row
    std::unique_ptr<Block> prepareBlock(const Shape& shape, int rows) const;
    Block* fullBlock(Shape& shape);
    void pointAt(XSQLVAR& var, Captured& value);
    bool execute(Block& block, int firstRow, int rows);
    void sendOneByOne(int firstRow, int rows, const std::function<void(int)>& onRow,
        const OnRefused& onRefused);

    Sql* insert_;
    std::vector<detail::InputType> described_; // the INSERT's inputs
    std::vector<Shape> shapes_;                // by growing blobBytes
    int shape_ = 0;                            // the widest the pending rows need
    std::vector<int> rowShapes_;               // each pending row's own
    std::vector<Captured> values_; // pending rows' values, row after row
    std::vector<char> bytes_;
    int pending_ = 0;
};

} // namespace db
