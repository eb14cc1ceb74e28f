#pragma once

#include "log/LineStore.h"
#include "log/LineWrap.h"
#include "log/RowMap.h"

#include <QAbstractScrollArea>
#include <QTextLine>

#include <compare>
#include <optional>

class QKeyEvent;
class QTextLayout;

// A place in the log's text: before the character `column` of `line`.
struct LogPosition {
    qsizetype line = 0;
    qsizetype column = 0;
    auto operator<=>(const LogPosition&) const = default;
};

// The read-only view of the progress log. It keeps each line as bare text
// (LineStore) and lays out only the lines it paints, so appending a line costs the same
// at any length of the log. Lines wrap at the view's width; the vertical
// scroll bar counts rows. The operator can scroll, select with the mouse
// (click, shift+click, drag, double click on a word) and the keyboard
// (shift with the arrows, Ctrl with the arrows by words, Home, End, page
// keys, Ctrl+A) and copy the selection (Ctrl+C, context menu) as text whose
// lines are joined by line breaks. Screen readers read it as a text through
// LogViewAccessible. Nothing is ever removed.
class LogView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit LogView(QWidget* parent = nullptr);
    ~LogView() override;

    // Adds the line at the end and puts the caret behind it.
    void appendLine(QStringView line);
    // The same for the line head + tail, where many lines share the head:
    // it is kept once for all of them.
    void appendLine(QStringView head, QStringView tail);
    // Scrolls to the last row.
    void showEnd();

    bool isReadOnly() const { return true; }
    qsizetype lineCount() const { return lines_.size(); }
    QString line(qsizetype index) const { return lines_.line(index); }
    // All lines joined by '\n'.
    QString toPlainText() const;

    // Rows the lines take at the current width.
    qsizetype rowCount() const { return rows_.rowCount(); }

    LogPosition caret() const { return caret_; }
    LogPosition anchor() const { return anchor_; }
    LogPosition end() const;
    // Moves the caret; with keepAnchor the selection stretches to it.
    void setCaret(LogPosition position, bool keepAnchor = false);
    bool hasSelection() const { return caret_ != anchor_; }
    QString selectedText() const;
    // The text from one place to another, lines joined by '\n'.
    QString textBetween(LogPosition from, LogPosition to) const;
    void selectAll();
    void copy() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class LogViewAccessible;
    enum class Motion : int;
    struct KeyMotion;
    static const KeyMotion* keyMotion(const QKeyEvent* event);

    int rowHeight() const;
    int fontRowHeight() const;
    int visibleRows() const;
    void rewrap();
    void updateScrollRange();
    void growScrollRange();
    void paintLine(QPainter& painter, qsizetype line, int top, const QRect& clip);
    LogPosition moved(Motion motion) const;
    LogPosition rowsAway(qsizetype rows) const;
    LogPosition positionAt(QPoint point, QTextLine::CursorPosition mode) const;
    qsizetype rowOf(LogPosition position) const;
    void ensureVisible(LogPosition position);
    LogPosition nextCharacter(LogPosition from, int direction) const;
    LogPosition nextWord(LogPosition from, int direction) const;
    void selectWordAt(LogPosition position);
    void offerSelection() const;
    void announceCaret(LogPosition was, LogPosition wasAnchor);

    LineStore lines_;
    RowMap rows_;
    std::optional<LineWrap> wrap_;
    LogPosition caret_;
    LogPosition anchor_;
    bool dragging_ = false;
};
