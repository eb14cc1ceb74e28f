#include "app/MainWindow.h"
#include "app/QtOperator.h"
#include "app/SignalShutdown.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    installSignalShutdown();
    QtOperator op;
    TfrmMain frmMain(op); // runs the start-up sequence, with its dialogs on their own
    // A signal during the start-up ended the loops of its dialogs, and with
    // them the request to end the program's loop.
    if (signalShutdownRequested())
        return signalExitCode;
    op.setOwner(&frmMain);
    if (!frmMain.terminationRequested()) {
        frmMain.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frmMain.size(),
            frmMain.screen()->availableGeometry()));
        frmMain.show();
    }
    return application.exec();
}
