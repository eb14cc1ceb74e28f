#include "app/Main.h"
#include "app/QtOperator.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QtOperator op;
    TfrmMain frmMain(op); // runs the start-up sequence, with its dialogs on their own
    op.setOwner(&frmMain);
    if (!frmMain.terminationRequested()) {
        frmMain.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frmMain.size(),
                                                frmMain.screen()->availableGeometry()));
        frmMain.show();
    }
    return application.exec();
}
