// tell-demopeers as the demo script runs it.
#include "CommandRun.h"
#include "remoting/RemotingClient.h"

#include <QRegularExpression>
#include <QSettings>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QtTest>

// Both tests run the command as a separate process, so what they know of it comes from its exit
// status, its output and the settings file it leaves in the home folder.
class TestDemoPeersCommand : public QObject {
    Q_OBJECT
private slots:
    void badOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        QTest::addRow("no home") << QStringList{"--meeting", "standard"} << "wants --home DIR";
        QTest::addRow("unknown meeting") << QStringList{"--home", "/tmp/x", "--meeting", "webinar"} << "wants deposition, standard or registration";
        QTest::addRow("a stray argument") << QStringList{"--home", "/tmp/x", "extra"} << "no other argument";
    }
    void badOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        const testloopback::CommandRun r = testloopback::runCommand(QStringLiteral(DEMOPEERS), args);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
    }

    void standardMeetingPeersAnswerTheSearch()
    {
        QTemporaryDir home;
        QProcess peers;
        peers.start(QStringLiteral(DEMOPEERS), {"--home", home.path(), "--meeting", "standard"});
        QByteArray out;
        // Reading drains the pipe, so each poll appends to `out` and earlier lines stay available
        // to the checks below. The leading newline means that `link ` must start a line after the
        // first.
        QTRY_VERIFY_WITH_TIMEOUT((out += peers.readAllStandardOutput()).contains("\nlink "), 20000);
        QVERIFY2(out.contains("link tellarion:acme.example/Join/id=4242\n"), out.constData());
        QVERIFY(out.contains("media rtmp://127.0.0.1:"));

        QSettings conf(home.filePath("config/Tellarion/Tellarion.conf"), QSettings::IniFormat);
        const QString hostMap = conf.value("webservice/hostMap").toString();
        const QRegularExpressionMatch data = QRegularExpression(QStringLiteral("data\\.tellarion\\.com=(127\\.0\\.0\\.1:\\d+)")).match(hostMap);
        QVERIFY2(data.hasMatch() && hostMap.contains(u"acme.example=127.0.0.1:"), qPrintable(hostMap));
        const auto authority = QSslCertificate::fromPath(conf.value("remoting/caFile").toString());
        QCOMPARE(authority.size(), 1);

        remoting::RemotingClient client;
        // The call goes over https, and the gateway's certificate comes from the authority the
        // command wrote. Without it among the accepted ones, the TLS handshake fails and no result
        // comes back.
        client.setExtraCaCertificates(authority);
        remoting::RemotingCall call;
        call.gateway = QStringLiteral("https://%1/amfphp/gateway.php").arg(data.captured(1));
        call.service = QStringLiteral("meeting.Main");
        call.method = QStringLiteral("appFindMeetingsByDomain");
        call.arguments = {QStringLiteral("acme.example"), QStringLiteral("4242")};
        std::optional<remoting::RemotingReply> reply;
        client.call(call, [&](const remoting::RemotingReply &r) { reply = r; });
        QTRY_VERIFY_WITH_TIMEOUT(reply.has_value(), 10000);
        QVERIFY2(reply->ok, qPrintable(reply->fault.toString()));
        QCOMPARE(reply->result.size(), 1);
        QCOMPARE(reply->result.at(0)[u"Meet_Name"].toString(), QStringLiteral("Quarterly review"));

        // `home` is declared before `peers`, so the folder is removed after the process object is
        // gone, even when a failed check returns early.
        peers.terminate();
        QVERIFY(peers.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TestDemoPeersCommand)
#include "tst_DemoPeersCommand.moc"
