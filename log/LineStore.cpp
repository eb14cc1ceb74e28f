/*
 * Stores appended lines compactly and rebuilds their text on request. Appending resolves the head
 * to an index, records an entry with the current end of the text, then adds the tail's bytes
 * there. No tail length is stored: it is the distance to the next entry's start, so an entry must
 * be written before its bytes and lines can only be added at the end. Oversized tails bypass the
 * blocks and sit in a list sorted by line number. Reading reverses this, using the entry's flags
 * to choose where the tail lies and how wide its characters are.
 */
#include "log/LineStore.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

namespace {

bool isLatin1(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

} // namespace

void LineStore::append(QStringView line)
{
    append(QStringView(), line);
}

void LineStore::append(QStringView head, QStringView tail)
{
    // Index 0 is the empty head present from construction, so a line without a head needs no
    // lookup.
    std::uint32_t index = head.isEmpty() ? 0 : headIndex(head);
    if (index > kHeadMask) { // more heads than an entry can name: the line keeps its whole text
        QString whole = head.toString();
        whole.append(tail);
        append(QStringView(), whole);
        return;
    }
    const bool latin1 = isLatin1(tail);
    const qsizetype bytes = latin1 ? tail.size() : tail.size() * qsizetype(sizeof(char16_t));
    // The limit applies to stored bytes: 300000 characters stay in the blocks as Latin-1 but count
    // as long in UTF-16, at 600000 bytes.
    if (bytes > kLongTailBytes) {
        // count_ is still this line's own index, as appendEntry raises it afterwards. That keeps
        // the list in line order, which longTail's binary search relies on.
        longTails_.emplace_back(count_, tail.toString());
        appendEntry(index | kLong);
        return;
    }
    appendEntry(latin1 ? index | kLatin1 : index);
    if (!latin1) {
        appendText(tail.utf16(), std::uint64_t(bytes));
        return;
    }
    QVarLengthArray<char, 256> narrow(tail.size());
    std::transform(tail.begin(), tail.end(), narrow.begin(),
        [](QChar c) { return char(static_cast<unsigned char>(c.unicode())); });
    appendText(narrow.constData(), std::uint64_t(bytes));
}

// A run writes its rows' lines one after the other with the same head, so
// the last head is looked at before all the others.
std::uint32_t LineStore::headIndex(QStringView head)
{
    if (heads_[lastHead_] == head)
        return lastHead_;
    QString text = head.toString();
    const auto known = headIndexes_.constFind(text);
    if (known != headIndexes_.constEnd())
        return lastHead_ = *known;
    const auto index = std::uint32_t(heads_.size());
    // Nothing is stored once the indexes run out; the too-large result tells append to give up
    // sharing. Heads already known are still found.
    if (index > kHeadMask)
        return index;
    // The insert must precede the push_back, which moves the text away.
    headIndexes_.insert(text, index);
    heads_.push_back(std::move(text));
    return lastHead_ = index;
}

void LineStore::appendEntry(std::uint32_t head)
{
    // Every 4096th line opens a chunk based at the current text end. With tails of at most 512
    // KiB, starts within a chunk stay below 2 GiB and fit 32 bits.
    if ((count_ & (kEntriesPerChunk - 1)) == 0)
        chunks_.push_back({ std::make_unique_for_overwrite<Entry[]>(kEntriesPerChunk), textEnd_ });
    const Chunk& chunk = chunks_.back();
    chunk.entries[std::size_t(count_ & (kEntriesPerChunk - 1))]
        = { head, std::uint32_t(textEnd_ - chunk.base) };
    ++count_;
}

// The text is one run of bytes over blocks of the same size; a tail may go
// on from one block into the next.
void LineStore::appendText(const void* bytes, std::uint64_t size)
{
    const char* from = static_cast<const char*>(bytes);
    while (size > 0) {
        const std::uint64_t block = textEnd_ >> kBlockShift;
        // At an exact block boundary the position names a block that does not exist yet; it is
        // allocated only when bytes arrive for it.
        if (block == blocks_.size())
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
        const std::uint64_t offset = textEnd_ & (kBlockBytes - 1);
        // With the end at 65530, a tail of 10 bytes puts 6 into this block and 4 into the next.
        const std::uint64_t piece = std::min(size, kBlockBytes - offset);
        std::memcpy(blocks_[block].get() + offset, from, piece);
        from += piece;
        size -= piece;
        textEnd_ += piece;
    }
}

// Reading counterpart of appendText: hands over the range as contiguous spans in order, and makes
// no call for an empty range.
template <class Piece>
void LineStore::forEachPiece(std::uint64_t from, std::uint64_t size, Piece&& piece) const
{
    while (size > 0) {
        const std::uint64_t offset = from & (kBlockBytes - 1);
        const std::uint64_t length = std::min(size, kBlockBytes - offset);
        piece(blocks_[from >> kBlockShift].get() + offset, length);
        from += length;
        size -= length;
    }
}

const LineStore::Entry& LineStore::entry(qsizetype index) const
{
    return chunks_[std::size_t(index >> kEntryShift)]
        .entries[std::size_t(index & (kEntriesPerChunk - 1))];
}

std::uint64_t LineStore::start(qsizetype index) const
{
    return chunks_[std::size_t(index >> kEntryShift)].base + entry(index).start;
}

// A tail ends where the next line's begins.
std::uint64_t LineStore::tailBytes(qsizetype index) const
{
    // Starts are compared as absolute positions, so this also holds across a chunk border. A long
    // line yields 0, having put nothing in the blocks.
    const std::uint64_t end = index + 1 < count_ ? start(index + 1) : textEnd_;
    return end - start(index);
}

const QString& LineStore::longTail(qsizetype index) const
{
    // The result is used without a check for a match, so call this only for a line flagged kLong.
    const auto found = std::lower_bound(longTails_.begin(), longTails_.end(), index,
        [](const std::pair<qsizetype, QString>& tail, qsizetype line) {
            return tail.first < line;
        });
    return found->second;
}

qsizetype LineStore::length(qsizetype index) const
{
    const Entry& e = entry(index);
    const qsizetype head = heads_[e.head & kHeadMask].size();
    if (e.head & kLong)
        return head + longTail(index).size();
    const auto bytes = qsizetype(tailBytes(index));
    return head + ((e.head & kLatin1) ? bytes : bytes / qsizetype(sizeof(char16_t)));
}

void LineStore::appendTo(qsizetype index, QString& text) const
{
    const Entry& e = entry(index);
    text.append(heads_[e.head & kHeadMask]);
    if (e.head & kLong) {
        text.append(longTail(index));
        return;
    }
    const std::uint64_t bytes = tailBytes(index);
    const bool latin1 = (e.head & kLatin1) != 0;
    const qsizetype at = text.size();
    text.resize(at + qsizetype(latin1 ? bytes : bytes / sizeof(char16_t)));
    // Taken after the resize, which may move the string's memory.
    char16_t* out = reinterpret_cast<char16_t*>(text.data()) + at;
    char* outBytes = reinterpret_cast<char*>(out);
    forEachPiece(start(index), bytes, [&](const char* piece, std::uint64_t size) {
        if (latin1) {
            // Going through unsigned char keeps 0xE9 as U+00E9 where a signed char would extend it
            // to U+FFE9.
            out = std::transform(piece, piece + size, out,
                [](char c) { return char16_t(static_cast<unsigned char>(c)); });
        } else {
            // Copied as bytes because a UTF-16 tail can start at an odd position after a Latin-1
            // one, so a block border may split a character.
            std::memcpy(outBytes, piece, size);
            outBytes += size;
        }
    });
}

void LineStore::readLine(qsizetype index, QString& text) const
{
    text.resize(0);
    appendTo(index, text);
}

QString LineStore::line(qsizetype index) const
{
    QString text;
    text.reserve(length(index));
    appendTo(index, text);
    return text;
}

// Measures first so that the result is allocated once: lengths 3, 0 and 2 need 7 with their two
// separators. An empty line keeps its separator, and first > last gives an empty string.
QString LineStore::join(qsizetype first, qsizetype last) const
{
    qsizetype length = 0;
    for (qsizetype i = first; i <= last; ++i)
        length += this->length(i) + (i < last ? 1 : 0);
    QString result;
    result.reserve(length);
    for (qsizetype i = first; i <= last; ++i) {
        appendTo(i, result);
        if (i < last)
            result += QLatin1Char('\n');
    }
    return result;
}
