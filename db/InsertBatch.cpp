#include "db/InsertBatch.h"

#include "db/Database.h"
#include "db/Error.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "db/Win1251.h"
#include "db/detail/Blob.h"
#include "db/detail/Handles.h"
#include "db/detail/PreparedStatement.h"
#include "db/detail/Status.h"

#include <QScopeGuard>

#include <algorithm>
#include <cstring>
#include <limits>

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
    };

    Impl(Sql& insert, const detail::BlockLimits& limits);
    bool usable() const;
    int rowsPerBlock() const;
    bool add();
    void send(const std::function<void(int)>& onRow, const OnRefused& onRefused);
    bool isBlob(int input) const;
    int shapeFor(const detail::Sqlda& input) const; // -1: no block takes the row
    std::unique_ptr<Block> prepareBlock(const Shape& shape, int rows) const;
    Block* fullBlock(Shape& shape);
    void pointAt(XSQLVAR& var, Captured& value);
    bool execute(Block& block, int firstRow, int rows);
    void sendOneByOne(int firstRow, int rows, const std::function<void(int)>& onRow,
        const OnRefused& onRefused);

    Sql* insert_;
    std::vector<SqlType> described_; // the INSERT's inputs
    std::vector<Shape> shapes_;                // by growing blobBytes
    int shape_ = 0;                            // the widest the pending rows need
    std::vector<int> rowShapes_;               // each pending row's own
    std::vector<Captured> values_; // pending rows' values, row after row
    std::vector<char> bytes_;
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
    detail::Sqlda input;
};

namespace {

// Preparing a block costs round trips of its own; so few rows go one by one.
constexpr int fewestRowsForABlock = 4;

// The INSERT's inputs as the server described them, before any value was
// set: the executor's own descriptor holds the types its values went in.
std::vector<SqlType> describedInputs(isc_stmt_handle* handle, int count)
{
    detail::Sqlda described(count);
    ISC_STATUS_ARRAY status{};
    isc_dsql_describe_bind(status, handle, SQLDA_VERSION1, described.get());
    if (failed(status) || described.count() != count)
        return {};
    std::vector<SqlType> inputs;
    for (int i = 0; i < count; ++i)
        inputs.push_back(detail::typeOf(described[i]));
    return inputs;
}

// A text for a date or a time ('now', 'today', ...) may be one the server
// evaluates as it converts it: in a block every row would get the block's
// one instant, where an INSERT of its own gives each row its own. Which
// texts those are is the server's business, so every such text goes alone.
bool isEvaluatedOnConversion(const XSQLVAR& value, const SqlType& described)
{
    const short type = static_cast<short>(value.sqltype & ~1);
    const bool text = type == SQL_TEXT || type == SQL_VARYING;
    const bool null = value.sqlind != nullptr && *value.sqlind < 0;
    return text && !null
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
    if (!insert.isPrepared())
        return;
    detail::PreparedStatement& prepared = insert.prepared();
    described_ = describedInputs(&prepared.handle, prepared.input.count());
    if (described_.empty())
        return;
    const RewrittenSql text = rewriteParamMarkers(prepared.lines.join('\n'));
    const bool blobs = std::any_of(described_.begin(), described_.end(),
                                   [](const SqlType& in) { return in.type == SQL_BLOB; });
    for (const std::size_t bytes : blobs ? std::vector<std::size_t>(std::begin(blobSizes),
                                                                    std::end(blobSizes))
                                         : std::vector<std::size_t>{0}) {
        if (auto layout = detail::BlockLayout::make(text, described_, limits, bytes))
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
int InsertBatch::Impl::shapeFor(const detail::Sqlda& input) const
{
    for (int s = 0; s < static_cast<int>(shapes_.size()); ++s) {
        const Shape& shape = shapes_[static_cast<std::size_t>(s)];
        if (shape.fullBlockRefused)
            return -1;
        bool fits = true;
        for (int i = 0; i < input.count() && fits; ++i) {
            const XSQLVAR& var = input[i];
            if (!isBlob(i) || (var.sqlind != nullptr && *var.sqlind < 0))
                continue;
            // A blob already written (a long one) is for the executor alone.
            if ((var.sqltype & ~1) != SQL_VARYING)
                return -1;
            fits = var.sqllen <= shape.layout.inputs()[static_cast<std::size_t>(i)].length;
        }
        if (fits)
            return s;
    }
    return -1;
}

bool InsertBatch::Impl::add()
{
    if (!usable() || !insert_->isPrepared())
        return false;
    const detail::Sqlda& input = insert_->prepared().input;
    const int shape = shapeFor(input);
    if (shape < 0)
        return false;
    std::size_t room = 0;
    for (int i = 0; i < input.count(); ++i)
        room += detail::messageAligned(detail::dataSize(input[i]))
            + detail::messageAligned(sizeof(short));
    if (room > shapes_[static_cast<std::size_t>(shape)].layout.rowRoom())
        return false;
    for (int i = 0; i < input.count(); ++i) {
        if (isEvaluatedOnConversion(input[i], described_[static_cast<std::size_t>(i)]))
            return false;
    }
    for (int i = 0; i < input.count(); ++i) {
        const XSQLVAR& var = input[i];
        const bool null = var.sqlind != nullptr && *var.sqlind < 0;
        const std::size_t size = detail::dataSize(var);
        const std::size_t offset = detail::messageAligned(bytes_.size());
        // A NULL still has its value's room in the message: zeros.
        bytes_.resize(offset + size);
        if (!null && size > 0)
            std::memcpy(bytes_.data() + offset, var.sqldata, size);
        values_.push_back(Captured{detail::typeOf(var), static_cast<short>(null ? -1 : 0), offset});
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
        if (count == shape.layout.rows())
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
    if (text.size() > std::numeric_limits<unsigned short>::max())
        return nullptr;
    const int perRow = static_cast<int>(layout.inputs().size());
    const int count = rows * perRow;
    auto block = std::make_unique<Block>();
    ISC_STATUS_ARRAY status{};
    try {
        isc_dsql_allocate_statement(status, detail::HandleAccess::of(insert_->database()),
                                    &block->handle);
        if (failed(status))
            return nullptr;
        isc_dsql_prepare(status, detail::HandleAccess::of(insert_->transaction()), &block->handle,
                         static_cast<unsigned short>(text.size()), text.constData(),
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
    for (int i = 0; i < count; ++i) {
        if (detail::typeOf(block->input[i]) != layout.inputs()[static_cast<std::size_t>(i % perRow)])
            return nullptr;
    }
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
    ISC_STATUS_ARRAY status{};
    insert_->database().countExecute();
    isc_dsql_execute(status, detail::HandleAccess::of(insert_->transaction()), &block.handle,
                     SQLDA_VERSION1, block.input.get());
    return !failed(status);
}

// Through the executor itself, so that a refused row fails exactly as its
// INSERT alone does; a blob's text goes into a blob of its own first, as the
// executor writes it for a row sent alone. The executor's parameters are put
// back afterwards.
void InsertBatch::Impl::sendOneByOne(int firstRow, int rows, const std::function<void(int)>& onRow,
    const OnRefused& onRefused)
{
    detail::Sqlda& input = insert_->prepared().input;
    const int perRow = input.count();
    std::vector<XSQLVAR> saved(&input[0], &input[0] + perRow);
    const auto putBack = qScopeGuard([&] {
        for (int i = 0; i < perRow; ++i)
            input[i] = saved[static_cast<std::size_t>(i)];
    });
    std::vector<ISC_QUAD> blobIds(static_cast<std::size_t>(perRow));
    const detail::BlobContext blobs{detail::HandleAccess::of(insert_->database()),
                                    detail::HandleAccess::of(insert_->transaction())};
    for (int row = firstRow; row < firstRow + rows; ++row) {
        onRow(row);
        for (int i = 0; i < perRow; ++i) {
            Captured& value = values_[static_cast<std::size_t>(row * perRow + i)];
            pointAt(input[i], value);
            if (!isBlob(i) || value.indicator < 0)
                continue;
            unsigned short length = 0;
            const char* text = bytes_.data() + value.offset;
            std::memcpy(&length, text, sizeof length);
            ISC_QUAD& id = blobIds[static_cast<std::size_t>(i)];
            id = detail::createBlob(blobs, QByteArrayView(text + sizeof length, length));
            const SqlType& blob = described_[static_cast<std::size_t>(i)];
            detail::setType(input[i], SqlType{SQL_BLOB, blob.subtype, blob.scale, sizeof(ISC_QUAD)});
            input[i].sqldata = reinterpret_cast<char*>(&id);
        }
        if (!onRefused) {
            insert_->executePrepared();
            continue;
        }
        try {
            insert_->executePrepared();
        } catch (const Error& error) {
            onRefused(row, error);
        }
    }
}

} // namespace db
