#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

// The lines of the log as bare UTF-16 text, packed one after the other into
// large blocks, with a 12-byte entry per line. Appending never moves text
// already stored, so it costs the same at any size, and a line costs its
// characters plus its entry: no per-line object, no layout.
class LineStore {
public:
    void append(QStringView line);

    qsizetype size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }

    // Stays valid as long as the store: stored text never moves.
    QStringView line(qsizetype index) const;

    // Lines first..last (inclusive), joined by '\n'.
    QString join(qsizetype first, qsizetype last) const;

private:
    struct Entry {
        std::uint32_t block;
        std::uint32_t start;
        std::uint32_t length;
    };
    static constexpr qsizetype kBlockChars = 32 * 1024;
    static constexpr int kEntryShift = 12; // 4096 entries per index chunk
    static constexpr qsizetype kEntriesPerChunk = qsizetype(1) << kEntryShift;

    char16_t* room(qsizetype length);
    Entry& entry(qsizetype index) const;

    std::vector<std::unique_ptr<char16_t[]>> blocks_;
    qsizetype blockUsed_ = 0;
    qsizetype blockSize_ = 0;
    std::vector<std::unique_ptr<Entry[]>> entries_;
    qsizetype count_ = 0;
};
