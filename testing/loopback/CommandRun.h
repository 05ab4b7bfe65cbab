#pragma once
// Runs one of the project's commands (a tool or a test peer) as a person
// would, and gives its exit status and what it printed. The calling thread's
// event loop keeps turning meanwhile, so peers living in the test itself
// (a media server, a silent listener) are served.
#include <QProcess>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

namespace testloopback {

struct CommandRun {
    int status = -1; // the exit code; -1 when it crashed or outlived the time
    QString out;
    QString err;
};

inline CommandRun runCommand(const QString &program, const QStringList &args, const QByteArray &input = {},
                             int timeoutMs = 30000)
{
    QProcess p;
    CommandRun r;
    QSignalSpy done(&p, &QProcess::finished);
    p.start(program, args);
    if (!p.waitForStarted())
        return r;
    p.write(input);
    p.closeWriteChannel();
    if (!done.wait(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("(still running after %1 ms)").arg(timeoutMs);
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace testloopback
