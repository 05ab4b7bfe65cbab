/*
 * Measures the time from the start of the process to its first window paint. install() needs an
 * existing application object, because it hangs a FirstPaint filter there that sees events before
 * their widgets do. The first paint of a top-level window queues report(), which prints the
 * figures and ends the event loop. mark() needs no filter and only prints a timed line.
 */
#include "StartupReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace ui {

namespace {

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// "VmRSS:   12345 kB" style fields of /proc/self/status.
qint64 statusKb(const QByteArray &status, const char *field)
{
    const qsizetype at = status.indexOf(field);
    if (at < 0)
        return -1;
    const qsizetype end = status.indexOf('\n', at);
    // For "VmRSS:   12345 kB" the part after the field name trims to "12345 kB", whose first word
    // gives 12345.
    return status.mid(at + qstrlen(field), end - at - qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
}

class FirstPaint : public QObject {
public:
    explicit FirstPaint(qint64 startNs) : m_startNs(startNs), m_installedNs(monotonicNs()) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow()) {
            m_done = true;
            StartupReport::mark("first paint");
            // Once this paint is through: the screen is on the display.
            QTimer::singleShot(0, this, [this] { report(); });
        }
        // The filter runs before the window paints, so the event has to pass on; report() waits
        // for the event loop to come round.
        return false;
    }

private:
    void report()
    {
        const double ms = double(monotonicNs() - m_startNs) / 1e6;
        QFile f(QStringLiteral("/proc/self/status"));
        // An unreadable file leaves this empty, and both memory figures then print as -1.
        const QByteArray status = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        std::fprintf(stderr, "first-screen ms=%.2f rss-kb=%lld peak-kb=%lld installed-ms=%.2f\n", ms, statusKb(status, "VmRSS:"),
                     statusKb(status, "VmHWM:"), double(m_installedNs - m_startNs) / 1e6);
        std::fflush(stderr);
        QCoreApplication::exit(0);
    }

    qint64 m_startNs;
    qint64 m_installedNs; // when install() ran: after the loader, static set-up and QApplication
    bool m_done = false;
};

} // namespace

void StartupReport::mark(const char *what)
{
    // Both variables are read once, at the first call; a start that does not parse becomes 0 and
    // counts as unset.
    static const bool tracing = qEnvironmentVariableIsSet("TELL_STARTUP_TRACE");
    static const qint64 start = qEnvironmentVariable("TELL_STARTUP_REPORT").toLongLong();
    if (!tracing || start == 0)
        return;
    std::fprintf(stderr, "startup-mark ms=%.2f %s\n", double(monotonicNs() - start) / 1e6, what);
}

void StartupReport::install()
{
    bool ok = false;
    const qint64 start = qEnvironmentVariable("TELL_STARTUP_REPORT").toLongLong(&ok);
    if (!ok || !QCoreApplication::instance())
        return;
    auto *watch = new FirstPaint(start);
    watch->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}

} // namespace ui
