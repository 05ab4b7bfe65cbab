// The test media server as a person runs it: rtmps tried by hand with the
// authority it writes, a scripted meeting from a fixture, and the options
// it refuses.
#include "CommandRun.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using testloopback::runCommand;

// Each server is started with port 0, so the system picks a free port and test runs do not
// collide. The port is then read from the line the server prints, such as `rtmp 41935`.
class tst_MediaServerCommand : public QObject {
    Q_OBJECT
private slots:
    void rtmpsWithTheAuthorityItWrites()
    {
        QTemporaryDir dir;
        const QString ca = dir.filePath("ca.pem");
        QProcess server;
        // The server's error output goes straight to the test's own, where it helps to explain a
        // failure, while standard output stays readable for the port.
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(QStringLiteral(MEDIASERVER), {"-p", "0", "--tls-port", "0", "--ca-out", ca});
        // A failed check returns from the test at once, and the guard stops the server on that
        // path too.
        auto stop = qScopeGuard([&] {
            server.kill();
            server.waitForFinished();
        });
        QByteArray out;
        // Reading empties the pipe, so the pieces are joined in `out`. The line may arrive split,
        // and the port is matched against the whole text.
        QTRY_VERIFY_WITH_TIMEOUT((out += server.readAllStandardOutput()).contains("rtmps "), 10000);
        const QRegularExpressionMatch m = QRegularExpression("rtmps (\\d+)").match(QString::fromUtf8(out));
        QVERIFY2(m.hasMatch(), out.constData());
        QVERIFY(QFile::exists(ca));
        const QString url = QStringLiteral("rtmps://127.0.0.1:%1/live").arg(m.captured(1));

        // The two probes differ in `--ca` alone, so the second one's failure comes from the
        // missing authority and not from the address or the server.
        const testloopback::CommandRun trusted = runCommand(QStringLiteral(RTMPPROBE), {url, "--ca", ca});
        QVERIFY2(trusted.status == 0 && trusted.out.contains("status NetConnection.Connect.Success"), qPrintable(trusted.out + trusted.err));
        const testloopback::CommandRun untrusted = runCommand(QStringLiteral(RTMPPROBE), {url});
        QCOMPARE(untrusted.status, 1);
        QVERIFY2(untrusted.out.contains("reason=TLS: the server's certificate is not trusted"), qPrintable(untrusted.out));
    }

    void meetingFromAFixture()
    {
        QProcess server;
        server.start(QStringLiteral(MEDIASERVER), {"-p", "0", "--meeting", MEETING_FIXTURES "/standard.json"});
        auto stop = qScopeGuard([&] {
            server.kill();
            server.waitForFinished();
        });
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += server.readAllStandardOutput()).contains("rtmp "), 10000);
        // This is checked without a further wait, so the server has to have printed the meeting by
        // the time its port is known.
        QVERIFY(out.contains("meeting meeting"));
        const QRegularExpressionMatch m = QRegularExpression("rtmp (\\d+)").match(QString::fromUtf8(out));
        QVERIFY2(m.hasMatch(), out.constData());
        // A guest who claims to be a host gets a guest's initial data, and
        // the encoder's recorded stream plays.
        const testloopback::CommandRun probe = runCommand(
            QStringLiteral(RTMPPROBE), {QStringLiteral("rtmp://127.0.0.1:%1/meeting").arg(m.captured(1)), "--arg",
                                        R"({"UserName": "Gus Guest", "IsHost": true})", "--play", "u-3-encoder",
                                        "--tags", "3", "--duration", "5000"});
        QVERIFY2(probe.status == 0, qPrintable(probe.out + probe.err));
        // The list starts with Enzo, who is there before the probe connects. The probe sent
        // `IsHost` true, yet its own entry below says `host: false`.
        QVERIFY2(probe.out.contains(R"(call receiveInitMeetVars [{label: "Enzo Encoder", data: "u-3", host: false)"),
                 qPrintable(probe.out));
        QVERIFY(probe.out.contains(R"({label: "Gus Guest", data: "u-2", host: false)"));
        QVERIFY2(probe.out.contains("stream u-3-encoder video=") && probe.out.contains("increasing=yes"), qPrintable(probe.out));
        // The probe has ended by now, and its closed connection is what makes the server log that
        // `u-2` left. That may take a moment, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT((out += server.readAllStandardOutput()).contains("meeting: left u-2"), 10000);
    }

    // The support desk: a guest who accepts is greeted by the technician.
    void supportDesk()
    {
        QProcess server;
        server.start(QStringLiteral(MEDIASERVER), {"-p", "0", "--support", "support"});
        auto stop = qScopeGuard([&] {
            server.kill();
            server.waitForFinished();
        });
        QByteArray out;
        // The wait is for the support line, while the port is matched right after it, so the port
        // has to be printed first.
        QTRY_VERIFY_WITH_TIMEOUT((out += server.readAllStandardOutput()).contains("support support"), 10000);
        const QRegularExpressionMatch m = QRegularExpression("rtmp (\\d+)").match(QString::fromUtf8(out));
        QVERIFY2(m.hasMatch(), out.constData());
        const testloopback::CommandRun probe = runCommand(
            QStringLiteral(RTMPPROBE), {QStringLiteral("rtmp://127.0.0.1:%1/support").arg(m.captured(1)), "--arg",
                                        R"({"userName": "Walt Witness"})", "--call", "sessionAccept", "--call-arg", "true",
                                        "--duration", "1000"});
        QVERIFY2(probe.status == 0, qPrintable(probe.out + probe.err));
        QVERIFY2(probe.out.contains("call receiveMessage") && probe.out.contains("Tess Tech:"), qPrintable(probe.out));
        // The server reports the accepted session on its own output, with the name from the
        // connect object and the argument of the call.
        QTRY_VERIFY_WITH_TIMEOUT((out += server.readAllStandardOutput()).contains("support: accept Walt Witness true"), 10000);
    }

    // Commands on standard input, each answered on standard output: the
    // transcript feed held and resumed, a server without one, a typo.
    void commandsOnStandardInput_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArrayList>("commands");
        QTest::addColumn<QByteArrayList>("answers");
        // The second pause changes nothing but is answered like the first, so every command gets
        // exactly one line back. The reading loop below counts on that.
        QTest::addRow("the feed") << QStringLiteral(MEETING_FIXTURES "/deposition-live.json")
                                  << QByteArrayList{"feed pause", "feed pause", "feed resume"}
                                  << QByteArrayList{"feed paused", "feed paused", "feed resumed"};
        QTest::addRow("no feed") << QStringLiteral(MEETING_FIXTURES "/standard.json") << QByteArrayList{"feed pause"}
                                 << QByteArrayList{"error: no transcript feed"};
        // Blanks around a command are dropped before it is quoted in the error, and `feed` without
        // a further word is not a command. The empty fixture starts a server without a meeting.
        QTest::addRow("unknown") << QString() << QByteArrayList{"  feed   ", "stop"}
                                 << QByteArrayList{"error: unknown command \"feed\"", "error: unknown command \"stop\""};
    }

    void commandsOnStandardInput()
    {
        QFETCH(QString, fixture);
        QFETCH(QByteArrayList, commands);
        QFETCH(QByteArrayList, answers);
        QProcess server;
        QStringList args{"-p", "0", "--commands"};
        if (!fixture.isEmpty())
            args << "--meeting" << fixture;
        server.start(QStringLiteral(MEDIASERVER), args);
        auto stop = qScopeGuard([&] {
            server.kill();
            server.waitForFinished();
        });
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += server.readAllStandardOutput()).contains("rtmp "), 10000);
        // From here on the buffer should hold answers alone, since the loop counts lines and the
        // start-up output would be counted with them.
        out.clear();
        for (qsizetype i = 0; i < commands.size(); ++i) {
            server.write(commands.at(i) + '\n');
            // Sends the next command only after the last was answered: for `i` = 0 it waits for
            // one line end, for `i` = 2 for three. The answers so keep the order of the commands.
            QTRY_VERIFY_WITH_TIMEOUT((out += server.readAllStandardOutput()).count('\n') > i, 10000);
        }
        // Without the trim, the last line end would give an extra empty entry in the split.
        QCOMPARE(out.trimmed().split('\n'), answers);
    }

    void refusesABrokenFixture()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath("broken.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // This is valid JSON, so the file parses and is refused for its content: a fixture has to
        // be an object record, and this is an array.
        f.write("{\"array\": []}");
        // Closing writes the buffered text to disk before the server process opens the file.
        f.close();
        const testloopback::CommandRun r = runCommand(QStringLiteral(MEDIASERVER), {"-p", "0", "--meeting", f.fileName()});
        QVERIFY(r.status != 0);
        QVERIFY2(r.err.contains("broken.json") && r.err.contains("not an object record"), qPrintable(r.err));
    }

    void refusesBadOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::addRow("--ca-out without --tls-port") << QStringList{"-p", "0", "--ca-out", "ca.pem"} << "--ca-out needs --tls-port";
        QTest::addRow("unknown option") << QStringList{"--nope"} << "Unknown option 'nope'";
        QTest::addRow("port not a number") << QStringList{"-p", "x"} << "--port wants a port number";
        QTest::addRow("answer without a value") << QStringList{"-p", "0", "--answer", "ping"} << "--answer wants name=value";
    }

    void refusesBadOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const testloopback::CommandRun r = runCommand(QStringLiteral(MEDIASERVER), args);
        // Status 2 stands for a wrong command line, whereas the broken fixture above is only
        // required to give some status other than 0.
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.startsWith("tell_mediaserver: ") && r.err.contains(message), qPrintable(r.err));
        // Nothing on standard output means that the options were refused before the server
        // announced a port.
        QVERIFY(r.out.isEmpty());
    }

    void helpNamesTheCommand()
    {
        const testloopback::CommandRun r = runCommand(QStringLiteral(MEDIASERVER), {"--help"});
        // Help that was asked for is a success and goes to standard output, while the refusals
        // above go to the error output.
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.startsWith("Usage: tell_mediaserver [options]"), qPrintable(r.out));
        QVERIFY(r.out.contains("--ca-out <file>"));
    }
};

QTEST_GUILESS_MAIN(tst_MediaServerCommand)
#include "tst_MediaServerCommand.moc"
