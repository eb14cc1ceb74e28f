#include "log/LineWrap.h"

#include <QFontMetricsF>
#include <QTextOption>

namespace {

// Characters whose width is their advance alone: printable Latin and
// Cyrillic, neither combining nor control nor surrogate. Others (tabs,
// breaks, marks, other scripts) go through the real layout.
constexpr char16_t kCommonEnd = 0x0530;

bool isCommon(char16_t c)
{
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c < 0x0300) || (c >= 0x0400 && c < kCommonEnd);
}

// Kerning and hinting move glyphs by far less than this; below it the
// advances' sum cannot reach the width.
constexpr qreal kSafety = 0.9;

QString displayed(QStringView line)
{
    // A break inside a caller's text shows as a break, as it would in a
    // text editor; the stored text keeps the character itself.
    QString text = line.toString();
    for (QChar& c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QChar::LineSeparator;
    }
    return text;
}

} // namespace

LineWrap::LineWrap(const QFont& font, qreal width, int rowHeight)
    : font_(font)
    , width_(width)
    , rowHeight_(rowHeight)
    , advances_(kCommonEnd, -1.0)
{
}

qsizetype LineWrap::rows(QStringView line)
{
    qreal sum = 0;
    return surelyFits(line, sum) ? 1 : laidOutRows(line);
}

qsizetype LineWrap::rows(QStringView head, QStringView tail)
{
    qreal sum = 0;
    if (surelyFits(head, sum) && surelyFits(tail, sum))
        return 1;
    QString line = head.toString();
    line.append(tail);
    return laidOutRows(line);
}

qsizetype LineWrap::laidOutRows(QStringView line) const
{
    QTextLayout text;
    layout(text, line);
    return std::max(text.lineCount(), 1);
}

bool LineWrap::surelyFits(QStringView text, qreal& sum)
{
    const qreal limit = width_ * kSafety;
    for (QChar c : text) {
        if (!isCommon(c.unicode()))
            return false;
        sum += advance(c.unicode());
        if (sum > limit)
            return false;
    }
    return true;
}

qreal LineWrap::advance(char16_t c)
{
    qreal& known = advances_[c];
    if (known < 0)
        known = QFontMetricsF(font_).horizontalAdvance(QChar(c));
    return known;
}

void LineWrap::layout(QTextLayout& layout, QStringView line) const
{
    layout.setText(displayed(line));
    layout.setFont(font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int row = 0;; ++row) {
        QTextLine text = layout.createLine();
        if (!text.isValid())
            break;
        text.setLineWidth(width_);
        text.setPosition(QPointF(0, row * rowHeight_));
    }
    layout.endLayout();
}
