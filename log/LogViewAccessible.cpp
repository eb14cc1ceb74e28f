/*
 * Answers a screen reader's questions about the log by translating between flat character offsets
 * and the view's line and column positions. Both directions rest on a table of line starts that is
 * brought up to date just before it is used. Questions about the characters, words, sentences or
 * lines near an offset go to Qt's own boundary search over a short excerpt, and what it finds is
 * shifted back to offsets in the whole log. Changes a reader asks for pass through the view's
 * setCaret, which calls announceCaret here to tell readers of the result.
 */
#include "log/LogViewAccessible.h"

#include "log/LogView.h"

#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace {

// characterRect adds it to match where paintEvent draws; if the two values differ, the reported
// rectangles stand beside the text.
constexpr int kMargin = 4; // as in LogView.cpp

// A few lines of the log as a text of their own, so that Qt's own rules for
// characters, words, sentences and lines apply to them; offsets are the
// log's, less `base`.
class NearbyText : public QAccessibleTextInterface {
public:
    explicit NearbyText(QString text)
        : text_(std::move(text))
    {
    }

    QString text(int startOffset, int endOffset) const override
    {
        return text_.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(text_.size()); }

    // Never asked by the boundary functions.
    void selection(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        return {};
    }

private:
    QString text_;
};

// Line starts are 64-bit but the interface speaks int, so places beyond 2147483647 all report that
// maximum instead of wrapping to a negative offset.
int clampedOffset(qint64 offset)
{
    return int(std::min<qint64>(offset, std::numeric_limits<int>::max()));
}

} // namespace

LogViewAccessible::LogViewAccessible(LogView* view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{
}

// The new interface passes to Qt's accessibility cache, which deletes it; nullptr lets Qt go on to
// other factories.
QAccessibleInterface* LogViewAccessible::create(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<LogView*>(object))
        return new LogViewAccessible(view);
    return nullptr;
}

LogView* LogViewAccessible::view() const
{
    // The cast holds because the constructor accepts nothing but a LogView.
    return static_cast<LogView*>(widget());
}

QAccessible::State LogViewAccessible::state() const
{
    QAccessible::State result = QAccessibleWidget::state();
    result.readOnly = true;
    result.multiLine = true;
    result.selectableText = true;
    return result;
}

void* LogViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The result travels as void*, so the pointer must be adjusted to the second base class here;
    // the caller casts it straight back to that type.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// Each start is the one before plus that line's length and one for the break: "ab", "" and "cde"
// begin at 0, 3 and 4. Finished entries are not looked at again, which is right only while lines
// are neither removed nor changed.
void LogViewAccessible::catchUp() const
{
    const LineStore& lines = view()->lines_;
    while (qsizetype(lineStarts_.size()) < lines.size()) {
        const qsizetype next = qsizetype(lineStarts_.size());
        lineStarts_.push_back(next == 0 ? 0 : lineStarts_.back() + lines.length(next - 1) + 1);
    }
}

// The line must exist in the view, as the index is not checked. Catching up first matters: a line
// appended since the last question has no entry yet.
int LogViewAccessible::offsetOf(LogPosition position) const
{
    catchUp();
    if (lineStarts_.empty())
        return 0;
    return clampedOffset(lineStarts_[std::size_t(position.line)] + position.column);
}

LogPosition LogViewAccessible::positionOf(int offset) const
{
    catchUp();
    if (lineStarts_.empty() || offset <= 0)
        return {};
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), qint64(offset));
    const qsizetype line = qsizetype(after - lineStarts_.begin()) - 1;
    const qsizetype length = view()->lines_.length(line);
    return { line, std::min<qsizetype>(offset - lineStarts_[std::size_t(line)], length) };
}

int LogViewAccessible::characterCount() const
{
    return offsetOf(view()->end());
}

QString LogViewAccessible::text(int startOffset, int endOffset) const
{
    // Offsets outside the log are pulled in by positionOf, and textBetween swaps a reversed pair.
    return view()->textBetween(positionOf(startOffset), positionOf(endOffset));
}

int LogViewAccessible::selectionCount() const
{
    return view()->hasSelection() ? 1 : 0;
}

void LogViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !view()->hasSelection())
        return;
    *startOffset = offsetOf(std::min(view()->caret(), view()->anchor()));
    *endOffset = offsetOf(std::max(view()->caret(), view()->anchor()));
}

// One selection at most: a new one takes the place of the old.
void LogViewAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void LogViewAccessible::removeSelection(int selectionIndex)
{
    // Setting the caret to its own place without keepAnchor brings the anchor to it, so the
    // selection goes and the caret stays.
    if (selectionIndex == 0)
        view()->setCaret(view()->caret());
}

void LogViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    // The order matters: this call puts both ends at the start, and the next moves the caret
    // alone. A reversed pair therefore leaves the caret before the anchor.
    view()->setCaret(positionOf(startOffset));
    view()->setCaret(positionOf(endOffset), true);
}

int LogViewAccessible::cursorPosition() const
{
    return offsetOf(view()->caret());
}

void LogViewAccessible::setCursorPosition(int position)
{
    view()->setCaret(positionOf(position));
}

// The line at the offset with the lines before and after it: enough for the
// characters, words and lines next to it, without putting the whole log
// together for every question a reader asks. With breaksAround, a line
// break stands before the log's first line and after its last, and what
// is found is kept to the log's text.
template <class Ask>
QString LogViewAccessible::nearby(
    int offset, int* startOffset, int* endOffset, Ask ask, bool breaksAround) const
{
    const LogView* const log = view();
    *startOffset = *endOffset = -1;
    if (log->lines_.isEmpty())
        return {};
    const qsizetype line = positionOf(offset).line;
    const qsizetype first = std::max<qsizetype>(line - 1, 0);
    const qsizetype last = std::min<qsizetype>(line + 1, log->lines_.size() - 1);
    const int base = offsetOf({ first, 0 });
    QString text = log->lines_.join(first, last);
    // The added break pushes the excerpt one place to the right, so it is added to the offset
    // asked for and taken off those found.
    const int before = breaksAround && first == 0 ? 1 : 0;
    const int length = int(text.size());
    if (before != 0)
        text.prepend(QLatin1Char('\n'));
    if (breaksAround && last == log->lines_.size() - 1)
        text.append(QLatin1Char('\n'));
    const NearbyText around(text);
    QString result = ask(around, offset - base + before, startOffset, endOffset);
    // The search may return one of the added breaks. For the single line "ab cd" the text proper
    // is 1 to 6, so a find of 6 to 7 shrinks to an empty one at 6, and the string is cut again to
    // agree.
    if (breaksAround && *startOffset >= 0 && *endOffset >= 0) {
        *startOffset = std::clamp(*startOffset, before, before + length);
        *endOffset = std::clamp(*endOffset, *startOffset, before + length);
        result = text.mid(*startOffset, *endOffset - *startOffset);
    }
    // A negative offset means nothing was found; shifting it could turn it into a real place.
    if (*startOffset >= 0)
        *startOffset += base - before;
    if (*endOffset >= 0)
        *endOffset += base - before;
    return result;
}

QString LogViewAccessible::textBeforeOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    // This question concerns the whole text, for which an excerpt cannot stand in.
    if (boundaryType == QAccessible::NoBoundary)
        return QAccessibleTextInterface::textBeforeOffset(
            offset, boundaryType, startOffset, endOffset);
    return nearby(offset, startOffset, endOffset,
        [&](const NearbyText& around, int at, int* start, int* stop) {
            // NearbyText does not override this function, so Qt's version runs and reads the
            // excerpt through its text().
            return around.textBeforeOffset(at, boundaryType, start, stop);
        });
}

QString LogViewAccessible::textAfterOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    if (boundaryType == QAccessible::NoBoundary)
        return QAccessibleTextInterface::textAfterOffset(
            offset, boundaryType, startOffset, endOffset);
    return nearby(offset, startOffset, endOffset,
        [&](const NearbyText& around, int at, int* start, int* stop) {
            return around.textAfterOffset(at, boundaryType, start, stop);
        });
}

QString LogViewAccessible::textAtOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    if (boundaryType == QAccessible::NoBoundary)
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    // Qt's own search for the word or sentence at an offset does not return
    // from the end of its text, nor from its start when a sign stands there.
    const bool breaksAround = boundaryType == QAccessible::WordBoundary
        || boundaryType == QAccessible::SentenceBoundary;
    return nearby(
        offset, startOffset, endOffset,
        [&](const NearbyText& around, int at, int* start, int* stop) {
            return around.textAtOffset(at, boundaryType, start, stop);
        },
        breaksAround);
}

// In screen coordinates, as readers ask for them.
QRect LogViewAccessible::characterRect(int offset) const
{
    const LogView* const log = view();
    if (log->lines_.isEmpty())
        return {};
    const LogPosition position = positionOf(offset);
    QTextLayout layout;
    log->wrap_->layout(layout, log->lines_.line(position.line));
    const int column = int(position.column);
    const QTextLine row = layout.lineForTextPosition(column);
    if (!row.isValid())
        return {};
    const qreal x = row.cursorToX(column);
    // Behind the last character there is no next one, so the width comes out as 0 and is raised to
    // 1 below.
    const qreal next = column < layout.text().size() ? row.cursorToX(column + 1) : x;
    // Counts rows from the top of the view: a line starting at row 10, in its second row (number
    // 1), with the bar at 8, gives 3. Places scrolled off above give negative numbers.
    const qsizetype shownRow
        = log->rows_.firstRow(position.line) + row.lineNumber() - log->verticalScrollBar()->value();
    const QRect inViewport(kMargin + int(x), kMargin + int(shownRow) * log->rowHeight(),
        std::max(int(next - x), 1), log->rowHeight());
    return QRect(log->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
}

int LogViewAccessible::offsetAtPoint(const QPoint& point) const
{
    const LogView* const log = view();
    const QPoint inViewport = log->viewport()->mapFromGlobal(point);
    if (!log->viewport()->rect().contains(inViewport))
        return -1;
    // CursorOnCharacter picks the character under the point, not the nearest gap between two.
    return offsetOf(log->positionAt(inViewport, QTextLine::CursorOnCharacter));
}

void LogViewAccessible::scrollToSubstring(int startIndex, int)
{
    view()->ensureVisible(positionOf(startIndex));
}

// The log has one look throughout.
QString LogViewAccessible::attributes(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void installLogViewAccessible()
{
    // A local static is initialised once, so further views do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&LogViewAccessible::create);
        return true;
    }();
    Q_UNUSED(installed);
}

// Only while a reader listens: the offsets cost a look at the lines.
void LogView::announceCaret(LogPosition was, LogPosition wasAnchor)
{
    // The caller passes the caret and anchor from before its change; if both are as they were,
    // there is nothing to tell.
    if (!QAccessible::isActive() || (caret_ == was && anchor_ == wasAnchor))
        return;
    QAccessibleInterface* const self = QAccessible::queryAccessibleInterface(this);
    QAccessibleTextInterface* const text = self ? self->textInterface() : nullptr;
    if (text == nullptr)
        return;
    const int cursor = text->cursorPosition();
    // The old pair is checked too, so that readers also hear when a selection has just been
    // dropped.
    if (hasSelection() || was != wasAnchor) {
        int start = cursor;
        int stop = cursor;
        text->selection(0, &start, &stop);
        QAccessibleTextSelectionEvent selected(this, start, stop);
        selected.setCursorPosition(cursor);
        QAccessible::updateAccessibility(&selected);
    }
    QAccessibleTextCursorEvent moved(this, cursor);
    QAccessible::updateAccessibility(&moved);
}
