#pragma once

#include <QFont>
#include <QStringView>
#include <QTextLayout>

#include <vector>

// Lays out one line of the log at the view's width, wrapping at word
// boundaries (anywhere within a word wider than the view), one row per
// text line, all rows the font's height.
class LineWrap {
public:
    LineWrap(const QFont& font, qreal width, int rowHeight);

    qreal width() const { return width_; }
    int rowHeight() const { return rowHeight_; }
    const QFont& font() const { return font_; }

    // How many rows the line takes. A line of common characters whose
    // advances add up to well below the width takes one row without being
    // shaped; any other is laid out.
    qsizetype rows(QStringView line);
    // The same for the line head + tail, put together only when laid out.
    qsizetype rows(QStringView head, QStringView tail);

    // Lays the line out into `layout`: row i at y = i * rowHeight.
    void layout(QTextLayout& layout, QStringView line) const;

private:
    // Adds the advances of `text` to `sum`; false once a character is not
    // common or the sum is near the width.
    bool surelyFits(QStringView text, qreal& sum);
    qsizetype laidOutRows(QStringView line) const;
    qreal advance(char16_t c);

    QFont font_;
    qreal width_;
    int rowHeight_;
    std::vector<qreal> advances_; // of the common characters, filled on first use; < 0 unknown
};
