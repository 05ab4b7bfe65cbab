#pragma once
// Runs ffmpeg, ffprobe and nginx for the interop tests without blocking the
// event loop (the peers in this process keep serving while a tool runs).
#include <QProcess>
#include <QString>
#include <QStringList>

// Ends a background tool when the test leaves its scope.
struct ToolGuard {
    explicit ToolGuard(QProcess *process) : p(process) {}
    ToolGuard(const ToolGuard &) = delete;
    ToolGuard &operator=(const ToolGuard &) = delete;
    QProcess *p;
    ~ToolGuard()
    {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(2000);
        }
        delete p;
    }
};

class ExternalTool {
public:
    // Runs `program` to its end or `timeoutMs`; false (with output()) when it
    // did not finish with exit code 0.
    // Without `errors`, standard error is merged into `output`.
    static bool run(const QString &program, const QStringList &args, int timeoutMs, QString *output = nullptr,
                    QString *errors = nullptr);
    // Starts `program` in the background; the caller owns the process.
    static QProcess *start(const QString &program, const QStringList &args, bool mergeErrors = true);
    // Waits, serving the event loop, until `p` ends; true when it exited with 0.
    static bool wait(QProcess *p, int timeoutMs);
    // Waits, serving the event loop, until `p` printed a line containing
    // `needle`; the lines read so far are appended to `seen`.
    static bool waitForLine(QProcess *p, const QString &needle, int timeoutMs, QString *seen);
    // The rtmpprobe command built beside the tests.
    static QString probePath();
    // An FLV file of a test pattern and a tone encoded by ffmpeg.
    static bool makeFlv(const QString &path, const QString &videoCodec, const QString &audioCodec, double seconds,
                        QString *output = nullptr);
    // The codec names ffprobe reports for `url`, sorted; empty when it failed.
    // It looks at one second of the stream (a live stream that stays open
    // would otherwise hold it for the default five).
    static QStringList probeCodecs(const QString &url, int timeoutMs, QString *errors = nullptr);
    // A port free on loopback just now.
    static quint16 freePort();
    // Waits, serving the event loop, until something accepts on the port.
    static bool waitForPort(quint16 port, int timeoutMs);
};
