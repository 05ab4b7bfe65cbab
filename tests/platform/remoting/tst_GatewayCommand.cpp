// The test gateway as a command: a script file of answers, HTTPS with the
// authority it writes out, and one printed line per call.
#include "remoting/RemotingClient.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

class TestGatewayCommand : public QObject {
    Q_OBJECT
private slots:
    void servesItsScriptOverHttps()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile script(dir.filePath(QStringLiteral("answers.json")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        const QJsonObject answers{
            {"meeting.Main.authLevel", QJsonObject{{"result", QJsonObject{{"level", 3}, {"names", QJsonArray{"a", "b"}}}}}},
            {"meeting.Guest.getAccount",
             QJsonObject{{"fault", QJsonObject{{"code", "E"}, {"string", "No account"}, {"detail", "Guest.php#9"}}}}}};
        script.write(QJsonDocument(answers).toJson());
        script.close();
        const QString caPath = dir.filePath(QStringLiteral("ca.pem"));

        QProcess gateway;
        gateway.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        gateway.start(QStringLiteral(TELL_GATEWAY_COMMAND),
                      {QStringLiteral("--tls"), QStringLiteral("--ca-out"), caPath, QStringLiteral("--script"), script.fileName()});
        auto stop = qScopeGuard([&] {
            gateway.kill();
            gateway.waitForFinished();
        });
        QByteArray out;
        const auto readOut = [&] {
            out += gateway.readAllStandardOutput();
            return out;
        };
        QTRY_VERIFY_WITH_TIMEOUT(readOut().contains('\n'), 10000);
        const QRegularExpressionMatch first = QRegularExpression(QStringLiteral("^gateway (https://127\\.0\\.0\\.1:\\d+/amfphp/gateway\\.php)\n"))
                                                  .match(QString::fromUtf8(out));
        QVERIFY2(first.hasMatch(), out.constData());

        QFile ca(caPath);
        QVERIFY(ca.open(QIODevice::ReadOnly));
        remoting::RemotingClient client;
        client.setExtraCaCertificates(QSslCertificate::fromData(ca.readAll(), QSsl::Pem));
        QCOMPARE(client.extraCaCertificates().size(), 1);

        const auto call = [&](const QString &service, const QString &method) {
            remoting::RemotingCall c;
            c.gateway = first.captured(1);
            c.service = service;
            c.method = method;
            std::optional<remoting::RemotingReply> got;
            client.call(c, [&](const remoting::RemotingReply &r) { got = r; });
            [&] { QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 10000); }();
            return got.value_or(remoting::RemotingReply{});
        };
        const remoting::RemotingReply level = call(QStringLiteral("meeting.Main"), QStringLiteral("authLevel"));
        QVERIFY2(level.ok, qPrintable(level.fault.toString()));
        QVERIFY2(level.result == amf::Value::record({{"level", 3}, {"names", amf::Value::list({"a", "b"})}}),
                 qPrintable(level.result.debugString()));
        const remoting::RemotingReply account = call(QStringLiteral("meeting.Guest"), QStringLiteral("getAccount"));
        QVERIFY(!account.ok);
        QCOMPARE(account.fault.toString(), QStringLiteral("fault{code=E, string=No account, detail=Guest.php#9}"));

        QTRY_VERIFY_WITH_TIMEOUT(readOut().contains("meeting.Guest.getAccount"), 10000);
        QVERIFY2(out.contains("call /amfphp/gateway.php meeting.Main.authLevel(0 args)"), out.constData());
    }
};

QTEST_GUILESS_MAIN(TestGatewayCommand)
#include "tst_GatewayCommand.moc"
