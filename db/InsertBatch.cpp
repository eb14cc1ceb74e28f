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

#include <algorithm>
#include <cstring>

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

    Impl(Sql& insert, const detail::BlockLimits& limits);
    bool usable() const;
    int rowsPerBlock() const;
    bool add();
    void send(const std::function<void(int)>& onRow, const OnRefused& onRefused);
    bool isBlob(int input) const;
    int shapeFor(const std::vector<BoundInput>& row) const; // -1: no block takes the row
    std::unique_ptr<Block> prepareBlock(const Shape& shape, int rows) const;
    Block* fullBlock(Shape& shape);
    void pointAt(XSQLVAR& var, Captured& value);
    bool execute(Block& block, int firstRow, int rows);
    void sendOneByOne(int firstRow, int rows, const std::function<void(int)>& onRow,
        const OnRefused& onRefused);

    Sql* insert_;
    std::vector<SqlType> described_; // the INSERT's inputs
    std::vector<Shape> shapes_;      // by growing blobBytes
    int shape_ = 0;                  // the widest the pending rows need
    std::vector<int> rowShapes_;     // each pending row's own
    std::vector<Captured> values_;   // pending rows' values, row after row
    std::vector<char> bytes_;
    std::vector<BoundInput> row_;    // the row being added or sent alone
    int pending_ = 0;
};

// A prepared EXECUTE BLOCK and its input descriptor; dropped on the server
// when it goes, silently (the connection may be gone, and the handle with it).
struct InsertBatch::Impl::Block {
    Block() = default;
    ~Block()
    {
        if (handle == 0)
            return;
        ISC_STATUS_ARRAY status{};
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
constexpr std::size_t blobSizes[] = {256, 1024, 4096, 16000};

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
    return impl_->pending_;
}

bool InsertBatch::add()
{
    return impl_->add();
}

void InsertBatch::send(const std::function<void(int)>& onRow, const OnRefused& onRefused)
{
    impl_->send(onRow, onRefused);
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
    for (const std::size_t bytes : blobs ? std::vector<std::size_t>(std::begin(blobSizes),
                                                                    std::end(blobSizes))
                                         : std::vector<std::size_t>{0}) {
        if (auto layout = detail::BlockLayout::make(inputs->text, described_, limits, bytes))
            shapes_.push_back(Shape{bytes, std::move(*layout), nullptr, false});
    }
}

bool InsertBatch::Impl::usable() const
{
    return !shapes_.empty() && !shapes_.front().fullBlockRefused;
}

int InsertBatch::Impl::rowsPerBlock() const
{
    return usable() ? shapes_[static_cast<std::size_t>(shape_)].layout.rows() : 0;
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
    for (const BoundInput& value : row_) {
        const std::size_t offset = detail::messageAligned(bytes_.size());
        // A NULL still has its value's room in the message: zeros.
        bytes_.resize(offset + value.size);
        if (!value.null && value.size > 0)
            std::memcpy(bytes_.data() + offset, value.data, value.size);
        values_.push_back(
            Captured{value.type, static_cast<short>(value.null ? -1 : 0), offset, value.size});
    }
    rowShapes_.push_back(shape);
    shape_ = std::max(shape_, shape);
    ++pending_;
    return true;
}

void InsertBatch::Impl::send(const std::function<void(int)>& onRow, const OnRefused& onRefused)
{
    const int rows = pending_;
    const auto forget = qScopeGuard([this] {
        pending_ = 0;
        shape_ = 0;
        rowShapes_.clear();
        values_.clear();
        bytes_.clear();
    });
    if (rows == 0)
        return;
    // Each block takes the rows that follow while the shape their longest
    // blob needs still holds them all.
    const auto rowsOf = [this](int s) { return shapes_[static_cast<std::size_t>(s)].layout.rows(); };
    for (int first = 0; first < rows;) {
        int s = rowShapes_[static_cast<std::size_t>(first)];
        int count = 1;
        while (first + count < rows) {
            const int wider = std::max(s, rowShapes_[static_cast<std::size_t>(first + count)]);
            if (count + 1 > rowsOf(wider))
                break;
            s = wider;
            ++count;
        }
        Shape& shape = shapes_[static_cast<std::size_t>(s)];
        std::unique_ptr<Block> remainder;
        Block* block = nullptr;
        // Fewer rows go in the full block when it is there: its execute costs
        // less than preparing one of their own.
        if (count == shape.layout.rows() || shape.fullBlock)
            block = fullBlock(shape);
        else if (count >= fewestRowsForABlock)
            block = (remainder = prepareBlock(shape, count)).get();
        if (block != nullptr && execute(*block, first, count)) {
            for (int row = first; row < first + count; ++row)
                onRow(row);
        } else {
            sendOneByOne(first, count, onRow, onRefused);
        }
        first += count;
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
std::unique_ptr<InsertBatch::Impl::Block> InsertBatch::Impl::prepareBlock(const Shape& shape, int rows) const
{
    const detail::BlockLayout& layout = shape.layout;
    const QByteArray text = encodeWin1251(layout.text(rows));
    const int perRow = static_cast<int>(layout.inputs().size());
    const int count = rows * perRow + 1;
    auto block = std::make_unique<Block>();
    block->rows = rows;
    ISC_STATUS_ARRAY status{};
    try {
        const unsigned short length = detail::wholeTextLength(text);
        isc_dsql_allocate_statement(status, detail::HandleAccess::of(insert_->database()),
                                    &block->handle);
        if (failed(status))
            return nullptr;
        isc_dsql_prepare(status, detail::HandleAccess::of(insert_->transaction()), &block->handle,
                         length, text.constData(),
                         static_cast<unsigned short>(insert_->database().SQLDialect()), nullptr);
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
        if (detail::typeOf(block->input[i]) != layout.inputs()[static_cast<std::size_t>(i % perRow)])
            return nullptr;
    }
    if (detail::typeOf(block->input[count - 1]) != detail::BlockLayout::countInput())
        return nullptr;
    return block;
}

// The value goes in the type it was set in, as it would for the INSERT; a
// blob's as the text its block declares.
void InsertBatch::Impl::pointAt(XSQLVAR& var, Captured& value)
{
    detail::setType(var, value.type);
    var.sqldata = bytes_.data() + value.offset;
    var.sqlind = &value.indicator;
}

bool InsertBatch::Impl::execute(Block& block, int firstRow, int rows)
{
    const int perRow = static_cast<int>(described_.size());
    const int count = rows * perRow;
    for (int i = 0; i < count; ++i)
        pointAt(block.input[i], values_[static_cast<std::size_t>(firstRow * perRow + i)]);
    // The inputs of the rows the block is not given are NULL, which no
    // INSERT reads; the last input says how many rows it is given.
    ISC_LONG nothing = 0;
    ISC_LONG given = rows;
    short null = -1;
    short notNull = 0;
    const int all = block.rows * perRow;
    for (int i = count; i <= all; ++i) {
        XSQLVAR& var = block.input[i];
        detail::setType(var, detail::BlockLayout::countInput());
        var.sqldata = reinterpret_cast<char*>(i < all ? &nothing : &given);
        var.sqlind = i < all ? &null : &notNull;
    }
    ISC_STATUS_ARRAY status{};
    insert_->database().countExecute();
    isc_dsql_execute(status, detail::HandleAccess::of(insert_->transaction()), &block.handle,
                     SQLDA_VERSION1, block.input.get());
    return !failed(status);
}

// Through the executor itself, so that a refused row fails exactly as its
// INSERT alone does; a blob's text goes into a blob of its own first, as the
// executor writes it for a row sent alone. The executor's own values stay as
// they are.
void InsertBatch::Impl::sendOneByOne(int firstRow, int rows, const std::function<void(int)>& onRow,
    const OnRefused& onRefused)
{
    const std::size_t perRow = described_.size();
    row_.assign(perRow, BoundInput{});
    std::vector<ISC_QUAD> blobIds(perRow);
    const detail::BlobContext blobs{detail::HandleAccess::of(insert_->database()),
                                    detail::HandleAccess::of(insert_->transaction())};
    for (int row = firstRow; row < firstRow + rows; ++row) {
        onRow(row);
        for (std::size_t i = 0; i < perRow; ++i) {
            const Captured& value = values_[static_cast<std::size_t>(row) * perRow + i];
            const char* data = bytes_.data() + value.offset;
            row_[i] = BoundInput{value.type, value.indicator < 0, data, value.size};
            if (!isBlob(static_cast<int>(i)) || value.indicator < 0)
                continue;
            unsigned short length = 0;
            std::memcpy(&length, data, sizeof length);
            ISC_QUAD& id = blobIds[i];
            id = detail::createBlob(blobs, QByteArrayView(data + sizeof length, length));
            const SqlType& blob = described_[i];
            row_[i] = BoundInput{SqlType{SQL_BLOB, blob.subtype, blob.scale, sizeof id}, false,
                                 reinterpret_cast<const char*>(&id), sizeof id};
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
