// The real microphone and speaker through PulseAudio: the test starts its own
// daemon in a private runtime folder with a sine source (the microphone) and
// a null sink (the speaker, heard back through its monitor with parec).
#include "media/MicrophoneSource.h"
#include "media/RecordingOutput.h"
#include "media/SpeakerOutput.h"
#include "media/ToneSource.h"

#include <QDir>
#include <QMediaDevices>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace media;

namespace {
// Runs a private PulseAudio daemon around the whole test program: main() starts it before creating
// the application and stops it after the application is gone. Environment variables set on the way
// point this process, and the pactl and parec processes it starts, at the daemon's socket. One
// test records the daemon's sine source, the other plays a tone and hears it back, and both judge
// the sound by level and strongest frequency, not byte by byte.
QTemporaryDir *g_dir = nullptr;
// Both pointers stay null if startDaemon() never runs, which stopDaemon() and initTestCase() allow
// for.
QProcess *g_daemon = nullptr;

bool pactl(const QStringList &args)
{
    QProcess p;
    p.start("pactl", args);
    // False if pactl can't be started, takes over five seconds or exits with an error.
    return p.waitForFinished(5000) && p.exitCode() == 0;
}

// Starts the private daemon before Qt Multimedia looks for devices.
bool startDaemon()
{
    g_dir = new QTemporaryDir;
    const QString dir = g_dir->path();
    // Set before any child starts, since a process inherits the environment as it is at its start.
    qputenv("PULSE_RUNTIME_PATH", dir.toUtf8());
    qputenv("PULSE_SERVER", ("unix:" + dir + "/native").toUtf8());
    qputenv("PULSE_COOKIE", (dir + "/cookie").toUtf8());
    g_daemon = new QProcess;
    g_daemon->setProcessChannelMode(QProcess::MergedChannels);
    // -n leaves out the default startup script, so only the modules named here are loaded; the
    // idle time of -1 keeps the daemon up while no client is connected.
    g_daemon->start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                                   "-L", "module-native-protocol-unix socket=" + dir + "/native auth-anonymous=1",
                                   "-L", "module-null-sink sink_name=tellsink rate=16000 channels=1",
                                   "-L", "module-sine-source source_name=tellsine rate=16000 frequency=440"});
    if (!g_daemon->waitForStarted(5000))
        return false;
    // A started process isn't yet listening. The socket file is awaited for up to 100 * 50 ms = 5
    // s; if it never appears, the pactl calls fail.
    for (int i = 0; i < 100 && !QFile::exists(dir + "/native"); ++i)
        QThread::msleep(50);
    return pactl({"set-default-source", "tellsine"}) && pactl({"set-default-sink", "tellsink"});
}

void stopDaemon()
{
    if (g_daemon) {
        g_daemon->kill();
        // The process has to end before its folder, which holds the socket, is deleted.
        g_daemon->waitForFinished(3000);
    }
    delete g_daemon;
    delete g_dir;
}
} // namespace

class tst_PulseAudio : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void microphoneRecordsAt16kMono();
    void speakerPlaysWhatItIsGiven();
};

void tst_PulseAudio::initTestCase()
{
    // A skip in initTestCase() skips the whole class.
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
        QSKIP("pulseaudio is not installed (scripts/install-deps adds it)");
    QVERIFY2(g_daemon && g_daemon->state() == QProcess::Running, g_daemon ? g_daemon->readAll().constData() : "");
    QVERIFY2(!QMediaDevices::audioInputs().isEmpty(), "the private daemon's source is not seen");
}

void tst_PulseAudio::microphoneRecordsAt16kMono()
{
    MicrophoneSource mic;
    RecordingOutput out;
    QSignalSpy errors(&mic, &AudioSource::error);
    connect(&mic, &AudioSource::pcm, this, [&](const Pcm &p) {
        QCOMPARE(p.sampleRate, 16000);
        QCOMPARE(p.channels, 1);
        out.write("mic", p, 1);
    });
    mic.start();
    QVERIFY2(errors.isEmpty(), errors.isEmpty() ? "" : qPrintable(errors[0][0].toString()));
    // The track is null until the first block is written, hence the check before its size. 16000 *
    // 2 bytes are one second of 16-bit mono.
    QTRY_VERIFY_WITH_TIMEOUT(out.track("mic") && out.track("mic")->samples.size() >= 16000 * 2, 10000);
    mic.stop();
    const QByteArray s = out.track("mic")->samples;
    QVERIFY(RecordingOutput::level(s) > 0.05);
    QVERIFY(std::abs(RecordingOutput::dominantFrequency(s, 16000) - 440) <= 10);
}

void tst_PulseAudio::speakerPlaysWhatItIsGiven()
{
    QProcess parec;
    // Recording starts before anything is played, so the beginning of the tone isn't missed.
    parec.start("parec", {"-d", "tellsink.monitor", "--rate=16000", "--channels=1", "--format=s16le", "--raw"});
    QVERIFY(parec.waitForStarted(5000));
    SpeakerOutput speaker;
    QVERIFY2(speaker.hasDevice(), qPrintable(speaker.unavailableMessage()));
    // 880 Hz differs from the daemon's 440 Hz source, so the two can't be confused. Each
    // next(3200) is 0.2 s at 16 kHz.
    ToneSource tone(880, 0.5);
    // Two seconds of tone, written a little ahead as a stream would.
    for (int i = 0; i < 10; ++i)
        speaker.write("s", tone.next(3200), 1.0);
    QByteArray heard;
    // readAll() empties the pipe, so each poll appends to what was heard. Size alone isn't enough,
    // as a monitor also delivers silence.
    QTRY_VERIFY_WITH_TIMEOUT((heard += parec.readAll(), RecordingOutput::level(heard) > 0.05 && heard.size() > 16000), 10000);
    parec.kill();
    parec.waitForFinished(2000);
    QVERIFY(std::abs(RecordingOutput::dominantFrequency(heard, 16000) - 880) <= 10);
}

int main(int argc, char **argv)
{
    const bool started = !QStandardPaths::findExecutable("pulseaudio").isEmpty() && startDaemon();
    int rc = 0;
    {
        // The inner scope destroys the test and the application while the daemon still runs.
        QCoreApplication app(argc, argv);
        Q_UNUSED(started);
        tst_PulseAudio t;
        rc = QTest::qExec(&t, argc, argv);
    }
    stopDaemon();
    return rc;
}
#include "tst_PulseAudio.moc"
