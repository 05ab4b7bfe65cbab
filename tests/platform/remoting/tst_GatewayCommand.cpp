// The test gateway as a command: a script file of answers, HTTPS with the
// authority it writes out, and one printed line per call.
#include "CommandRun.h"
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

namespace {
// Runs the command that the build names in TELL_GATEWAY_COMMAND and hands back its exit status,
// stdout and stderr. It suits runs that end by themselves, a refusal or the help text. The serving
// test needs the process alive while it makes calls, so it drives its own QProcess.
testloopback::CommandRun runGateway(const QStringList &args)
{
    return testloopback::runCommand(QStringLiteral(TELL_GATEWAY_COMMAND), args);
}
} // namespace

class TestGatewayCommand : public QObject {
    Q_OBJECT
private slots:
    void refusesWhatItCannotDo_data()
    {
        // Status 2 stands for a command line that is refused, status 1 for a script that is
        // refused. The message column is matched as a part of stderr, so a row gives just the
        // telling words.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("script"); // written to a file given with --script; empty: none
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addRow("--ca-out without --tls") << QStringList{"--ca-out", "ca.pem"} << QByteArray() << 2 << "--ca-out needs --tls";
        QTest::addRow("unknown option") << QStringList{"--nope"} << QByteArray() << 2 << "Unknown option 'nope'";
        QTest::addRow("port out of range") << QStringList{"--port", "70000"} << QByteArray() << 2 << "--port wants a port number";
        QTest::addRow("unknown key in an answer") << QStringList{} << QByteArray(R"({"a.b": {"reslut": 1}})") << 1
                                                 << "\"a.b\": unknown key \"reslut\"";
        // A key inside the fault object is reported with its path, "fault.why", while one at the
        // top of an answer is reported by its bare name.
        QTest::addRow("unknown key in a fault") << QStringList{} << QByteArray(R"({"a.b": {"fault": {"code": "E", "why": "x"}}})") << 1
                                               << "unknown key \"fault.why\"";
        QTest::addRow("two kinds of answer") << QStringList{} << QByteArray(R"({"a.b": {"result": 1, "hang": true}})") << 1
                                            << "more than one kind of answer";
        QTest::addRow("a kind of the wrong type") << QStringList{} << QByteArray(R"({"a.b": {"httpStatus": "500"}})") << 1
                                                 << "\"httpStatus\" has the wrong type";
        QTest::addRow("an answer that is not an object") << QStringList{} << QByteArray(R"({"a.b": 5})") << 1
                                                        << "an answer is an object";
        QTest::addRow("not service.method") << QStringList{} << QByteArray(R"({"ab": {"result": 1}})") << 1 << "is not service.method";
    }

    void refusesWhatItCannotDo()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, script);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Declared outside the if, so the directory and the script in it outlast the run below.
        QTemporaryDir dir;
        if (!script.isEmpty()) {
            // The QFile ends with this block, which flushes and closes it before the command reads
            // the script.
            QFile f(dir.filePath("answers.json"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(script);
            args << "--script" << f.fileName();
        }
        const testloopback::CommandRun r = runGateway(args);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.startsWith("tell-testgateway: ") && r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty()); // it never started serving
    }

    void helpNamesTheCommand()
    {
        const testloopback::CommandRun r = runGateway({"--help"});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.startsWith("Usage: tell-testgateway [options]"), qPrintable(r.out));
        // The usage line must show the bare command name, not the path in the build tree it was
        // started from.
        QVERIFY(!r.out.contains(TELL_BINARY_DIR));
    }

    void servesItsScriptOverHttps()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile script(dir.filePath(QStringLiteral("answers.json")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // One answer of each kind, keyed by service.method: a nested result and a fault with all
        // three of its strings.
        const QJsonObject answers{
            {"meeting.Main.authLevel", QJsonObject{{"result", QJsonObject{{"level", 3}, {"names", QJsonArray{"a", "b"}}}}}},
            {"meeting.Guest.getAccount",
             QJsonObject{{"fault", QJsonObject{{"code", "E"}, {"string", "No account"}, {"detail", "Guest.php#9"}}}}}};
        script.write(QJsonDocument(answers).toJson());
        // Closing flushes the script to disk, which has to happen before the gateway starts and
        // reads it.
        script.close();
        const QString caPath = dir.filePath(QStringLiteral("ca.pem"));

        QProcess gateway;
        // Stderr goes straight to the test's own, so stdout holds just the lines matched below.
        gateway.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        gateway.start(QStringLiteral(TELL_GATEWAY_COMMAND),
                      {QStringLiteral("--tls"), QStringLiteral("--ca-out"), caPath, QStringLiteral("--script"), script.fileName()});
        // A failing QVERIFY returns early, so the kill sits in a guard. Being declared after the
        // process and the directory, it runs before either is destroyed.
        auto stop = qScopeGuard([&] {
            gateway.kill();
            gateway.waitForFinished();
        });
        QByteArray out;
        // Each read drains the pipe, so the text is added to what came before; the QTRY macros
        // call this again and again.
        const auto readOut = [&] {
            out += gateway.readAllStandardOutput();
            return out;
        };
        QTRY_VERIFY_WITH_TIMEOUT(readOut().contains('\n'), 10000);
        // The port is known only from this line. The pattern requires the newline, so a port that
        // has arrived in part cannot match.
        const QRegularExpressionMatch first = QRegularExpression(QStringLiteral("^gateway (https://127\\.0\\.0\\.1:\\d+/amfphp/gateway\\.php)\n"))
                                                  .match(QString::fromUtf8(out));
        QVERIFY2(first.hasMatch(), out.constData());

        QFile ca(caPath);
        QVERIFY(ca.open(QIODevice::ReadOnly));
        remoting::RemotingClient client;
        client.setExtraCaCertificates(QSslCertificate::fromData(ca.readAll(), QSsl::Pem));
        // Data without a readable certificate gives an empty list, so a bad authority file shows
        // here and not as a failed call.
        QCOMPARE(client.extraCaCertificates().size(), 1);

        const auto call = [&](const QString &service, const QString &method) {
            remoting::RemotingCall c;
            c.gateway = first.captured(1);
            c.service = service;
            c.method = method;
            std::optional<remoting::RemotingReply> got;
            client.call(c, [&](const remoting::RemotingReply &r) { got = r; });
            // QTRY_VERIFY returns without a value when it fails, which this value-returning lambda
            // cannot do, hence the inner lambda. After a timeout the caller gets a default reply.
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

        // The line may arrive after the reply does, so it is waited for. The calls run one after
        // the other, so the first call's line is looked for in the same text.
        QTRY_VERIFY_WITH_TIMEOUT(readOut().contains("meeting.Guest.getAccount"), 10000);
        QVERIFY2(out.contains("call /amfphp/gateway.php meeting.Main.authLevel(0 args)"), out.constData());
    }
};

QTEST_GUILESS_MAIN(TestGatewayCommand)
#include "tst_GatewayCommand.moc"
