// An operator for the real wizard program in tests that start it as a
// process: a Qt plug-in the program loads when told to through the
// environment (QT_PLUGIN_PATH, QT_QPA_GENERIC_PLUGINS=wizardrobot). It
// answers every message box with OK, types the password from
// FB_TEST_PASSWORD (which the starting test fills, as the in-process tests
// fill theirs) and, with WIZARD_ROBOT_START=1, presses the start button once
// the window is ready. It tells what it sees on its standard output, one
// line each: "box <text>", "password", "ready old=<0|1> new=<0|1>",
// "starting".

#include <QApplication>
#include <QCheckBox>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fputs((line.simplified() + '\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QWidget* mainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->findChild<QPushButton*>(QStringLiteral("btnStart")) != nullptr)
            return widget;
    }
    return nullptr;
}

bool isChecked(QWidget* window, const char* name)
{
    const auto* mark = window->findChild<QCheckBox*>(QString::fromLatin1(name));
    return mark != nullptr && mark->isChecked();
}

class WizardRobot : public QObject {
public:
    WizardRobot()
    {
        connect(&timer_, &QTimer::timeout, this, &WizardRobot::look);
        timer_.start(50);
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    // Told as it shows, before any loop could close it again.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched))
                say(QStringLiteral("box ") + box->text());
        }
        return false;
    }

private:
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->accept();
            return;
        }
        if (modal != nullptr) {
            answerPassword(modal);
            return;
        }
        QWidget* window = mainWindow();
        if (window == nullptr || !window->isVisible() || started_)
            return;
        auto* start = window->findChild<QPushButton*>(QStringLiteral("btnStart"));
        if (!ready_) {
            ready_ = true;
            say(QStringLiteral("ready old=%1 new=%2")
                    .arg(int(isChecked(window, "chkOld")))
                    .arg(int(isChecked(window, "chkNew"))));
        }
        if (qEnvironmentVariable("WIZARD_ROBOT_START") == QLatin1String("1")
            && start->isEnabled()) {
            started_ = true;
            say(QStringLiteral("starting"));
            start->click(); // the whole run happens inside this call
        }
    }

    void answerPassword(QWidget* dialog)
    {
        for (QLineEdit* entry : dialog->findChildren<QLineEdit*>()) {
            if (entry->echoMode() == QLineEdit::Password) {
                entry->setText(qEnvironmentVariable("FB_TEST_PASSWORD"));
                say(QStringLiteral("password"));
                if (auto* asDialog = qobject_cast<QDialog*>(dialog))
                    asDialog->accept();
                return;
            }
        }
    }

    QTimer timer_;
    bool ready_ = false;
    bool started_ = false;
};

} // namespace

class WizardRobotPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "robot.json")
public:
    QObject* create(const QString&, const QString&) override { return new WizardRobot; }
};

#include "WizardRobot.moc"
