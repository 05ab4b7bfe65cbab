#pragma once
// What this process has used so far, for the benchmarks that run in real
// time: CPU seconds (user and system, every thread) and resident memory.
#include <QFile>
#include <QList>
#include <sys/resource.h>

namespace bench {

inline double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Resident memory in kB, or -1 where /proc/self/statm cannot be read.
inline long residentKb()
{
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : -1;
}

} // namespace bench
