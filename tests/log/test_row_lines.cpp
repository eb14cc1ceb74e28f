// A row's line kept as its head and its own part must read, wrap, copy and
// reach a screen reader exactly as the same line written as a whole text.

#include "log/LineStore.h"
#include "log/LogView.h"
#include "log/ProgressLog.h"
#include "tests/support/QtPrinting.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Stored lines of every kind one after the other: one byte per character
// and two, tails of odd lengths (so that two-byte text starts at odd
// places), tails across the 64 KiB blocks and past a block's size, tails
// kept on their own, heads taken up again after others.
TEST(LineStoreHeads, GivesBackEveryLineAsHeadAndTailMakeIt)
{
    const QString longLatin1(600 * 1024, QLatin1Char('z'));
    const QString longCyrillic(300 * 1024, u'ж');
    const struct {
        QString head;
        QString tail;
    } lines[] = {
        { "[09:05:03]  -Перенос записи: ", "1" },
        { "[09:05:03]  -Перенос записи: ", "ÿé" },
        { "[09:05:03]  -Перенос записи: ", "ёлка" },
        { "", "[09:05:03]  Подготовка таблицы TPACK" },
        { "[09:05:03]  -Перенос записи: ", QString(70000, 'a') },
        { "[09:05:03]  -Перенос записи: ", "😀\r\n" },
        { "[09:05:04]  -Перенос товара: ", QString(40001, u'б') },
        { "[09:05:03]  -Перенос записи: ", "" },
        { "[09:05:04]  -Перенос товара: ", longLatin1 },
        { "[09:05:04]  -Перенос товара: ", "x" },
        { "", longCyrillic },
        { "[09:05:04]  -Перенос товара: ", QString(1, QChar(0)) },
        { "", "" },
        { "[09:05:04]  -Перенос товара: ", QString(20000, u'я') + "end" },
    };
    LineStore store;
    QStringList expected;
    for (const auto& line : lines) {
        store.append(line.head, line.tail);
        expected.append(line.head + line.tail);
    }
    ASSERT_EQ(store.size(), expected.size());
    QString reused;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store.line(i), expected[i]);
        EXPECT_EQ(store.length(i), expected[i].size());
        store.readLine(i, reused);
        EXPECT_EQ(reused, expected[i]);
    }
    EXPECT_EQ(store.join(0, expected.size() - 1), expected.join('\n'));
    EXPECT_EQ(store.join(3, 6), expected.mid(3, 4).join('\n'));
}

// Two logs fed the same lines: one takes the rows' lines in parts, as a
// run writes them, the other the same lines whole.
class RowLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (LogView* view : { &parts, &whole }) {
            view->resize(400, 200);
            view->show();
        }
        QCoreApplication::processEvents();
        partsLog = std::make_unique<ProgressLog>(
            &parts, [this] { return now; }, [this] { return region; });
        wholeLog = std::make_unique<ProgressLog>(
            &whole, [this] { return now; }, [this] { return region; });
    }

    void row(const QString& prefix, const QString& part, std::uint8_t level = 1)
    {
        partsLog->AddRowLog(prefix, part, level, now);
        wholeLog->AddLog(prefix + part, level, now);
    }

    void line(const QString& text, std::uint8_t level)
    {
        partsLog->AddLog(text, level, now);
        wholeLog->AddLog(text, level, now);
    }

    void localeChange()
    {
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(qApp, &change);
    }

    // The same text, line by line, and the same rows at the view's width.
    void expectTheSame()
    {
        ASSERT_EQ(parts.lineCount(), whole.lineCount());
        for (qsizetype i = 0; i < whole.lineCount(); ++i)
            EXPECT_EQ(parts.line(i), whole.line(i)) << i;
        EXPECT_EQ(parts.toPlainText(), whole.toPlainText());
        EXPECT_EQ(parts.end(), whole.end());
        EXPECT_EQ(parts.rowCount(), whole.rowCount());
    }

    QTime now { 9, 5, 3 };
    QLocale region { "ru_RU" };
    LogView parts;
    LogView whole;
    std::unique_ptr<ProgressLog> partsLog;
    std::unique_ptr<ProgressLog> wholeLog;
};

const QString kRecord = QStringLiteral("Перенос записи: ");
const QString kGoods = QStringLiteral("Перенос товара ");

TEST_F(RowLinesTest, ReadAsTheWholeTextWithOddAndLongParts)
{
    line("Подготовка таблицы TDOCUMCONTENT", 0);
    const QStringList odd { "1", "", " ", "-7", "ÿé", "Ёлка", "😀", "a\rb", "c\nd", "tab\there",
        QString(1, QChar(0)), "x\u0301", QString(5000, u'ж'), QString("слово ").repeated(60) };
    for (const QString& key : odd)
        row(kRecord, key);
    row("", "без приставки");
    for (int level : { 0, 2, 3, 4 })
        row(kGoods, "12", std::uint8_t(level));
    line("ОК", 1);
    expectTheSame();
}

// The time is part of a row's head: the head changes with the second, with
// the step, and with the regional settings even at the same second.
TEST_F(RowLinesTest, TakeTheirTimeAndFormatAsTheWholeTextDoes)
{
    region = QLocale("en_US");
    localeChange();
    for (const QTime time : { QTime(0, 0, 0), QTime(0, 0, 0), QTime(11, 59, 59), QTime(12, 0, 0),
             QTime(23, 59, 59), QTime(0, 0, 1) }) {
        now = time;
        row(kRecord, "1");
        row(kGoods, "2");
        row(kRecord, "3");
    }
    // The same second and step as the last row, in a new format.
    region = QLocale("fi_FI");
    localeChange();
    row(kRecord, "4");
    region = QLocale("ru_RU");
    localeChange();
    row(kRecord, "5");
    expectTheSame();
    EXPECT_EQ(parts.line(0), "[12:00:00 AM]  -Перенос записи: 1");
    EXPECT_EQ(parts.line(parts.lineCount() - 3), "[12:00:01 AM]  -Перенос записи: 3");
    EXPECT_EQ(parts.line(parts.lineCount() - 2), "[0.00.01]  -Перенос записи: 4");
    EXPECT_EQ(parts.line(parts.lineCount() - 1), "[00:00:01]  -Перенос записи: 5");
}

// Near the view's width a row's line takes one row exactly when the whole
// text would; after a change of the width, too.
TEST_F(RowLinesTest, WrapAsTheWholeText)
{
    QString key = "x";
    for (int i = 0; i < 60; ++i, key += "Шx ") {
        const qsizetype partsBefore = parts.rowCount();
        const qsizetype wholeBefore = whole.rowCount();
        row(kRecord, key);
        EXPECT_EQ(parts.rowCount() - partsBefore, whole.rowCount() - wholeBefore) << key.size();
    }
    EXPECT_GT(whole.rowCount(), whole.lineCount());
    expectTheSame();
    for (LogView* view : { &parts, &whole })
        view->resize(170, 200);
    QCoreApplication::processEvents();
    expectTheSame();
}

TEST_F(RowLinesTest, CopyAndScreenReaderGiveTheWholeText)
{
    line("Подготовка таблицы TDOCUMCONTENT", 0);
    row(kRecord, "1");
    row(kRecord, "ёлка");
    line("", 0);
    row(kGoods, "😀");
    line("ОК", 1);
    expectTheSame();

    // Every selection between a few places of each line, across row lines
    // and other lines alike.
    std::vector<LogPosition> places;
    for (qsizetype i = 0; i < whole.lineCount(); ++i) {
        const qsizetype length = whole.line(i).size();
        for (qsizetype column : { qsizetype(0), qsizetype(1), length / 2, length - 1, length })
            places.push_back({ i, std::clamp<qsizetype>(column, 0, length) });
    }
    for (const LogPosition& from : places) {
        for (const LogPosition& to : places) {
            parts.setCaret(from);
            parts.setCaret(to, true);
            whole.setCaret(from);
            whole.setCaret(to, true);
            ASSERT_EQ(parts.selectedText(), whole.selectedText())
                << from.line << ":" << from.column << ".." << to.line << ":" << to.column;
        }
    }

    parts.setCaret({ 1, 20 });
    parts.setCaret({ 5, 1 }, true);
    whole.setCaret({ 1, 20 });
    whole.setCaret({ 5, 1 }, true);
    QGuiApplication::clipboard()->clear();
    parts.copy();
    const QString copied = QGuiApplication::clipboard()->text();
    whole.copy();
    EXPECT_EQ(copied, QGuiApplication::clipboard()->text());
    EXPECT_EQ(copied, whole.selectedText());

    QAccessibleInterface* partsSelf = QAccessible::queryAccessibleInterface(&parts);
    QAccessibleInterface* wholeSelf = QAccessible::queryAccessibleInterface(&whole);
    ASSERT_NE(partsSelf, nullptr);
    ASSERT_NE(wholeSelf, nullptr);
    QAccessibleTextInterface* partsText = partsSelf->textInterface();
    QAccessibleTextInterface* wholeText = wholeSelf->textInterface();
    ASSERT_EQ(partsText->characterCount(), wholeText->characterCount());
    const int count = wholeText->characterCount();
    for (int start = 0; start <= count; start += 3) {
        SCOPED_TRACE(start);
        EXPECT_EQ(partsText->text(start, std::min(start + 17, count)),
            wholeText->text(start, std::min(start + 17, count)));
        int partsStart = -1;
        int partsEnd = -1;
        int wholeStart = -1;
        int wholeEnd = -1;
        EXPECT_EQ(partsText->textAtOffset(start, QAccessible::WordBoundary, &partsStart, &partsEnd),
            wholeText->textAtOffset(start, QAccessible::WordBoundary, &wholeStart, &wholeEnd));
        EXPECT_EQ(partsStart, wholeStart);
        EXPECT_EQ(partsEnd, wholeEnd);
    }
}

// Moving the caret by characters and words, and to a line's end, passes
// over a row's line as over the whole text.
TEST_F(RowLinesTest, CaretMovesAsInTheWholeText)
{
    row(kRecord, "12 ab😀c");
    line("ОК", 1);
    row(kGoods, "ёлка");
    for (LogView* view : { &parts, &whole })
        view->setCaret({ 0, 0 });
    const auto press = [](LogView& view, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&view, &event);
    };
    const std::pair<Qt::Key, Qt::KeyboardModifiers> presses[]
        = { { Qt::Key_End, Qt::NoModifier }, { Qt::Key_Left, Qt::NoModifier },
              { Qt::Key_Left, Qt::NoModifier }, { Qt::Key_Left, Qt::ControlModifier },
              { Qt::Key_Right, Qt::ShiftModifier }, { Qt::Key_Right, Qt::ControlModifier },
              { Qt::Key_Right, Qt::ControlModifier }, { Qt::Key_Down, Qt::NoModifier },
              { Qt::Key_End, Qt::ShiftModifier }, { Qt::Key_Home, Qt::NoModifier } };
    for (const auto& [key, modifiers] : presses) {
        press(parts, key, modifiers);
        press(whole, key, modifiers);
        EXPECT_EQ(parts.caret(), whole.caret()) << key;
        EXPECT_EQ(parts.selectedText(), whole.selectedText()) << key;
    }
}

} // namespace
