#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// The lines of the log, each held as a head and a tail: the head is text
// that many lines begin with (a row's time, indent and step text), kept
// once; the tail is the line's own text, packed one after the other into
// large blocks, one byte per character when all of its characters are
// Latin-1, else UTF-16. A line costs its tail and an 8-byte entry: no
// per-line object, no layout. Appending never moves text already stored,
// so it costs the same at any size. A line's text is put together when it
// is asked for.
class LineStore {
public:
    // A line of its own text.
    void append(QStringView line);
    // A line whose text is head + tail; a head equal to an earlier one is
    // kept once.
    void append(QStringView head, QStringView tail);

    qsizetype size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }

    // In UTF-16 code units, without putting the text together.
    qsizetype length(qsizetype index) const;
    QString line(qsizetype index) const;
    // The same into `text`, whose capacity is kept from line to line.
    void readLine(qsizetype index, QString& text) const;

    // Lines first..last (inclusive), joined by '\n'.
    QString join(qsizetype first, qsizetype last) const;

private:
    struct Entry {
        std::uint32_t head;  // kLatin1 and kLong flags, then the head's index
        std::uint32_t start; // of the tail in the text, from its chunk's base
    };
    struct Chunk {
        std::unique_ptr<Entry[]> entries;
        std::uint64_t base; // text position the entries' starts count from
    };
    static constexpr std::uint32_t kLatin1 = 1u << 31;
    static constexpr std::uint32_t kLong = 1u << 30;
    static constexpr std::uint32_t kHeadMask = kLong - 1;
    static constexpr int kBlockShift = 16; // 64 KiB text blocks
    static constexpr std::uint64_t kBlockBytes = std::uint64_t(1) << kBlockShift;
    static constexpr int kEntryShift = 12; // 4096 entries per chunk
    static constexpr qsizetype kEntriesPerChunk = qsizetype(1) << kEntryShift;
    // A tail longer than this is kept as a string of its own, so that the
    // starts of a chunk's lines stay within 32 bits.
    static constexpr qsizetype kLongTailBytes = 512 * 1024;

    std::uint32_t headIndex(QStringView head);
    void appendEntry(std::uint32_t head);
    void appendText(const void* bytes, std::uint64_t size);
    template <class Piece>
    void forEachPiece(std::uint64_t from, std::uint64_t size, Piece&& piece) const;
    void appendTo(qsizetype index, QString& text) const;
    const Entry& entry(qsizetype index) const;
    std::uint64_t start(qsizetype index) const;
    std::uint64_t tailBytes(qsizetype index) const;
    const QString& longTail(qsizetype index) const;

    std::vector<QString> heads_ { QString() }; // heads_[0]: none
    QHash<QString, std::uint32_t> headIndexes_;
    std::uint32_t lastHead_ = 0;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::uint64_t textEnd_ = 0;
    std::vector<Chunk> chunks_;
    std::vector<std::pair<qsizetype, QString>> longTails_; // by line, in order
    qsizetype count_ = 0;
};
