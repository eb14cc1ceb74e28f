#include "log/LogView.h"

#include "log/LogViewAccessible.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextLayout>

#include <algorithm>

namespace {

// The margin a text document leaves around its text, as in other text views.
constexpr int kMargin = 4;

} // namespace

LogView::LogView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    installLogViewAccessible();
    rewrap();
}

LogView::~LogView() = default;

void LogView::appendLine(QStringView line)
{
    appendLine(QStringView(), line);
}

void LogView::appendLine(QStringView head, QStringView tail)
{
    lines_.append(head, tail);
    rows_.append(wrap_->rows(head, tail));
    caret_ = anchor_ = end();
    growScrollRange();
    viewport()->update();
}

// The scroll area answers every change of the range with a queued call that
// shows or hides its bars. While a run holds the thread no event loop takes
// them: one per line, they would pile up by the hundred thousand. Only a
// change that can show or hide a bar is announced.
void LogView::growScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    const int maximum = int(std::max<qsizetype>(rows_.rowCount() - visibleRows(), 0));
    if (maximum == bar->maximum())
        return;
    const QSignalBlocker quiet(maximum > 0 && bar->maximum() > 0 ? bar : nullptr);
    bar->setMaximum(maximum);
}

void LogView::showEnd()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

QString LogView::toPlainText() const
{
    return lines_.isEmpty() ? QString() : lines_.join(0, lines_.size() - 1);
}

LogPosition LogView::end() const
{
    if (lines_.isEmpty())
        return {};
    return { lines_.size() - 1, lines_.length(lines_.size() - 1) };
}

void LogView::setCaret(LogPosition position, bool keepAnchor)
{
    if (lines_.isEmpty()) {
        position = {};
    } else {
        position.line = std::clamp<qsizetype>(position.line, 0, lines_.size() - 1);
        position.column = std::clamp<qsizetype>(position.column, 0, lines_.length(position.line));
    }
    const LogPosition was = caret_;
    const LogPosition wasAnchor = anchor_;
    caret_ = position;
    if (!keepAnchor)
        anchor_ = position;
    viewport()->update();
    announceCaret(was, wasAnchor);
}

QString LogView::selectedText() const
{
    return textBetween(caret_, anchor_);
}

QString LogView::textBetween(LogPosition from, LogPosition to) const
{
    if (to < from)
        std::swap(from, to);
    if (from == to)
        return {};
    if (from.line == to.line)
        return lines_.line(from.line).mid(from.column, to.column - from.column);
    QString text = lines_.line(from.line).mid(from.column) + QLatin1Char('\n');
    if (to.line - from.line > 1)
        text += lines_.join(from.line + 1, to.line - 1) + QLatin1Char('\n');
    text += lines_.line(to.line).left(to.column);
    return text;
}

void LogView::selectAll()
{
    const LogPosition was = caret_;
    const LogPosition wasAnchor = anchor_;
    anchor_ = {};
    caret_ = end();
    viewport()->update();
    offerSelection();
    announceCaret(was, wasAnchor);
}

void LogView::copy() const
{
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

// Where the platform has a selection clipboard (X11), the selection is
// offered there as other text views do.
void LogView::offerSelection() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (hasSelection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

// The font's, measured when the lines were last wrapped: asking the font for
// it costs more than the rest of appending a line.
int LogView::rowHeight() const
{
    return wrap_->rowHeight();
}

int LogView::fontRowHeight() const
{
    return std::max(fontMetrics().height(), 1);
}

int LogView::visibleRows() const
{
    return std::max((viewport()->height() - 2 * kMargin) / rowHeight(), 1);
}

// The width or the font changed: every line is measured anew. The view
// keeps showing the end, or else the line at its top.
void LogView::rewrap()
{
    const qreal width = std::max(viewport()->width() - 2 * kMargin, 1);
    if (wrap_ && wrap_->width() == width && wrap_->rowHeight() == fontRowHeight()
        && wrap_->font() == font())
        return;
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    const qsizetype topLine = rows_.at(bar->value()).line;
    wrap_.emplace(font(), width, fontRowHeight());
    rows_.clear();
    QString text;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        lines_.readLine(i, text);
        rows_.append(wrap_->rows(text));
    }
    updateScrollRange();
    if (atEnd)
        showEnd();
    else
        bar->setValue(int(rows_.firstRow(topLine)));
    viewport()->update();
}

void LogView::updateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    const int shown = visibleRows();
    bar->setRange(0, int(std::max<qsizetype>(rows_.rowCount() - shown, 0)));
    bar->setPageStep(shown);
    bar->setSingleStep(1);
    // Lines wrap at the width, so nothing ever stands out to the side.
    horizontalScrollBar()->setRange(0, 0);
}

void LogView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    rewrap();
    updateScrollRange();
}

void LogView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        rewrap();
}

void LogView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void LogView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const QRect clip = event->rect();
    const RowMap::Place top = rows_.at(verticalScrollBar()->value());
    int y = kMargin - int(top.row) * rowHeight();
    for (qsizetype line = top.line; line < lines_.size() && y < viewport()->height(); ++line) {
        paintLine(painter, line, y, clip);
        y += int(rows_.rows(line)) * rowHeight();
    }
}

void LogView::paintLine(QPainter& painter, qsizetype line, int top, const QRect& clip)
{
    QTextLayout layout;
    wrap_->layout(layout, lines_.line(line));
    QList<QTextLayout::FormatRange> selection;
    const LogPosition from = std::min(caret_, anchor_);
    const LogPosition to = std::max(caret_, anchor_);
    if (from != to && from.line <= line && line <= to.line) {
        const qsizetype start = line == from.line ? from.column : 0;
        // A selected line break shows as one more selected character.
        const qsizetype stop = line == to.line ? to.column : layout.text().size() + 1;
        QTextLayout::FormatRange range;
        range.start = int(start);
        range.length = int(stop - start);
        range.format.setBackground(palette().brush(QPalette::Highlight));
        range.format.setForeground(palette().brush(QPalette::HighlightedText));
        selection.append(range);
    }
    const QPointF origin(kMargin, top);
    layout.draw(&painter, origin, selection, clip);
    if (hasFocus() && caret_.line == line)
        layout.drawCursor(&painter, origin, int(caret_.column));
}
