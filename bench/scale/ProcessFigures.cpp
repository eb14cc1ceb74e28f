/*
 * Takes processor time from getrusage, or from clock() on Windows, and memory from the kernel's
 * status text for the process. Processor times count from the start of the process, so a caller
 * measures one stretch as the difference of two readings.
 */
#include "bench/scale/ProcessFigures.h"

#include <QFile>

#include <ctime>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

double statusKilobytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // For the key "VmRSS:" the line "VmRSS:   2048 kB" is cut to "2048 kB", whose first word gives
    // 2048.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble();
    return 0;
}

} // namespace

double processorSeconds()
{
#ifdef _WIN32
    return double(std::clock()) / CLOCKS_PER_SEC;
#else
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds
        = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
#endif
}

double userSeconds()
{
#ifdef _WIN32
    return processorSeconds();
#else
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6;
#endif
}

double peakResidentBytes()
{
    return statusKilobytes("VmHWM:") * 1024;
}

double residentBytes()
{
    return statusKilobytes("VmRSS:") * 1024;
}
