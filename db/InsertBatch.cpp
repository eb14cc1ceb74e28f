#include "db/InsertBatch.h"

#include "db/Database.h"
#include "db/Error.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "db/Win1251.h"
#include "db/client/Blob.h"
#include "db/client/Handles.h"
#include "db/client/PreparedStatement.h"
#include "db/client/Sqlda.h"
#include "db/client/Status.h"

#include <QScopeGuard>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <future>
#include <stdexcept>
#include <utility>

namespace db {

// The batch's state: the INSERT it takes rows of, the shapes of its blocks,
// and the pending rows' values.
struct InsertBatch::Impl {
    struct Block;
    // The blocks for rows whose blobs hold at most blobBytes.
    struct Shape {
        std::size_t blobBytes;
        detail::BlockLayout layout;
        std::unique_ptr<Block> fullBlock;
        bool fullBlockRefused = false;
    };
    // A value of a pending row, in the type it was set in.
    struct Captured {
        SqlType type;
        short indicator;
        std::size_t offset; // of its bytes
        std::size_t size;
    };

    // Rows taken and not yet settled.
    struct Rows {
        int count = 0;
        int shape = 0;                // the widest the rows need
        std::vector<int> shapes;      // each row's own
        std::vector<Captured> values; // row after row
        std::vector<char> bytes;
        void clear()
        {
            count = 0;
            shape = 0;
            shapes.clear();
            values.clear();
            bytes.clear();
        }
    };
    // A block of rows as send sends them: its first row and how many.
    struct Span {
        int shape;
        int first;
        int rows;
    };
    // Rows sent ahead: the blocks they go in, made before the thread takes
    // them (null where none takes them), and how far the thread got.
    struct Flight {
        struct Planned {
            Block* block;
            Span span;
        };
        Rows rows;
        std::vector<Planned> plan;
        std::vector<std::unique_ptr<Block>> remainders;
        int executed = 0; // blocks sent to the server, the last one maybe refused
        int accepted = 0; // rows from the first that went in
        std::shared_future<void> finished;
    };

    Impl(Sql& insert, const detail::BlockLimits& limits);
    ~Impl();
    bool usable() const;
    int rowsPerBlock() const;
    bool add();
    void send(
        Rows& rows, int first, const std::function<void(int)>& onRow, const OnRefused& onRefused);
    void sendAhead();
    void settle(const std::function<void(int)>& onRow, const OnRefused& onRefused);
    std::unique_ptr<Flight> land();
    void landed();
    void recycle(Rows& rows) noexcept;
    bool isBlob(int input) const;
    int shapeFor(const std::vector<BoundInput>& row) const; // -1: no block takes the row
    Span spanAt(const Rows& rows, int first) const;
    Block* blockFor(const Span& span, std::unique_ptr<Block>& remainder);
    std::unique_ptr<Block> prepareBlock(const Shape& shape, int rows) const;
    Block* fullBlock(Shape& shape);
    void pointAt(XSQLVAR& var, Rows& rows, Captured& value) const;
    bool execute(Block& block, Rows& rows, const Span& span, isc_tr_handle* transaction) const;
    void sendOneByOne(Rows& rows, const Span& span, const std::function<void(int)>& onRow,
        const OnRefused& onRefused);

    Sql* insert_;
    std::vector<SqlType> described_; // the INSERT's inputs
    std::vector<Shape> shapes_;      // by growing blobBytes
    Rows pending_;
    Rows spare_;                  // the memory of rows settled, for the next rows sent ahead
    std::vector<BoundInput> row_; // the row being added or sent alone
    std::unique_ptr<Flight> flight_;
    std::unique_ptr<QThreadPool> thread_; // of the rows sent ahead, made with the first
};

// A prepared EXECUTE BLOCK and its input descriptor; dropped on the server
// when it goes, silently (the connection may be gone, and the handle with it).
struct InsertBatch::Impl::Block {
    Block() = default;
    ~Block()
    {
        if (handle == 0)
            return;
        ISC_STATUS_ARRAY status {};
        isc_dsql_free_statement(status, &handle, DSQL_drop);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    isc_stmt_handle handle = 0;
    int rows = 0; // it has room for
    detail::Sqlda input;
};

namespace {

// Preparing a block costs round trips of its own; so few rows go one by one.
constexpr int fewestRowsForABlock = 4;

// A text for a date or a time ('now', 'today', ...) may be one the server
// evaluates as it converts it: in a block every row would get the block's
// one instant, where an INSERT of its own gives each row its own. Which
// texts those are is the server's business, so every such text goes alone.
bool isEvaluatedOnConversion(const BoundInput& value, const SqlType& described)
{
    const bool text = value.type.type == SQL_TEXT || value.type.type == SQL_VARYING;
    return text && !value.null
        && (described.type == SQL_TYPE_DATE || described.type == SQL_TYPE_TIME
            || described.type == SQL_TIMESTAMP);
}

} // namespace

// The sizes a block declares for blobs, in bytes: a row takes the smallest
// its blobs fit, so that short comments leave room for many rows in a block's
// message and a value near the most a VARCHAR holds still goes in one.
constexpr std::size_t blobSizes[] = { 256, 1024, 4096, 16000 };

InsertBatch::InsertBatch(Sql& insert, const detail::BlockLimits& limits)
    : impl_(std::make_unique<Impl>(insert, limits))
{
}

InsertBatch::~InsertBatch() = default;
InsertBatch::InsertBatch(InsertBatch&&) noexcept = default;

bool InsertBatch::usable() const
{
    return impl_->usable();
}

int InsertBatch::rowsPerBlock() const
{
    return impl_->rowsPerBlock();
}

int InsertBatch::pendingRows() const
{
    return impl_->pending_.count;
}

bool InsertBatch::add()
{
    return impl_->add();
}

void InsertBatch::send(const std::function<void(int)>& onRow, const OnRefused& onRefused)
{
    if (impl_->flight_)
        throw std::logic_error("rows sent ahead are to be settled before more are sent");
    Impl::Rows& rows = impl_->pending_;
    const auto forget = qScopeGuard([&rows] { rows.clear(); });
    impl_->send(rows, 0, onRow, onRefused);
}

void InsertBatch::sendAhead()
{
    if (impl_->flight_)
        throw std::logic_error("rows sent ahead are to be settled before more are sent");
    impl_->sendAhead();
}

bool InsertBatch::sentAhead() const
{
    return impl_->flight_ != nullptr;
}

void InsertBatch::settle(const std::function<void(int)>& onRow, const OnRefused& onRefused)
{
    impl_->settle(onRow, onRefused);
}

void InsertBatch::forgetSentAhead() noexcept
{
    if (impl_->flight_)
        impl_->landed();
}

bool InsertBatch::settleWhenAllWentIn()
{
    if (!impl_->flight_)
        return true;
    impl_->flight_->finished.wait();
    if (impl_->flight_->accepted < impl_->flight_->rows.count)
        return false;
    impl_->landed();
    return true;
}

InsertBatch::Impl::Impl(Sql& insert, const detail::BlockLimits& limits)
    : insert_(&insert)
{
    const PreparedInputs* inputs = insert.preparedInputs();
    if (inputs == nullptr || inputs->described.empty())
        return;
    described_ = inputs->described;
    const bool blobs = std::any_of(described_.begin(), described_.end(),
        [](const SqlType& in) { return in.type == SQL_BLOB; });
    for (const std::size_t bytes : blobs
            ? std::vector<std::size_t>(std::begin(blobSizes), std::end(blobSizes))
            : std::vector<std::size_t> { 0 }) {
        if (auto layout = detail::BlockLayout::make(inputs->text, described_, limits, bytes))
            shapes_.push_back(Shape { bytes, std::move(*layout), nullptr, false });
    }
}

// The rows sent ahead are waited for, not settled: nothing is called back
// from here, and the blocks they use go only once the thread is done.
InsertBatch::Impl::~Impl()
{
    if (!flight_)
        return;
    flight_->finished.wait();
    insert_->database().setWorkUnderWay({});
}

bool InsertBatch::Impl::usable() const
{
    return !shapes_.empty() && !shapes_.front().fullBlockRefused;
}

int InsertBatch::Impl::rowsPerBlock() const
{
    return usable() ? shapes_[static_cast<std::size_t>(pending_.shape)].layout.rows() : 0;
}

bool InsertBatch::Impl::isBlob(int input) const
{
    return described_[static_cast<std::size_t>(input)].type == SQL_BLOB;
}

// The first shape whose blob texts hold the row's blobs.
int InsertBatch::Impl::shapeFor(const std::vector<BoundInput>& row) const
{
    for (int s = 0; s < static_cast<int>(shapes_.size()); ++s) {
        const Shape& shape = shapes_[static_cast<std::size_t>(s)];
        if (shape.fullBlockRefused)
            return -1;
        bool fits = true;
        for (std::size_t i = 0; i < row.size() && fits; ++i) {
            const BoundInput& value = row[i];
            if (!isBlob(static_cast<int>(i)) || value.null)
                continue;
            // A blob already written (a long one) is for the executor alone.
            if (value.type.type != SQL_VARYING)
                return -1;
            fits = value.type.length <= shape.layout.inputs()[i].length;
        }
        if (fits)
            return s;
    }
    return -1;
}

bool InsertBatch::Impl::add()
{
    const PreparedInputs* inputs = insert_->preparedInputs();
    if (!usable() || inputs == nullptr || inputs->described.size() != described_.size())
        return false;
    row_.clear();
    for (int i = 0; i < static_cast<int>(described_.size()); ++i)
        row_.push_back(insert_->boundInput(i));
    const int shape = shapeFor(row_);
    if (shape < 0)
        return false;
    std::size_t room = 0;
    for (const BoundInput& value : row_)
        room += detail::messageAligned(value.size) + detail::messageAligned(sizeof(short));
    if (room > shapes_[static_cast<std::size_t>(shape)].layout.rowRoom())
        return false;
    for (std::size_t i = 0; i < row_.size(); ++i) {
        if (isEvaluatedOnConversion(row_[i], described_[i]))
            return false;
    }
    Rows& rows = pending_;
    for (const BoundInput& value : row_) {
        const std::size_t offset = detail::messageAligned(rows.bytes.size());
        // A NULL still has its value's room in the message: zeros.
        rows.bytes.resize(offset + value.size);
        if (!value.null && value.size > 0)
            std::memcpy(rows.bytes.data() + offset, value.data, value.size);
        rows.values.push_back(
            Captured { value.type, static_cast<short>(value.null ? -1 : 0), offset, value.size });
    }
    rows.shapes.push_back(shape);
    rows.shape = std::max(rows.shape, shape);
    ++rows.count;
    return true;
}

// Each block takes the rows that follow while the shape their longest blob
// needs still holds them all.
InsertBatch::Impl::Span InsertBatch::Impl::spanAt(const Rows& rows, int first) const
{
    const auto rowsOf
        = [this](int s) { return shapes_[static_cast<std::size_t>(s)].layout.rows(); };
    int s = rows.shapes[static_cast<std::size_t>(first)];
    int count = 1;
    while (first + count < rows.count) {
        const int wider = std::max(s, rows.shapes[static_cast<std::size_t>(first + count)]);
        if (count + 1 > rowsOf(wider))
            break;
        s = wider;
        ++count;
    }
    return Span { s, first, count };
}

// Fewer rows go in the full block when it is there: its execute costs less
// than preparing one of their own. None for too few rows to be worth a block
// of their own, or when the server refuses the block.
InsertBatch::Impl::Block* InsertBatch::Impl::blockFor(
    const Span& span, std::unique_ptr<Block>& remainder)
{
    Shape& shape = shapes_[static_cast<std::size_t>(span.shape)];
    if (span.rows == shape.layout.rows() || shape.fullBlock)
        return fullBlock(shape);
    if (span.rows >= fewestRowsForABlock)
        return (remainder = prepareBlock(shape, span.rows)).get();
    return nullptr;
}

// The rows from first on, block after block; a block that does not go in
// has its rows sent one by one before the next block goes.
void InsertBatch::Impl::send(
    Rows& rows, int first, const std::function<void(int)>& onRow, const OnRefused& onRefused)
{
    while (first < rows.count) {
        const Span span = spanAt(rows, first);
        std::unique_ptr<Block> remainder;
        Block* block = blockFor(span, remainder);
        bool went = false;
        if (block != nullptr) {
            insert_->database().countExecute();
            went = execute(*block, rows, span, detail::HandleAccess::of(insert_->transaction()));
        }
        if (went) {
            for (int row = span.first; row < span.first + span.rows; ++row)
                onRow(row);
        } else {
            sendOneByOne(rows, span, onRow, onRefused);
        }
        first += span.rows;
    }
}

// The blocks are made here, on the caller's thread; the thread only
// executes them, in order, and stops at the first that does not go in.
void InsertBatch::Impl::sendAhead()
{
    if (pending_.count == 0)
        return;
    auto flight = std::make_unique<Flight>();
    for (int first = 0; first < pending_.count;) {
        const Span span = spanAt(pending_, first);
        std::unique_ptr<Block> remainder;
        Block* block = blockFor(span, remainder);
        if (remainder)
            flight->remainders.push_back(std::move(remainder));
        flight->plan.push_back(Flight::Planned { block, span });
        first += span.rows;
    }
    isc_tr_handle* transaction = detail::HandleAccess::of(insert_->transaction());
    if (!thread_) {
        thread_ = std::make_unique<QThreadPool>();
        thread_->setMaxThreadCount(1);
        thread_->setExpiryTimeout(-1);
    }
    std::swap(flight->rows, pending_);
    std::swap(pending_, spare_);
    pending_.clear();
    // The task keeps its promise: the flight may go as soon as it is kept.
    auto done = std::make_shared<std::promise<void>>();
    flight->finished = done->get_future().share();
    Flight* taken = flight.get();
    const Impl* batch = this;
    thread_->start([batch, taken, transaction, done] {
        for (const Flight::Planned& planned : taken->plan) {
            if (planned.block == nullptr)
                break;
            ++taken->executed;
            if (!batch->execute(*planned.block, taken->rows, planned.span, transaction))
                break;
            taken->accepted = planned.span.first + planned.span.rows;
        }
        done->set_value();
    });
    flight_ = std::move(flight);
    insert_->database().setWorkUnderWay(flight_->finished);
}

// The rows sent ahead once the thread is done with them, their blocks
// counted; the connection is the caller's again.
std::unique_ptr<InsertBatch::Impl::Flight> InsertBatch::Impl::land()
{
    flight_->finished.wait();
    std::unique_ptr<Flight> flight = std::move(flight_);
    insert_->database().setWorkUnderWay({});
    for (int block = 0; block < flight->executed; ++block)
        insert_->database().countExecute();
    return flight;
}

// The memory of rows settled is kept for the next rows sent ahead.
void InsertBatch::Impl::recycle(Rows& rows) noexcept
{
    rows.clear();
    std::swap(spare_, rows);
}

void InsertBatch::Impl::landed()
{
    recycle(land()->rows);
}

void InsertBatch::Impl::settle(const std::function<void(int)>& onRow, const OnRefused& onRefused)
{
    if (!flight_)
        return;
    const std::unique_ptr<Flight> flight = land();
    const auto keep = qScopeGuard([this, &flight] { recycle(flight->rows); });
    try {
        for (int row = 0; row < flight->accepted; ++row)
            onRow(row);
        // The thread stopped at a block that did not go in, or that none
        // takes: its rows go one by one, then the blocks after it.
        int first = flight->accepted;
        if (first < flight->rows.count) {
            const Span stopped = spanAt(flight->rows, first);
            sendOneByOne(flight->rows, stopped, onRow, onRefused);
            first += stopped.rows;
        }
        send(flight->rows, first, onRow, onRefused);
    } catch (...) {
        pending_.clear(); // they come after the row whose error this is
        throw;
    }
}

InsertBatch::Impl::Block* InsertBatch::Impl::fullBlock(Shape& shape)
{
    if (!shape.fullBlock && !shape.fullBlockRefused) {
        shape.fullBlock = prepareBlock(shape, shape.layout.rows());
        shape.fullBlockRefused = !shape.fullBlock;
    }
    return shape.fullBlock.get();
}

// None when the server refuses the block or describes an input otherwise
// than the layout declared it: its rows then go one by one, as they would
// anyway.
std::unique_ptr<InsertBatch::Impl::Block> InsertBatch::Impl::prepareBlock(
    const Shape& shape, int rows) const
{
    const detail::BlockLayout& layout = shape.layout;
    const QByteArray text = encodeWin1251(layout.text(rows));
    const int perRow = static_cast<int>(layout.inputs().size());
    const int count = rows * perRow + 1;
    auto block = std::make_unique<Block>();
    block->rows = rows;
    ISC_STATUS_ARRAY status {};
    try {
        const unsigned short length = detail::wholeTextLength(text);
        isc_dsql_allocate_statement(
            status, detail::HandleAccess::of(insert_->database()), &block->handle);
        if (failed(status))
            return nullptr;
        isc_dsql_prepare(status, detail::HandleAccess::of(insert_->transaction()), &block->handle,
            length, text.constData(), static_cast<unsigned short>(insert_->database().SQLDialect()),
            nullptr);
    } catch (const Error&) { // the connection or the transaction is gone
        return nullptr;
    }
    if (failed(status))
        return nullptr;
    block->input = detail::Sqlda(count);
    isc_dsql_describe_bind(status, &block->handle, SQLDA_VERSION1, block->input.get());
    if (failed(status) || block->input.count() != count)
        return nullptr;
    for (int i = 0; i + 1 < count; ++i) {
        if (detail::typeOf(block->input[i])
            != layout.inputs()[static_cast<std::size_t>(i % perRow)])
            return nullptr;
    }
    if (detail::typeOf(block->input[count - 1]) != detail::BlockLayout::countInput())
        return nullptr;
    return block;
}

// The value goes in the type it was set in, as it would for the INSERT; a
// blob's as the text its block declares.
void InsertBatch::Impl::pointAt(XSQLVAR& var, Rows& rows, Captured& value) const
{
    detail::setType(var, value.type);
    var.sqldata = rows.bytes.data() + value.offset;
    var.sqlind = &value.indicator;
}

// Touches nothing of the batch but the block and the rows, so that it may
// run on the thread of the rows sent ahead; the caller counts the execute.
bool InsertBatch::Impl::execute(
    Block& block, Rows& rows, const Span& span, isc_tr_handle* transaction) const
{
    const int perRow = static_cast<int>(described_.size());
    const int count = span.rows * perRow;
    for (int i = 0; i < count; ++i)
        pointAt(
            block.input[i], rows, rows.values[static_cast<std::size_t>(span.first * perRow + i)]);
    // The inputs of the rows the block is not given are NULL, which no
    // INSERT reads; the last input says how many rows it is given.
    ISC_LONG nothing = 0;
    ISC_LONG given = span.rows;
    short null = -1;
    short notNull = 0;
    const int all = block.rows * perRow;
    for (int i = count; i <= all; ++i) {
        XSQLVAR& var = block.input[i];
        detail::setType(var, detail::BlockLayout::countInput());
        var.sqldata = reinterpret_cast<char*>(i < all ? &nothing : &given);
        var.sqlind = i < all ? &null : &notNull;
    }
    ISC_STATUS_ARRAY status {};
    isc_dsql_execute(status, transaction, &block.handle, SQLDA_VERSION1, block.input.get());
    return !failed(status);
}

// Through the executor itself, so that a refused row fails exactly as its
// INSERT alone does; a blob's text goes into a blob of its own first, as the
// executor writes it for a row sent alone. The executor's own values stay as
// they are.
void InsertBatch::Impl::sendOneByOne(
    Rows& rows, const Span& span, const std::function<void(int)>& onRow, const OnRefused& onRefused)
{
    const std::size_t perRow = described_.size();
    row_.assign(perRow, BoundInput {});
    std::vector<ISC_QUAD> blobIds(perRow);
    const detail::BlobContext blobs { detail::HandleAccess::of(insert_->database()),
        detail::HandleAccess::of(insert_->transaction()) };
    for (int row = span.first; row < span.first + span.rows; ++row) {
        onRow(row);
        for (std::size_t i = 0; i < perRow; ++i) {
            const Captured& value = rows.values[static_cast<std::size_t>(row) * perRow + i];
            const char* data = rows.bytes.data() + value.offset;
            row_[i] = BoundInput { value.type, value.indicator < 0, data, value.size };
            if (!isBlob(static_cast<int>(i)) || value.indicator < 0)
                continue;
            unsigned short length = 0;
            std::memcpy(&length, data, sizeof length);
            ISC_QUAD& id = blobIds[i];
            id = detail::createBlob(blobs, QByteArrayView(data + sizeof length, length));
            const SqlType& blob = described_[i];
            row_[i] = BoundInput { SqlType { SQL_BLOB, blob.subtype, blob.scale, sizeof id }, false,
                reinterpret_cast<const char*>(&id), sizeof id };
        }
        if (!onRefused) {
            insert_->executeWith(row_);
            continue;
        }
        try {
            insert_->executeWith(row_);
        } catch (const Error& error) {
            onRefused(row, error);
        }
    }
}

} // namespace db
