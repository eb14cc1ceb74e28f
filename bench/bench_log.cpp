// What the progress log costs per line, as a transfer of a large table
// writes it: one line per row, with the view shown at the window's size.
// Prints the microseconds per AddLog and the bytes per line that the
// process grows by (heap in use and resident memory).
// Run with QT_QPA_PLATFORM=offscreen.

#include "log/LogView.h"
#include "log/ProgressLog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <ctime>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using View = LogView;

int lineCount(const View& view)
{
    return int(view.lineCount());
}

// Heap bytes in use; 0 where the C library does not tell.
double heapInUse()
{
#ifdef __GLIBC__
    return double(mallinfo2().uordblks) + double(mallinfo2().hblkhd);
#else
    return 0;
#endif
}

// Resident memory in bytes; 0 where /proc is missing (Windows).
double residentMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    constexpr int kLines = 400000;

    View view;
    QFont font(QStringLiteral("Tahoma"), 8);
    font.setStyleHint(QFont::SansSerif);
    view.setFont(font);
    view.resize(624, 214);
    view.show();
    QCoreApplication::processEvents();

    ProgressLog log(&view);
    log.AddLog("Подготовка таблицы TDOCUMCONTENT", 0);
    QCoreApplication::processEvents();
    const double heapBefore = heapInUse();
    const double rssBefore = residentMemory();

    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    for (int i = 1; i < kLines; ++i)
        log.AddLog("Перенос записи: " + QString::number(i), 1);
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const qint64 ns = timer.nsecsElapsed();
    QCoreApplication::processEvents();

    const double lines = kLines - 1;
    // On a busy machine the processor time is the steadier figure.
    std::printf("%d lines, %.2f us per AddLog (%.2f us processor time), %.0f lines/s\n",
                lineCount(view), double(ns) / 1000.0 / lines, cpuSeconds * 1e6 / lines,
                lines * 1e9 / double(ns));
    std::printf("heap in use: %.1f bytes per line; resident: %.1f bytes per line (%.1f MB)\n",
                (heapInUse() - heapBefore) / lines, (residentMemory() - rssBefore) / lines,
                residentMemory() / 1048576.0);
    return 0;
}
