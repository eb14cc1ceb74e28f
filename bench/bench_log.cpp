// Lines per second that the progress log takes, as a transfer of a large
// table writes them: one line per row, with the view shown.
// Run with QT_QPA_PLATFORM=offscreen.

#include "log/ProgressLog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    constexpr int kLines = 300000;

    QPlainTextEdit view;
    view.setReadOnly(true);
    view.resize(800, 300);
    view.show();
    QCoreApplication::processEvents();

    ProgressLog log(&view);
    QElapsedTimer timer;
    timer.start();
    log.AddLog("Подготовка таблицы TDOCUMCONTENT", 0);
    for (int i = 1; i < kLines; ++i)
        log.AddLog("Перенос записи: " + QString::number(i), 1);
    const qint64 ms = timer.elapsed();

    std::printf("%d lines in %lld ms: %.0f lines/s (%d blocks in the view)\n", kLines,
                static_cast<long long>(ms), ms > 0 ? kLines * 1000.0 / double(ms) : 0.0,
                view.document()->blockCount());
    return 0;
}
