/*
 * Drives external programs through QProcess for the tests. A started process is watched with
 * signal spies, whose waits run the event loop, so servers and timers in the test process go on
 * working meanwhile. The ffmpeg and ffprobe helpers go through one blocking-style call that
 * starts, waits, collects output and frees the process; background tools stay with the caller.
 */
#include "ExternalTool.h"

#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

bool ExternalTool::wait(QProcess *p, int timeoutMs)
{
    // A process that has already ended sends no further finished signal, so waiting for one would
    // use up the whole timeout.
    if (p->state() != QProcess::NotRunning) {
        QSignalSpy done(p, &QProcess::finished);
        if (!done.wait(timeoutMs)) {
            p->kill();
            p->waitForFinished(2000);
            return false;
        }
    }
    return p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
}

QProcess *ExternalTool::start(const QString &program, const QStringList &args, bool mergeErrors)
{
    auto *p = new QProcess;
    p->setProcessChannelMode(mergeErrors ? QProcess::MergedChannels : QProcess::SeparateChannels);
    p->start(program, args);
    return p;
}

bool ExternalTool::run(const QString &program, const QStringList &args, int timeoutMs, QString *output,
                       QString *errors)
{
    std::unique_ptr<QProcess> p(start(program, args, errors == nullptr));
    // The start is checked first because a process that never started is also not running, with
    // exit code 0, and wait() would report success.
    const bool ok = p->waitForStarted(5000) && wait(p.get(), timeoutMs);
    // Read after a failure too, so that the caller can print what the tool said.
    if (output)
        *output = QString::fromLocal8Bit(p->readAllStandardOutput());
    if (errors)
        *errors = QString::fromLocal8Bit(p->readAllStandardError());
    return ok;
}

bool ExternalTool::makeFlv(const QString &path, const QString &videoCodec, const QString &audioCodec, double seconds,
                           QString *output)
{
    const QString duration = QString::number(seconds);
    QStringList args{"-hide_banner", "-loglevel", "error", "-y",
                     "-f", "lavfi", "-i", "testsrc=size=176x144:rate=15:duration=" + duration,
                     "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=16000:duration=" + duration,
                     "-c:v", videoCodec, "-g", "15"};
    if (audioCodec == QLatin1String("libspeex"))
        args << "-ar" << "16000";
    else
        args << "-ar" << "44100";
    args << "-c:a" << audioCodec << "-ac" << "1" << "-f" << "flv" << path;
    return run(QStringLiteral("ffmpeg"), args, 60000, output);
}

QStringList ExternalTool::probeCodecs(const QString &url, int timeoutMs, QString *errors)
{
    QString out;
    QString err;
    // Passing err keeps error text out of out, where each line is taken for a codec name.
    const bool ok = run(QStringLiteral("ffprobe"),
                        {"-hide_banner", "-v", "error", "-analyzeduration", "1000000", "-show_entries", "stream=codec_name", "-of",
                         "default=noprint_wrappers=1:nokey=1", url},
                        timeoutMs, &out, &err);
    if (errors)
        *errors = err;
    if (!ok)
        return {};
    QStringList codecs = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &c : codecs)
        c = c.trimmed();
    // Sorted so that the result does not depend on the order of the streams.
    codecs.sort();
    return codecs;
}

quint16 ExternalTool::freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool ExternalTool::waitForLine(QProcess *p, const QString &needle, int timeoutMs, QString *seen)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        while (p->canReadLine()) {
            const QString line = QString::fromLocal8Bit(p->readLine());
            *seen += line;
            if (line.contains(needle))
                return true;
        }
        // The last output may lack a newline, which canReadLine() never reports, so the rest is
        // taken whole and all of seen is searched.
        if (p->state() == QProcess::NotRunning) {
            *seen += QString::fromLocal8Bit(p->readAll());
            return seen->contains(needle);
        }
        QSignalSpy more(p, &QProcess::readyRead);
        more.wait(100);
    }
    return false;
}

QString ExternalTool::probePath()
{
    return QStringLiteral(TELL_BINARY_DIR "/tools/rtmpprobe/rtmpprobe");
}

bool ExternalTool::waitForPort(quint16 port, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        QTcpSocket s;
        // Only success is watched: a refused try still waits its 200 ms, then 50 more, so 1000 ms
        // allows about four tries.
        QSignalSpy connected(&s, &QTcpSocket::connected);
        s.connectToHost(QHostAddress::LocalHost, port);
        if (connected.wait(200))
            return true;
        QTest::qWait(50);
    }
    return false;
}
