#include "tests/app/WizardFixture.h"

#include "log/LogView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontInfo>
#include <QImage>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

struct Control {
    const char* name;
    QRect geometry;
    const char* text; // nullptr: the control has no text of its own
};

// Left, top, width, height in pixels at 96 dpi, in tab order; the labels last.
const Control controls[] = {
    { "memLog", { 0, 141, 624, 214 }, "Программа запущена" },
    { "btnStart", { 229, 95, 156, 40 }, "НАЧАТЬ ОПЕРАЦИЮ" },
    { "edOld", { 24, 24, 497, 21 }, "" },
    { "btnOld", { 488, 22, 33, 25 }, "..." },
    { "edNew", { 24, 69, 497, 21 }, "" },
    { "btnNew", { 488, 67, 33, 25 }, "..." },
    { "chkOld", { 527, 26, 91, 17 }, "Подключено" },
    { "chkNew", { 527, 71, 97, 17 }, "Подключено" },
    { "lblOld", { 24, 8, 103, 13 }, "Текущая БД (2.0.6):" },
    { "lblNew", { 24, 53, 52, 13 }, "Новая БД:" },
};
const int tabStops = 8;

QString textOf(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    return "(no text)";
}

} // namespace

// The window as the start-up leaves it when the password is refused: its
// controls untouched by any connection.
class WindowLayout : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        op.passwords = { std::nullopt };
        start();
    }

    // The log's lines without their time stamps; the other controls' text.
    QString textOf(const QWidget* widget) const
    {
        return widget == logView("memLog") ? logLines().join('\n') : ::textOf(widget);
    }
};

TEST_F(WindowLayout, ControlsStandWhereTheirTableSaysInTabOrder)
{
    QList<QWidget*> expectedOrder;
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        auto* widget = window->findChild<QWidget*>(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget(), window.get());
        QRect expected = c.geometry;
        // In a font wider than Tahoma, labels and marks widen to their text,
        // up to the window's edge.
        const bool tahoma = QFontInfo(widget->font()).family() == "Tahoma";
        if (!tahoma
            && (qobject_cast<QLabel*>(widget) != nullptr
                || qobject_cast<QCheckBox*>(widget) != nullptr))
            expected.setWidth(std::min(
                std::max(expected.width(), widget->sizeHint().width()), 624 - expected.x()));
        EXPECT_EQ(widget->geometry(), expected);
        EXPECT_EQ(textOf(widget), QString::fromUtf8(c.text));
        if (expectedOrder.size() < tabStops)
            expectedOrder << widget;
    }
    // The focus chain, once round from memLog, passes the controls in order.
    LogView* const log = logView("memLog");
    QList<QWidget*> chainOrder { log };
    for (QWidget* w = log->nextInFocusChain(); w != log; w = w->nextInFocusChain()) {
        if (expectedOrder.contains(w))
            chainOrder << w;
    }
    EXPECT_EQ(chainOrder, expectedOrder);
}

TEST_F(WindowLayout, WindowHasAFixedDialogBorder)
{
    EXPECT_EQ(window->objectName(), "frmMain");
    EXPECT_EQ(window->windowTitle(), "Мастер переноса данных ТРОНЕК 2.0.6");
    EXPECT_EQ(window->size(), QSize(624, 355));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::Window);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window->font().family(), "Tahoma");
    EXPECT_EQ(window->font().pointSize(), 8);
    EXPECT_EQ(button("btnStart")->font(), window->font());
}

// In a font with no glyphs for it (a fallback Windows can take where
// Tahoma is missing) an edit's text would not be drawn at all.
TEST_F(WindowLayout, EditsDrawTheirText)
{
    QLineEdit* edit = lineEdit("edOld");
    const auto darkPixels = [edit] {
        const QImage image = edit->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
        return count;
    };
    edit->clear();
    const int blank = darkPixels();
    edit->setText(QStringLiteral("C:\\ТРОНЕК\\DB.FDB"));
    EXPECT_GT(darkPixels() - blank, 40) << QFontInfo(edit->font()).family().toStdString();
}

TEST_F(WindowLayout, ControlsStartInTheirStates)
{
    EXPECT_TRUE(button("btnStart")->isDefault());
    EXPECT_TRUE(button("btnStart")->isEnabled() && button("btnOld")->isEnabled()
        && button("btnNew")->isEnabled());
    EXPECT_FALSE(lineEdit("edOld")->isReadOnly() || lineEdit("edNew")->isReadOnly());
    for (QCheckBox* mark : { checkBox("chkOld"), checkBox("chkNew") }) {
        EXPECT_FALSE(mark->isEnabled());
        EXPECT_FALSE(mark->isChecked());
        mark->click(); // the operator cannot change a mark
        EXPECT_FALSE(mark->isChecked());
    }
    LogView* log = logView("memLog");
    EXPECT_TRUE(log->isReadOnly());
    EXPECT_EQ(log->focusPolicy(), Qt::StrongFocus); // reached by Tab and by a click, to select
    EXPECT_EQ(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(log->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    const qsizetype rows = log->rowCount();
    window->AddLog(QString("слово ").repeated(200), 0);
    EXPECT_GT(log->rowCount() - rows, 1); // wrapped at the window's width
}

TEST_F(WindowLayout, EnterPressesTheDefaultButtonUnlessTheFocusedControlTakesIt)
{
    int startClicks = 0;
    int oldClicks = 0;
    QObject::connect(button("btnStart"), &QPushButton::clicked, [&] { ++startClicks; });
    QObject::connect(button("btnOld"), &QPushButton::clicked, [&] { ++oldClicks; });
    op.files = { std::nullopt };
    const auto enter = [](QWidget* target) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    };

    enter(lineEdit("edOld"));
    EXPECT_EQ(startClicks, 1);
    enter(logView("memLog"));
    EXPECT_EQ(startClicks, 1);
    enter(button("btnOld"));
    EXPECT_EQ(startClicks, 1);
    EXPECT_EQ(oldClicks, 1);
}
