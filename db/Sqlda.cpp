/*
 * Sets up the client library's variable descriptors and packs fetched rows into a compact byte
 * string. A descriptor is allocated zeroed, described through the client library, then bound to a
 * RowBuffer, which gives each column its data and indicator memory; this must come before a fetch,
 * because appendRow reads through those pointers. appendRow writes each column behind a tag byte,
 * and readRow walks the same bytes back into cells, so both must keep to the same tags.
 */
#include "db/client/Sqlda.h"

#include "db/Win1251.h"
#include "db/client/Blob.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace db::detail {

SqlType typeOf(const XSQLVAR& var)
{
    return SqlType { static_cast<short>(var.sqltype & ~1), var.sqlsubtype, var.sqlscale,
        var.sqllen };
}

void setType(XSQLVAR& var, const SqlType& type)
{
    // The low bit marks the variable as nullable, which makes its indicator count; without it a
    // NULL could not be passed.
    var.sqltype = static_cast<ISC_SHORT>(type.type | 1);
    var.sqlsubtype = type.subtype;
    var.sqlscale = type.scale;
    var.sqllen = type.length;
}

std::size_t dataSize(const XSQLVAR& var)
{
    const short type = static_cast<short>(var.sqltype & ~1);
    const auto length = static_cast<std::size_t>(var.sqllen);
    // The data of a varying text begins with a two-byte length that sqllen leaves out: a length of
    // 10 takes 12 bytes.
    return type == SQL_VARYING ? length + sizeof(short) : length;
}

namespace {

void appendBytes(std::vector<char>& to, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    to.insert(to.end(), bytes, bytes + size);
}

// Each value starts with a tag byte: kNullTag for NULL; kShortTag + n for a
// value of n <= kShortLength bytes, which follow; kLongTag for a value whose
// 4-byte length and bytes follow. Most values of a row are short: a row
// read into memory costs their bytes and one more each.
constexpr unsigned char kLongTag = 0;
constexpr unsigned char kNullTag = 1;
constexpr unsigned char kShortTag = 2;
// The largest short tag is then 2 + 253 = 255, the most a byte holds. An empty value gets tag 2,
// so it stays distinct from NULL.
constexpr std::size_t kShortLength = 255 - kShortTag;

void appendSized(std::vector<char>& to, const void* data, std::size_t size)
{
    if (size <= kShortLength) {
        to.push_back(static_cast<char>(kShortTag + size));
    } else {
        to.push_back(static_cast<char>(kLongTag));
        const auto length = static_cast<std::uint32_t>(size);
        appendBytes(to, &length, sizeof length);
    }
    appendBytes(to, data, size);
}

void appendValue(const XSQLVAR& var, const BlobContext& blobs, std::vector<char>& to)
{
    const short type = static_cast<short>(var.sqltype & ~1);
    if (type == SQL_VARYING) {
        // Only the bytes in use are kept, not the declared length, so a 3-byte text in a 200-byte
        // column costs 4 bytes.
        unsigned short length = 0;
        std::memcpy(&length, var.sqldata, sizeof length);
        appendSized(to, var.sqldata + sizeof length, length);
    } else if (type == SQL_BLOB) {
        // The length word is written once the contents are in.
        to.push_back(static_cast<char>(kLongTag));
        // An index, not a pointer: appending the contents may move the vector's memory.
        const std::size_t at = to.size();
        to.resize(at + sizeof(std::uint32_t));
        ISC_QUAD id {};
        std::memcpy(&id, var.sqldata, sizeof id);
        appendBlobContents(blobs, id, to);
        const auto length = static_cast<std::uint32_t>(to.size() - at - sizeof(std::uint32_t));
        std::memcpy(to.data() + at, &length, sizeof length);
    } else {
        appendSized(to, var.sqldata, static_cast<std::size_t>(var.sqllen));
    }
}

} // namespace

void Sqlda::Free::operator()(XSQLDA* sqlda) const noexcept
{
    std::free(sqlda);
}

Sqlda::Sqlda(int capacity)
{
    if (capacity < 1)
        capacity = 1;
    auto* raw = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(capacity)));
    if (raw == nullptr)
        throw std::bad_alloc();
    raw->version = SQLDA_VERSION1;
    raw->sqln = static_cast<ISC_SHORT>(capacity);
    sqlda_.reset(raw);
}

void RowBuffer::bind(Sqlda& output)
{
    const int count = output.count();
    std::vector<std::size_t> offsets(static_cast<std::size_t>(count));
    std::size_t total = 0;
    for (int i = 0; i < count; ++i) {
        offsets[static_cast<std::size_t>(i)] = total;
        // Rounds each size up to a multiple of 8, so 12 bytes take 16 and the next column starts
        // on an 8-byte boundary.
        total += (dataSize(output[i]) + 7) / 8 * 8;
    }
    // The extra element keeps the storage from being empty when there are no columns. Both vectors
    // get their final size before pointers into them are handed out.
    storage_.assign(total / 8 + 1, 0);
    indicators_.assign(static_cast<std::size_t>(count), 0);
    char* base = reinterpret_cast<char*>(storage_.data());
    for (int i = 0; i < count; ++i) {
        XSQLVAR& var = output[i];
        var.sqltype = static_cast<ISC_SHORT>(var.sqltype | 1);
        var.sqldata = base + offsets[static_cast<std::size_t>(i)];
        var.sqlind = &indicators_[static_cast<std::size_t>(i)];
    }
}

std::vector<ResultColumn> describeColumns(const Sqlda& output)
{
    std::vector<ResultColumn> columns;
    columns.reserve(static_cast<std::size_t>(output.count()));
    for (int i = 0; i < output.count(); ++i) {
        const XSQLVAR& var = output[i];
        // Names cross in the connection's character set, as all text does.
        columns.push_back(ResultColumn {
            typeOf(var), decodeWin1251(QByteArrayView(var.aliasname, var.aliasname_length)) });
    }
    return columns;
}

void appendColumn(const XSQLVAR& var, const BlobContext& blobs, std::vector<char>& to)
{
    if (*var.sqlind < 0)
        to.push_back(static_cast<char>(kNullTag));
    else
        appendValue(var, blobs, to);
}

void appendRow(const Sqlda& output, const BlobContext& blobs, std::vector<char>& to)
{
    for (int i = 0; i < output.count(); ++i)
        appendColumn(output[i], blobs, to);
}

// The cells must be as many as the columns packed, since the row holds no count. Each cell points
// into the row's own bytes, so those must outlive it. The result is the position just after the
// row, where a following row would begin. An empty value has size 0 but a non-null pointer.
const char* readRow(const char* row, std::vector<Cell>& cells)
{
    for (Cell& cell : cells) {
        const auto tag = static_cast<unsigned char>(*row++);
        cell.null = tag == kNullTag;
        cell.size = 0;
        cell.data = nullptr;
        if (cell.null)
            continue;
        if (tag == kLongTag) {
            std::memcpy(&cell.size, row, sizeof cell.size);
            row += sizeof cell.size;
        } else {
            // Tag 7 means 7 - 2 = 5 bytes.
            cell.size = tag - kShortTag;
        }
        cell.data = row;
        row += cell.size;
    }
    return row;
}

} // namespace db::detail
