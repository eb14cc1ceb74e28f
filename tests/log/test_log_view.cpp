/*
 * Tests a log view from its storage up: the map from screen rows to lines, the store of line
 * texts, then the widget itself through the events and queries that a user or a screen reader
 * would cause. The widget tests append lines to the fixture's view, send it key or mouse events
 * and compare text, caret, selection, clipboard or scroll bar with values worked out from the same
 * strings. Tests that depend on geometry show the view and process events first, so that its size
 * is settled before rows are measured.
 */
#include "log/LineStore.h"
#include "log/LogView.h"
#include "log/RowMap.h"
#include "tests/support/QtPrinting.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Rows 0..n-1 of the view, line by line, as they follow from each line's
// row count.
TEST(RowMapTest, FindsTheLineOfEveryRowAndTheFirstRowOfEveryLine)
{
    const std::vector<qsizetype> rowsPerLine { 1, 3, 1, 1, 2, 2, 1, 4 };
    RowMap map;
    std::vector<RowMap::Place> expected;
    for (qsizetype line = 0; line < qsizetype(rowsPerLine.size()); ++line) {
        map.append(rowsPerLine[line]);
        for (qsizetype row = 0; row < rowsPerLine[line]; ++row)
            expected.push_back({ line, row });
    }
    ASSERT_EQ(map.rowCount(), qsizetype(expected.size()));
    for (qsizetype row = 0; row < qsizetype(expected.size()); ++row) {
        SCOPED_TRACE(row);
        const RowMap::Place place = map.at(row);
        EXPECT_EQ(place.line, expected[row].line);
        EXPECT_EQ(place.row, expected[row].row);
        EXPECT_EQ(map.firstRow(place.line) + place.row, row);
        EXPECT_EQ(map.rows(place.line), rowsPerLine[place.line]);
    }
    EXPECT_EQ(map.at(1000).line, 7);
    EXPECT_EQ(map.at(1000).row, 3);
}

// Lines that fill blocks, cross into new ones and exceed a block's size
// come back unchanged.
TEST(LineStoreTest, GivesBackEveryLineAsAppended)
{
    // The Cyrillic and emoji lines do not fit one byte per character, the empty line has nothing
    // to store, and the last one ends in a break of its own, which must not be taken for the end
    // of the line.
    const QStringList lines { QString(20000, 'a'), QString(20000, u'б'), QString(),
        QString(100000, 'c'), "d", QString(40000, 'e'), "😀\r\n" };
    LineStore store;
    for (const QString& line : lines)
        store.append(line);
    ASSERT_EQ(store.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(store.line(i), lines[i]) << i;
    EXPECT_EQ(store.join(0, lines.size() - 1), lines.join('\n'));
    EXPECT_EQ(store.join(2, 4), "\n" + lines[3] + "\nd");
}

class LogViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(400, 200);
        // The clipboard belongs to the application and outlives the fixture. Without this, a copy
        // that did nothing could pass on text left by an earlier test.
        QGuiApplication::clipboard()->clear();
    }

    void fill(const QStringList& text)
    {
        for (const QString& line : text)
            view.appendLine(line);
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&view, &press);
    }

    void mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Qt reports the buttons that are down after the event: on a release the left one is
        // already up, while on a press, a move or a double click it is held, so a move sent here
        // looks like a drag.
        const Qt::MouseButtons held
            = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(
            type, at, view.viewport()->mapToGlobal(at), Qt::LeftButton, held, modifiers);
        QCoreApplication::sendEvent(view.viewport(), &event);
    }

    // The middle of row `row` on screen, at `x` from the viewport's left.
    QPoint rowPoint(int row, int x) const
    {
        // The 4 pixels are the margin above the first row. With a font 16 pixels high, row 1 gives
        // 4 + 16 + 8 = 28. Rows match line numbers only while the view is unscrolled and no line
        // above wraps.
        return { x, 4 + row * view.fontMetrics().height() + view.fontMetrics().height() / 2 };
    }

    QString clipboard() const { return QGuiApplication::clipboard()->text(); }

    // The lengths are 37, 30, 0 and 15 characters. With one break between lines the whole text has
    // 85, and the lines start at offsets 0, 38, 69 and 70. Tests below rely on these places, so a
    // change of wording here moves them.
    const QStringList lines { "[09:05:03]  Подготовка таблицы TUNITS",
        "[09:05:03]  -Перенос записи: 1", "", "[09:05:04]  -ОК" };
    LogView view;
};

TEST_F(LogViewTest, GivesBackTheTextExactlyAsAppended)
{
    // "c\nd" stays one line of the view, though its break shows in the joined text, so the line
    // count comes from the lists.
    const QStringList odd { "", "a\rb", "c\nd", "tab\there", "😀 surrogates", QString(5000, u'ж') };
    fill(lines + odd);
    EXPECT_EQ(view.lineCount(), lines.size() + odd.size());
    EXPECT_EQ(view.toPlainText(), (lines + odd).join('\n'));
    EXPECT_EQ(view.line(1), lines[1]);
    EXPECT_EQ(view.caret(), view.end());
    EXPECT_FALSE(view.hasSelection());
}

TEST_F(LogViewTest, SelectAllThenCopyGivesTheWholeLogWithLineBreaks)
{
    fill(lines);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), lines.join('\n'));
}

TEST_F(LogViewTest, ShiftWithArrowsSelectsFromTheCaret)
{
    fill(lines);
    key(Qt::Key_Home, Qt::ControlModifier);
    key(Qt::Key_Down);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), lines[1] + "\n\n");

    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), lines[1] + "\n\n[");

    key(Qt::Key_End, Qt::ShiftModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), lines[1] + "\n\n" + lines[3]);

    key(Qt::Key_Left); // a plain move drops the selection
    EXPECT_FALSE(view.hasSelection());
}

TEST_F(LogViewTest, ClickShiftClickAndDragSelectWithTheMouse)
{
    fill(lines);
    view.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(view.verticalScrollBar()->value(), 0);

    mouse(QEvent::MouseButtonPress, rowPoint(1, 0));
    mouse(QEvent::MouseButtonRelease, rowPoint(1, 0));
    mouse(QEvent::MouseButtonPress, rowPoint(3, 390), Qt::ShiftModifier);
    mouse(QEvent::MouseButtonRelease, rowPoint(3, 390), Qt::ShiftModifier);
    view.copy();
    EXPECT_EQ(clipboard(), lines[1] + "\n\n" + lines[3]);

    mouse(QEvent::MouseButtonPress, rowPoint(0, 0));
    mouse(QEvent::MouseMove, rowPoint(1, 390));
    mouse(QEvent::MouseButtonRelease, rowPoint(1, 390));
    view.copy();
    EXPECT_EQ(clipboard(), lines[0] + "\n" + lines[1]);

    mouse(QEvent::MouseButtonPress, rowPoint(2, 0)); // a click drops it
    EXPECT_FALSE(view.hasSelection());
}

// A line wider than the view takes more rows, and the scroll range grows by
// them; a line that fits takes one.
TEST_F(LogViewTest, WrapsALongLineAtTheViewsWidth)
{
    view.show();
    QCoreApplication::processEvents();
    fill(QStringList(30, "short"));
    const int before = view.verticalScrollBar()->maximum();
    // The view must already overflow. Otherwise the rows added next would first fill free space,
    // and the maximum would not grow by one for each row.
    ASSERT_GT(before, 0);
    view.appendLine(QString("слово ").repeated(100));
    EXPECT_GE(view.rowCount(), 30 + 3);
    EXPECT_EQ(view.verticalScrollBar()->maximum(), before + view.rowCount() - 30);

    // Near the width, one row exactly when the text fits.
    const qreal width = view.viewport()->width() - 8;
    QFontMetricsF metrics(view.font());
    // The width left for text is the viewport's less 4 pixels on either side. The text grows in
    // small steps until it is about a fifth wider than that, so it passes the limit but does not
    // need a third row. It has no spaces, so it has to be broken inside the word.
    for (QString text = "x"; metrics.horizontalAdvance(text) < width * 1.2; text += "Шx") {
        const qsizetype rowsBefore = view.rowCount();
        view.appendLine(text);
        EXPECT_EQ(view.rowCount() - rowsBefore, metrics.horizontalAdvance(text) <= width ? 1 : 2)
            << text.size();
    }
}

TEST_F(LogViewTest, FollowsTheEndAndRewrapsWhenTheWidthChanges)
{
    view.show();
    QCoreApplication::processEvents();
    for (int i = 0; i < 100; ++i)
        view.appendLine(QString("строка %1 ").arg(i).repeated(4));
    QScrollBar* bar = view.verticalScrollBar();
    view.showEnd();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    const qsizetype wideRows = view.rowCount();
    view.resize(150, 200);
    QCoreApplication::processEvents();
    EXPECT_GT(view.rowCount(), wideRows);
    // There is no showEnd after the resize: a view that stood at the end must stay there by itself
    // while the added rows raise the maximum.
    EXPECT_EQ(bar->value(), bar->maximum());
}

// The view keeps the row height it wrapped with; a new font must give the
// scroll range and the painted rows its own height.
TEST_F(LogViewTest, ANewFontChangesTheRowsShown)
{
    view.show();
    QCoreApplication::processEvents();
    for (int i = 0; i < 100; ++i)
        view.appendLine(QString::number(i));
    view.showEnd();
    QScrollBar* bar = view.verticalScrollBar();
    const int smallFontMaximum = bar->maximum();

    QFont large = view.font();
    large.setPixelSize(view.fontMetrics().height() * 3);
    view.setFont(large);
    QCoreApplication::processEvents();
    // Only whole rows count as shown, within the height left by the margins. With a viewport of
    // 196 pixels and rows of 45, 188 / 45 gives 4, so 100 rows make a maximum of 96. A row taller
    // than the view gives 0 here, and the lower limit of 1 below still counts it as one shown.
    const int shown = (view.viewport()->height() - 8) / QFontMetrics(large).height();
    EXPECT_GT(bar->maximum(), smallFontMaximum);
    EXPECT_EQ(bar->maximum(), 100 - std::max(shown, 1));
    EXPECT_EQ(bar->value(), bar->maximum());

    // The same rows again for lines appended after the change.
    view.appendLine(QStringLiteral("ещё"));
    view.showEnd();
    EXPECT_EQ(bar->maximum(), 101 - std::max(shown, 1));
}

// Counts the events of one type that reach an object.
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type)
        : type_(type)
    {
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == type_ ? 1 : 0;
        return false;
    }

private:
    QEvent::Type type_;
};

// A run appends with no event loop running: nothing may be queued per line
// for a loop that comes only when the run ends.
TEST_F(LogViewTest, AppendingQueuesNothingPerLine)
{
    view.show();
    QCoreApplication::processEvents();
    for (int i = 0; i < 2000; ++i) {
        view.appendLine(QString::number(i));
        view.showEnd();
    }
    // The filter can go in after the loop, because posted events wait until processEvents runs and
    // it then sees those addressed to the view. One call per line would give 2000; the limit of 5
    // leaves room for a few per run.
    EventCounter queuedCalls(QEvent::MetaCall);
    view.installEventFilter(&queuedCalls);
    QCoreApplication::processEvents();
    EXPECT_LT(queuedCalls.count, 5);
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
}

TEST_F(LogViewTest, TypingChangesNothing)
{
    fill(lines);
    const QString before = view.toPlainText();
    for (Qt::Key k :
        { Qt::Key_A, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Space })
        key(k);
    QGuiApplication::clipboard()->setText("pasted");
    key(Qt::Key_V, Qt::ControlModifier);
    // Everything is selected first, so that the cut has something it could take away.
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(view.toPlainText(), before);
    EXPECT_TRUE(view.isReadOnly());
}

// What is painted shows the selection in the palette's highlight colour.
TEST_F(LogViewTest, PaintsTheSelectionHighlighted)
{
    fill(lines);
    view.show();
    QCoreApplication::processEvents();
    const QColor highlight = view.palette().color(QPalette::Highlight);
    // Each call renders the viewport anew, so a changed selection shows without an event loop.
    // Only exact matches of the colour count, and smoothed letter edges may differ from it, so the
    // check below asks for a lower bound and not an exact number.
    const auto highlighted = [&] {
        const QImage shot = view.viewport()->grab().toImage();
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                count += shot.pixelColor(x, y) == highlight ? 1 : 0;
        return count;
    };
    EXPECT_EQ(highlighted(), 0);
    view.selectAll();
    EXPECT_GT(highlighted(), 100);
}

// The view as a screen reader asks for it, through Qt's accessibility.
QAccessibleTextInterface* accessibleText(LogView& view)
{
    // Qt keeps and owns the interface, so callers must not delete it. The result may be null,
    // which the tests assert against before using it.
    QAccessibleInterface* self = QAccessible::queryAccessibleInterface(&view);
    return self != nullptr ? self->textInterface() : nullptr;
}

// Offsets count each line's characters and one break between two lines, as
// the copied text has them; lines appended after a reader asked count too.
TEST_F(LogViewTest, ReadsAsOneTextThroughAccessibility)
{
    fill(lines);
    view.show();
    QCoreApplication::processEvents();
    QAccessibleTextInterface* text = accessibleText(view);
    ASSERT_NE(text, nullptr);
    const QString all = lines.join('\n');
    ASSERT_EQ(text->characterCount(), all.size());

    const int line1 = int(lines[0].size()) + 1;
    const int emptyLine = line1 + int(lines[1].size()) + 1;
    // The ranges take the whole text, cross one break, cross two around the empty line (68 to 72),
    // pick out a single break (69 to 70), reach the last character, and ask for nothing (7 to 7),
    // which must give an empty string.
    const struct {
        int start;
        int end;
    } ranges[] = { { 0, int(all.size()) }, { 0, 1 }, { line1 - 3, line1 + 5 },
        { emptyLine - 1, emptyLine + 3 }, { emptyLine, emptyLine + 1 },
        { int(all.size()) - 2, int(all.size()) }, { 7, 7 } };
    for (const auto& range : ranges)
        EXPECT_EQ(text->text(range.start, range.end), all.mid(range.start, range.end - range.start))
            << range.start << ".." << range.end;

    int start = -1;
    int end = -1;
    EXPECT_EQ(text->textAtOffset(line1 + 15, QAccessible::WordBoundary, &start, &end), "Перенос");
    EXPECT_EQ(start, line1 + 13);
    EXPECT_EQ(end, line1 + 20);
    EXPECT_TRUE(text->textAtOffset(line1 + 2, QAccessible::LineBoundary, &start, &end)
                    .startsWith(lines[1]));
    EXPECT_EQ(start, line1);

    view.appendLine(QStringLiteral("[09:05:05]  ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!"));
    const QString grown = all + "\n" + view.line(4);
    ASSERT_EQ(text->characterCount(), grown.size());
    EXPECT_EQ(text->text(int(all.size()) - 3, int(grown.size())), grown.mid(all.size() - 3));

    // A reader may move the caret and select, and the view follows.
    text->setSelection(0, line1 - 2, line1 + 4);
    EXPECT_EQ(view.selectedText(), all.mid(line1 - 2, 6));
    text->setCursorPosition(emptyLine + 1);
    EXPECT_EQ(view.caret(), (LogPosition { 3, 0 }));
    EXPECT_EQ(text->selectionCount(), 0);
}

// At either end of the log a reader's question for the word or the sentence
// there is answered; the caret stands at the end after every run.
TEST_F(LogViewTest, TheWordAndSentenceAtEitherEndOfTheLogAreFound)
{
    fill(lines);
    QAccessibleTextInterface* text = accessibleText(view);
    ASSERT_NE(text, nullptr);
    const int count = text->characterCount();
    int start = -1;
    int end = -1;
    EXPECT_EQ(text->textAtOffset(0, QAccessible::WordBoundary, &start, &end), "[");
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 1);
    // The offset is 85, one past the last character. No word is there, so the answer is empty with
    // both ends at the offset, while the sentence at the same place is the whole last line, 70 to
    // 85.
    EXPECT_EQ(text->textAtOffset(count, QAccessible::WordBoundary, &start, &end), "");
    EXPECT_EQ(start, count);
    EXPECT_EQ(end, count);
    EXPECT_EQ(text->textAtOffset(count, QAccessible::SentenceBoundary, &start, &end), lines[3]);
    EXPECT_EQ(start, count - lines[3].size());
    EXPECT_EQ(end, count);
    EXPECT_EQ(text->textAtOffset(1, QAccessible::WordBoundary, &start, &end), "09");
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
}

// A double click selects the word under the pointer, also when it lands on
// the right half of the word's last letter or past the line's end.
TEST_F(LogViewTest, DoubleClickSelectsTheWordUnderThePointer)
{
    fill(lines);
    view.show();
    QCoreApplication::processEvents();
    const QFontMetricsF metrics(view.font());
    const auto x = [&](const QString& before, qreal within) {
        return 4 + int(metrics.horizontalAdvance(before) + within);
    };
    // The second click lies at 0.8 of the last letter's width, where the nearest caret place is
    // offset 22, already after the word, yet the word from 12 to 22 is expected. The third is
    // right of the text and takes the word that ends the line, 31 to 37.
    const struct {
        int x;
        const char* word;
        int start;
    } cases[] = {
        { x("[09:05:03]  Подготовка ", metrics.horizontalAdvance("таблицы") / 2), "таблицы", 23 },
        { x("[09:05:03]  Подготовк", metrics.horizontalAdvance(u'а') * 0.8), "Подготовка", 12 },
        { 390, "TUNITS", 31 },
    };
    QAccessibleTextInterface* text = accessibleText(view);
    ASSERT_NE(text, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        mouse(QEvent::MouseButtonPress, rowPoint(0, c.x));
        mouse(QEvent::MouseButtonRelease, rowPoint(0, c.x));
        mouse(QEvent::MouseButtonDblClick, rowPoint(0, c.x));
        mouse(QEvent::MouseButtonRelease, rowPoint(0, c.x));
        EXPECT_EQ(view.selectedText(), QString::fromUtf8(c.word));
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        EXPECT_EQ(start, c.start);
        // The length is taken after decoding, since "таблицы" is 7 characters but 14 bytes in
        // UTF-8.
        EXPECT_EQ(end, c.start + QString::fromUtf8(c.word).size());
    }
}

// Ctrl with the arrows moves by words and Ctrl+Shift selects by them, to
// the same places as in Qt's own text view, across line ends too.
TEST_F(LogViewTest, CtrlArrowsMoveByWordsAsQtsTextViewDoes)
{
    const QStringList words { "alpha beta  gamma", "", "delta, epsilon.",
        "[09:05:03]  -Перенос записи: 12" };
    fill(words);
    view.show();
    QCoreApplication::processEvents();
    QAccessibleTextInterface* text = accessibleText(view);
    ASSERT_NE(text, nullptr);
    // Qt's own widget supplies the expected places, so none are written down here. Both texts
    // count one position per line break, which makes the cursor positions comparable.
    QPlainTextEdit reference;
    reference.setPlainText(words.join('\n'));
    key(Qt::Key_Home, Qt::ControlModifier);
    reference.moveCursor(QTextCursor::Start);

    const Qt::KeyboardModifiers word = Qt::ControlModifier;
    const Qt::KeyboardModifiers select = Qt::ControlModifier | Qt::ShiftModifier;
    // After the steps to the right, shifted steps to the left build a selection, a plain step
    // drops it, and a shifted step to the right starts a new one. Both widgets carry caret and
    // anchor from press to press, so the order matters.
    const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> presses { { Qt::Key_Right, word },
        { Qt::Key_Right, word }, { Qt::Key_Right, word }, { Qt::Key_Right, word },
        { Qt::Key_Right, word }, { Qt::Key_Right, word }, { Qt::Key_Right, word },
        { Qt::Key_Right, word }, { Qt::Key_Right, word }, { Qt::Key_Right, word },
        { Qt::Key_Left, select }, { Qt::Key_Left, select }, { Qt::Key_Left, select },
        { Qt::Key_Left, select }, { Qt::Key_Left, word }, { Qt::Key_Right, select },
        { Qt::Key_Left, word }, { Qt::Key_Left, word }, { Qt::Key_Left, word } };
    for (std::size_t i = 0; i < presses.size(); ++i) {
        SCOPED_TRACE(i);
        key(presses[i].first, presses[i].second);
        QKeyEvent press(QEvent::KeyPress, presses[i].first, presses[i].second);
        QCoreApplication::sendEvent(&reference, &press);
        const QTextCursor expected = reference.textCursor();
        EXPECT_EQ(text->cursorPosition(), expected.position());
        // QTextCursor marks a break in its selected text with U+2029 where the log view gives a
        // line feed, hence the replacement.
        EXPECT_EQ(
            view.selectedText(), expected.selectedText().replace(QChar::ParagraphSeparator, u'\n'));
    }
}

} // namespace
