// What the progress log costs per line, as a transfer of a large table
// writes it: one line per row, with the view shown at the window's size.
// Prints the microseconds per line and the bytes per line that the
// process grows by (heap in use and resident memory), for the row lines as
// a run writes them (AddRowLog) and for the same lines as whole texts.
// Run with QT_QPA_PLATFORM=offscreen.
//
// On a 2-core machine shared with other builds (Qt 6.4, RelWithDebInfo):
//   text document view (QPlainTextEdit): 79 us processor time per AddLog,
//     710 bytes of heap and 853 bytes resident per line (351 MB in all);
//   LogView: 1.6-2.4 us per AddLog, of which about 0.8 us in the view,
//     82 bytes of heap and 83 bytes resident per line (56 MB in all).
// On a 15-core machine shared with four other builds: row lines through
// AddRowLog 0.60 us and 13.8 bytes of heap per line (the 8-byte entry and
// the row's number, the time, indent and step text kept once); the same
// lines whole through AddLog 0.76 us and 77 bytes.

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

    QFont font(QStringLiteral("Tahoma"), 8);
    font.setStyleHint(QFont::SansSerif);
    const QString prefix = QStringLiteral("Перенос записи: ");

    // A run's row lines (AddRowLog), then the same lines as whole texts
    // (AddLog), each into a view of its own.
    for (const bool rowLines : { true, false }) {
        View view;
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
        for (int i = 1; i < kLines; ++i) {
            if (rowLines)
                log.AddRowLog(prefix, QString::number(i), 1, log.timeOfDay());
            else
                log.AddLog(prefix + QString::number(i), 1);
        }
        const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        const qint64 ns = timer.nsecsElapsed();
        QCoreApplication::processEvents();

        const double lines = kLines - 1;
        const double rssAfter = residentMemory();
        const double heapAfter = heapInUse();

        // On a busy machine the processor time is the steadier figure.
        std::printf("%s: %d lines, %.2f us per line (%.2f us processor time), %.0f lines/s\n",
            rowLines ? "AddRowLog" : "AddLog", lineCount(view), double(ns) / 1000.0 / lines,
            cpuSeconds * 1e6 / lines, lines * 1e9 / double(ns));
        std::printf("  heap in use: %.1f bytes per line; resident: %.1f bytes per line (%.1f MB)\n",
            (heapAfter - heapBefore) / lines, (rssAfter - rssBefore) / lines, rssAfter / 1048576.0);
    }

    // The view alone: the line is ready, as AddLog hands it over.
    View alone;
    alone.setFont(font);
    alone.resize(624, 214);
    alone.show();
    QCoreApplication::processEvents();
    const QString line = QStringLiteral("[12:34:56]  -Перенос записи: 123456");
    const std::clock_t viewStart = std::clock();
    for (int i = 1; i < kLines; ++i) {
        alone.appendLine(line);
        alone.showEnd();
    }
    const double viewSeconds = double(std::clock() - viewStart) / CLOCKS_PER_SEC;
    std::printf("the view alone: %.2f us processor time per line\n",
        viewSeconds * 1e6 / double(kLines - 1));
    return 0;
}
