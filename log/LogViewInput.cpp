// The operator's part of the log view: selecting with the mouse and the
// keyboard, copying, and the context menu. Nothing here changes the text.

#include "log/LogView.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr int kMargin = 4; // as in LogView.cpp

bool isLowSurrogate(QStringView text, qsizetype at)
{
    return at > 0 && at < text.size() && text[at].isLowSurrogate();
}

} // namespace

enum class LogView::Motion : int {
    NextChar,
    PreviousChar,
    NextWord,
    PreviousWord,
    NextRow,
    PreviousRow,
    NextPage,
    PreviousPage,
    LineStart,
    LineEnd,
    LogStart,
    LogEnd
};

struct LogView::KeyMotion {
    QKeySequence::StandardKey key;
    Motion motion;
    bool select;
};

// The platform's keys for each motion, with and without selecting.
const LogView::KeyMotion* LogView::keyMotion(const QKeyEvent* event)
{
    static const KeyMotion motions[] = {
        { QKeySequence::MoveToNextChar, Motion::NextChar, false },
        { QKeySequence::SelectNextChar, Motion::NextChar, true },
        { QKeySequence::MoveToPreviousChar, Motion::PreviousChar, false },
        { QKeySequence::SelectPreviousChar, Motion::PreviousChar, true },
        { QKeySequence::MoveToNextWord, Motion::NextWord, false },
        { QKeySequence::SelectNextWord, Motion::NextWord, true },
        { QKeySequence::MoveToPreviousWord, Motion::PreviousWord, false },
        { QKeySequence::SelectPreviousWord, Motion::PreviousWord, true },
        { QKeySequence::MoveToNextLine, Motion::NextRow, false },
        { QKeySequence::SelectNextLine, Motion::NextRow, true },
        { QKeySequence::MoveToPreviousLine, Motion::PreviousRow, false },
        { QKeySequence::SelectPreviousLine, Motion::PreviousRow, true },
        { QKeySequence::MoveToNextPage, Motion::NextPage, false },
        { QKeySequence::SelectNextPage, Motion::NextPage, true },
        { QKeySequence::MoveToPreviousPage, Motion::PreviousPage, false },
        { QKeySequence::SelectPreviousPage, Motion::PreviousPage, true },
        { QKeySequence::MoveToStartOfLine, Motion::LineStart, false },
        { QKeySequence::SelectStartOfLine, Motion::LineStart, true },
        { QKeySequence::MoveToEndOfLine, Motion::LineEnd, false },
        { QKeySequence::SelectEndOfLine, Motion::LineEnd, true },
        { QKeySequence::MoveToStartOfDocument, Motion::LogStart, false },
        { QKeySequence::SelectStartOfDocument, Motion::LogStart, true },
        { QKeySequence::MoveToEndOfDocument, Motion::LogEnd, false },
        { QKeySequence::SelectEndOfDocument, Motion::LogEnd, true },
    };
    for (const KeyMotion& entry : motions) {
        if (event->matches(entry.key))
            return &entry;
    }
    return nullptr;
}

bool LogView::event(QEvent* event)
{
    // Copying and moving belong to the view while it has the focus, not to
    // any shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)
            || keyMotion(key) != nullptr) {
            key->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void LogView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    const KeyMotion* motion = keyMotion(event);
    if (motion == nullptr || lines_.isEmpty()) {
        event->ignore(); // read-only: typing changes nothing
        return;
    }
    setCaret(moved(motion->motion), motion->select);
    ensureVisible(caret_);
    if (motion->select)
        offerSelection();
}

LogPosition LogView::moved(Motion motion) const
{
    switch (motion) {
    case Motion::NextChar:
        return nextCharacter(caret_, 1);
    case Motion::PreviousChar:
        return nextCharacter(caret_, -1);
    case Motion::NextWord:
        return nextWord(caret_, 1);
    case Motion::PreviousWord:
        return nextWord(caret_, -1);
    case Motion::NextRow:
        return rowsAway(1);
    case Motion::PreviousRow:
        return rowsAway(-1);
    case Motion::NextPage:
        return rowsAway(visibleRows());
    case Motion::PreviousPage:
        return rowsAway(-visibleRows());
    case Motion::LineStart:
        return { caret_.line, 0 };
    case Motion::LineEnd:
        return { caret_.line, lines_.length(caret_.line) };
    case Motion::LogStart:
        return {};
    case Motion::LogEnd:
        return end();
    }
    return caret_;
}

LogPosition LogView::nextCharacter(LogPosition from, int direction) const
{
    const QString text = lines_.line(from.line);
    if (direction > 0) {
        if (from.column >= text.size())
            return from.line + 1 < lines_.size() ? LogPosition { from.line + 1, 0 } : from;
        ++from.column;
        if (isLowSurrogate(text, from.column))
            ++from.column;
        return from;
    }
    if (from.column == 0)
        return from.line > 0 ? LogPosition { from.line - 1, lines_.length(from.line - 1) } : from;
    --from.column;
    if (isLowSurrogate(text, from.column))
        --from.column;
    return from;
}

// As a text view moves by words: forwards to the start of the next word,
// backwards to the start of this or the previous one; across a line's end
// to the next line's start, or back to the previous line's end.
LogPosition LogView::nextWord(LogPosition from, int direction) const
{
    const QString text = lines_.line(from.line);
    if ((direction > 0 && from.column >= text.size()) || (direction < 0 && from.column == 0))
        return nextCharacter(from, direction);
    QTextLayout layout;
    wrap_->layout(layout, text);
    const int column = int(from.column);
    return { from.line,
        direction > 0 ? layout.nextCursorPosition(column, QTextLayout::SkipWords)
                      : layout.previousCursorPosition(column, QTextLayout::SkipWords) };
}

// The word under the pointer, or the run of spaces or the sign there, as a
// double click selects it in a text view.
void LogView::selectWordAt(LogPosition position)
{
    const QString text = lines_.line(position.line);
    if (text.isEmpty()) {
        setCaret(position);
        return;
    }
    const qsizetype at = std::min(position.column, text.size() - 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text.data(), text.size());
    finder.setPosition(at);
    const qsizetype start = finder.isAtBoundary() ? at : finder.toPreviousBoundary();
    finder.setPosition(at);
    qsizetype stop = finder.toNextBoundary();
    if (stop < 0)
        stop = text.size();
    setCaret({ position.line, std::max<qsizetype>(start, 0) });
    setCaret({ position.line, stop }, true);
}

qsizetype LogView::rowOf(LogPosition position) const
{
    qsizetype row = rows_.firstRow(position.line);
    if (rows_.rows(position.line) > 1) {
        QTextLayout layout;
        wrap_->layout(layout, lines_.line(position.line));
        row += layout.lineForTextPosition(int(position.column)).lineNumber();
    }
    return row;
}

// The place `rows` rows above (negative) or below the caret, as near as
// the text allows to the caret's distance from the left edge.
LogPosition LogView::rowsAway(qsizetype rows) const
{
    QTextLayout here;
    wrap_->layout(here, lines_.line(caret_.line));
    QTextLine hereRow = here.lineForTextPosition(int(caret_.column));
    if (!hereRow.isValid())
        hereRow = here.lineAt(0);
    const qreal x = hereRow.cursorToX(int(caret_.column));
    const qsizetype row = std::clamp<qsizetype>(
        rows_.firstRow(caret_.line) + hereRow.lineNumber() + rows, 0, rows_.rowCount() - 1);
    const RowMap::Place place = rows_.at(row);
    QTextLayout there;
    wrap_->layout(there, lines_.line(place.line));
    return { place.line, there.lineAt(int(place.row)).xToCursor(x) };
}

void LogView::ensureVisible(LogPosition position)
{
    QScrollBar* bar = verticalScrollBar();
    const qsizetype row = rowOf(position);
    if (row < bar->value())
        bar->setValue(int(row));
    else if (row >= bar->value() + visibleRows())
        bar->setValue(int(row - visibleRows() + 1));
}

// Between characters for the caret; on the character under the point for
// the word a double click selects.
LogPosition LogView::positionAt(QPoint point, QTextLine::CursorPosition mode) const
{
    if (lines_.isEmpty())
        return {};
    const qsizetype row = verticalScrollBar()->value()
        + qsizetype(std::floor(double(point.y() - kMargin) / rowHeight()));
    if (row < 0)
        return {};
    if (row >= rows_.rowCount())
        return end();
    const RowMap::Place place = rows_.at(row);
    QTextLayout layout;
    wrap_->layout(layout, lines_.line(place.line));
    return { place.line, layout.lineAt(int(place.row)).xToCursor(point.x() - kMargin, mode) };
}

void LogView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    setCaret(positionAt(event->position().toPoint(), QTextLine::CursorBetweenCharacters),
        event->modifiers() & Qt::ShiftModifier);
}

void LogView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return;
    // Dragging above or below the view scrolls it a row at a time.
    const int y = event->position().toPoint().y();
    if (y < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (y >= viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    setCaret(positionAt(event->position().toPoint(), QTextLine::CursorBetweenCharacters), true);
}

void LogView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        offerSelection();
    }
}

void LogView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || lines_.isEmpty()) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    dragging_ = false; // the word stays selected as the button comes up
    selectWordAt(positionAt(event->position().toPoint(), QTextLine::CursorOnCharacter));
    offerSelection();
}

// The same two entries a read-only text view of Qt offers, in the same
// words (translated where Qt's translations are loaded).
void LogView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copyAction
        = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"));
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    menu.addSeparator();
    QAction* selectAllAction
        = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"));
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    selectAllAction->setEnabled(!lines_.isEmpty());
    const QAction* chosen = menu.exec(event->globalPos());
    if (chosen == copyAction)
        copy();
    else if (chosen == selectAllAction)
        selectAll();
}

void LogView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update(); // the caret shows while the view has the focus
}

void LogView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
