#pragma once

#include <QAccessibleWidget>

#include <vector>

class LogView;
struct LogPosition;

// What a screen reader sees of the log view: a read-only, multi-line text
// whose offsets count the lines' characters and one line break between two
// lines, as the copied text has them. Nothing is done as lines are
// appended; where each line begins is worked out from the view's lines when
// a reader asks, and kept for the lines it has seen.
class LogViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit LogViewAccessible(LogView* view);

    // For QAccessible::installFactory: the interface of a LogView, nullptr
    // for any other object.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
        int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
        int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
        int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    int offsetOf(LogPosition position) const;
    LogPosition positionOf(int offset) const;

private:
    LogView* view() const;
    // Where each line begins, for the lines appended so far.
    void catchUp() const;
    template <class Ask>
    QString nearby(
        int offset, int* startOffset, int* endOffset, Ask ask, bool breaksAround = false) const;

    mutable std::vector<qint64> lineStarts_;
};

// Lets Qt's accessibility ask LogViewAccessible for every LogView; once per
// process, any number of calls.
void installLogViewAccessible();
