#include "db/InsertBatch.h"

#include "db/Database.h"
#include "db/Error.h"
#include "db/PreparedStatement.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "db/Win1251.h"

#include <QScopeGuard>

#include <cstring>
#include <limits>

namespace db {

// A prepared EXECUTE BLOCK and its input descriptor; dropped on the server
// when it goes, silently (the connection may be gone, and the handle with it).
struct InsertBatch::Block {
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

detail::InputType typeOf(const XSQLVAR& var)
{
    return detail::InputType{static_cast<short>(var.sqltype & ~1), var.sqlsubtype, var.sqlscale,
                             var.sqllen};
}

// The INSERT's inputs as the server described them, before any value was
// set: the executor's own descriptor holds the types its values went in.
std::vector<detail::InputType> describedInputs(isc_stmt_handle* handle, int count)
{
    detail::Sqlda described(count);
    ISC_STATUS_ARRAY status{};
    isc_dsql_describe_bind(status, handle, SQLDA_VERSION1, described.get());
    if (failed(status) || described.count() != count)
        return {};
    std::vector<detail::InputType> inputs;
    for (int i = 0; i < count; ++i)
        inputs.push_back(typeOf(described[i]));
    return inputs;
}

// A text for a date or a time ('now', 'today', ...) may be one the server
// evaluates as it converts it: in a block every row would get the block's
// one instant, where an INSERT of its own gives each row its own. Which
// texts those are is the server's business, so every such text goes alone.
bool isEvaluatedOnConversion(const XSQLVAR& value, const detail::InputType& described)
{
    const short type = static_cast<short>(value.sqltype & ~1);
    const bool text = type == SQL_TEXT || type == SQL_VARYING;
    const bool null = value.sqlind != nullptr && *value.sqlind < 0;
    return text && !null
        && (described.type == SQL_TYPE_DATE || described.type == SQL_TYPE_TIME
            || described.type == SQL_TIMESTAMP);
}

} // namespace

InsertBatch::InsertBatch(Sql& insert, const detail::BlockLimits& limits)
    : insert_(&insert)
{
    if (!insert.isPrepared())
        return;
    detail::PreparedStatement& prepared = insert.prepared();
    const std::vector<detail::InputType> inputs
        = describedInputs(&prepared.handle, prepared.input.count());
    if (!inputs.empty())
        layout_ = detail::BlockLayout::make(rewriteParamMarkers(prepared.lines.join('\n')), inputs,
                                            limits);
}

InsertBatch::~InsertBatch() = default;
InsertBatch::InsertBatch(InsertBatch&&) noexcept = default;

bool InsertBatch::usable() const
{
    return layout_.has_value() && !fullBlockRefused_;
}

int InsertBatch::rowsPerBlock() const
{
    return usable() ? layout_->rows() : 0;
}

bool InsertBatch::add()
{
    if (!usable() || !insert_->isPrepared())
        return false;
    const detail::Sqlda& input = insert_->prepared().input;
    std::size_t room = 0;
    for (int i = 0; i < input.count(); ++i)
        room += detail::messageAligned(detail::dataSize(input[i]))
            + detail::messageAligned(sizeof(short));
    if (room > layout_->rowRoom())
        return false;
    for (int i = 0; i < input.count(); ++i) {
        if (isEvaluatedOnConversion(input[i], layout_->inputs()[static_cast<std::size_t>(i)]))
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
        values_.push_back(Captured{typeOf(var).type, var.sqlsubtype, var.sqlscale, var.sqllen,
                                   static_cast<short>(null ? -1 : 0), offset});
    }
    ++pending_;
    return true;
}

void InsertBatch::send(const std::function<void(int)>& onRow, const OnRefused& onRefused)
{
    const int rows = pending_;
    const auto forget = qScopeGuard([this] {
        pending_ = 0;
        values_.clear();
        bytes_.clear();
    });
    if (rows == 0)
        return;
    std::unique_ptr<Block> remainder;
    Block* block = nullptr;
    if (rows == rowsPerBlock())
        block = fullBlock();
    else if (usable() && rows >= fewestRowsForABlock)
        block = (remainder = prepareBlock(rows)).get();
    if (block != nullptr && execute(*block, rows)) {
        for (int row = 0; row < rows; ++row)
            onRow(row);
        return;
    }
    sendOneByOne(rows, onRow, onRefused);
}

InsertBatch::Block* InsertBatch::fullBlock()
{
    if (!fullBlock_ && !fullBlockRefused_) {
        fullBlock_ = prepareBlock(layout_->rows());
        fullBlockRefused_ = !fullBlock_;
    }
    return fullBlock_.get();
}

// None when the server refuses the block or describes an input otherwise
// than the INSERT's: its rows then go one by one, as they would anyway.
std::unique_ptr<InsertBatch::Block> InsertBatch::prepareBlock(int rows) const
{
    const QByteArray text = encodeWin1251(layout_->text(rows));
    if (text.size() > std::numeric_limits<unsigned short>::max())
        return nullptr;
    const int perRow = static_cast<int>(layout_->inputs().size());
    const int count = rows * perRow;
    auto block = std::make_unique<Block>();
    ISC_STATUS_ARRAY status{};
    try {
        isc_dsql_allocate_statement(status, insert_->database().nativeHandle(), &block->handle);
        if (failed(status))
            return nullptr;
        isc_dsql_prepare(status, insert_->transaction().nativeHandle(), &block->handle,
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
        if (!(typeOf(block->input[i]) == layout_->inputs()[static_cast<std::size_t>(i % perRow)]))
            return nullptr;
    }
    return block;
}

// The value goes in the type it was set in, as it would for the INSERT.
void InsertBatch::pointAt(XSQLVAR& var, Captured& value)
{
    var.sqltype = static_cast<ISC_SHORT>(value.type | 1);
    var.sqlsubtype = value.subtype;
    var.sqlscale = value.scale;
    var.sqllen = value.length;
    var.sqldata = bytes_.data() + value.offset;
    var.sqlind = &value.indicator;
}

bool InsertBatch::execute(Block& block, int rows)
{
    const int count = rows * static_cast<int>(layout_->inputs().size());
    for (int i = 0; i < count; ++i)
        pointAt(block.input[i], values_[static_cast<std::size_t>(i)]);
    ISC_STATUS_ARRAY status{};
    insert_->database().countExecute();
    isc_dsql_execute(status, insert_->transaction().nativeHandle(), &block.handle, SQLDA_VERSION1,
                     block.input.get());
    return !failed(status);
}

// Through the executor itself, so that a refused row fails exactly as its
// INSERT alone does. The executor's parameters are put back afterwards.
void InsertBatch::sendOneByOne(
    int rows, const std::function<void(int)>& onRow, const OnRefused& onRefused)
{
    detail::Sqlda& input = insert_->prepared().input;
    const int perRow = input.count();
    std::vector<XSQLVAR> saved(&input[0], &input[0] + perRow);
    const auto putBack = qScopeGuard([&] {
        for (int i = 0; i < perRow; ++i)
            input[i] = saved[static_cast<std::size_t>(i)];
    });
    for (int row = 0; row < rows; ++row) {
        onRow(row);
        for (int i = 0; i < perRow; ++i)
            pointAt(input[i], values_[static_cast<std::size_t>(row * perRow + i)]);
        if (!onRefused) {
            insert_->ExecQuery();
            continue;
        }
        try {
            insert_->ExecQuery();
        } catch (const Error& error) {
            onRefused(row, error);
        }
    }
}

} // namespace db
