#include "app/MainWindow.h"

#include "log/LogView.h"

#include <QCheckBox>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <algorithm>

namespace {

// Tahoma 8, the font the window is laid out in. Where Tahoma is missing,
// Linux's font configuration gives the closest sans font; Windows does not
// substitute it everywhere, and Qt's own fallback there can be a font in
// which the edits' text is never drawn: the system's dialog font is taken
// instead, else a common sans font that is installed.
QFont windowFont()
{
    QFont font(QStringLiteral("Tahoma"), 8);
    font.setStyleHint(QFont::SansSerif);
#ifdef _WIN32
    if (!QFontDatabase::hasFamily(font.family())) {
        QStringList candidates { QFontDatabase::systemFont(QFontDatabase::GeneralFont).family() };
        candidates << QStringLiteral("Segoe UI") << QStringLiteral("Arial")
                   << QStringLiteral("Microsoft Sans Serif") << QStringLiteral("Liberation Sans")
                   << QStringLiteral("DejaVu Sans");
        const auto installed = std::find_if(candidates.cbegin(), candidates.cend(),
            [](const QString& family) { return QFontDatabase::hasFamily(family); });
        if (installed != candidates.cend())
            font.setFamily(*installed);
    }
#endif
    return font;
}

template <class Control>
Control* place(Control* control, const char* name, QRect geometry)
{
    control->setObjectName(QLatin1String(name));
    control->setGeometry(geometry);
    return control;
}

// A push button also takes Enter while it holds the focus, as on Windows;
// Enter elsewhere goes to the default button (keyPressEvent).
QPushButton* button(QWidget* parent, const QString& text)
{
    auto* result = new QPushButton(text, parent);
    result->setAutoDefault(true);
    return result;
}

// Labels and marks keep their place and grow to their text, as the
// original's labels size themselves: in Tahoma the text fits the size given,
// in a wider font the control widens, up to the window's edge, rather than
// cutting its text off.
void fitToText(QWidget* control, int rightEdge)
{
    const int wanted = std::max(control->width(), control->sizeHint().width());
    control->resize(std::min(wanted, rightEdge - control->x()), control->height());
}

QCheckBox* mark(QWidget* parent)
{
    auto* result = new QCheckBox(QStringLiteral("Подключено"), parent);
    result->setEnabled(false); // shows the connection; the operator cannot change it
    return result;
}

} // namespace

void TfrmMain::createControls()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Мастер переноса данных ТРОНЕК 2.0.6"));
    // A fixed dialog border: closable, neither resizable nor minimisable.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
        | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(624, 355);
    setFont(windowFont());

    // Read-only, selectable, wrapping at its width: what the log view is.
    memLog = place(new LogView(this), "memLog", { 0, 141, 624, 214 });
    memLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    btnStart
        = place(button(this, QStringLiteral("НАЧАТЬ ОПЕРАЦИЮ")), "btnStart", { 229, 95, 156, 40 });
    btnStart->setDefault(true);

    lblOld = place(
        new QLabel(QStringLiteral("Текущая БД (2.0.6):"), this), "lblOld", { 24, 8, 103, 13 });
    edOld = place(new QLineEdit(this), "edOld", { 24, 24, 497, 21 });
    // Made after its edit, so it lies over the edit's right end.
    btnOld = place(button(this, QStringLiteral("...")), "btnOld", { 488, 22, 33, 25 });

    lblNew = place(new QLabel(QStringLiteral("Новая БД:"), this), "lblNew", { 24, 53, 52, 13 });
    edNew = place(new QLineEdit(this), "edNew", { 24, 69, 497, 21 });
    btnNew = place(button(this, QStringLiteral("...")), "btnNew", { 488, 67, 33, 25 });

    chkOld = place(mark(this), "chkOld", { 527, 26, 91, 17 });
    chkNew = place(mark(this), "chkNew", { 527, 71, 97, 17 });
    for (QWidget* control : std::initializer_list<QWidget*> { lblOld, lblNew, chkOld, chkNew })
        fitToText(control, width());

    arrangeTabOrder();
}

void TfrmMain::arrangeTabOrder()
{
    QWidget* const order[] = { memLog, btnStart, edOld, btnOld, edNew, btnNew, chkOld, chkNew };
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
