/*
 * Stores lines back to back in character blocks and records the block, start and length of each;
 * reading goes through that entry to a view into the block. Growing the outer vectors moves only
 * pointers, so views handed out stay valid.
 */
#include "log/LineStore.h"

#include <algorithm>

void LineStore::append(QStringView line)
{
    char16_t* text = room(line.size());
    std::copy(line.utf16(), line.utf16() + line.size(), text);
    if ((count_ & (kEntriesPerChunk - 1)) == 0)
        entries_.push_back(std::make_unique<Entry[]>(kEntriesPerChunk));
    // Filled in after room(), which may have opened a new block and reset blockUsed_; the start is
    // the fill level before this line.
    entry(count_) = {std::uint32_t(blocks_.size() - 1), std::uint32_t(blockUsed_),
                     std::uint32_t(line.size())};
    blockUsed_ += line.size();
    ++count_;
}

// A line that does not fit the current block starts a new one; a line
// longer than a block gets a block of its own size.
char16_t* LineStore::room(qsizetype length)
{
    // The empty check gives even an empty first line a block, so blocks_.size() - 1 cannot wrap in
    // append.
    if (blocks_.empty() || blockSize_ - blockUsed_ < length) {
        blockSize_ = std::max(length, kBlockChars);
        blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(blockSize_));
        blockUsed_ = 0;
    }
    return blocks_.back().get() + blockUsed_;
}

LineStore::Entry& LineStore::entry(qsizetype index) const
{
    // Index 5000 is slot 904 of chunk 1.
    return entries_[std::size_t(index >> kEntryShift)][std::size_t(index & (kEntriesPerChunk - 1))];
}

QStringView LineStore::line(qsizetype index) const
{
    const Entry& e = entry(index);
    return QStringView(blocks_[e.block].get() + e.start, qsizetype(e.length));
}

QString LineStore::join(qsizetype first, qsizetype last) const
{
    qsizetype length = 0;
    for (qsizetype i = first; i <= last; ++i)
        length += line(i).size() + (i < last ? 1 : 0);
    QString result;
    result.reserve(length);
    for (qsizetype i = first; i <= last; ++i) {
        result += line(i);
        if (i < last)
            result += QLatin1Char('\n');
    }
    return result;
}
