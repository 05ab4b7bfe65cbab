// The encrypted form's key exchange lives in a module loaded on the first key:
// without it, the handshake fails with one clear reason and nothing else
// breaks.
#include "rtmp/DiffieHellman.h"
#include "rtmp/Handshake.h"

#include <QtTest>

using namespace rtmp;

class TestKeyExchangeModule : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Before the first key: the module is looked for here only.
        qputenv("TELL_DH_MODULE", QByteArray(QDir::tempPath().toUtf8() + "/no-such-dir/libtell_rtmp_dh.so"));
    }

    void missingModuleFailsTheEncryptedHandshakeOnly()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^rtmp: key-exchange module not loaded: .*no-such-dir"));
        DiffieHellman key;
        const auto secret = key.sharedSecret(DiffieHellman().publicKey());
        QVERIFY(!secret.ok());
        QVERIFY2(secret.error().contains(u"no key exchange") && secret.error().contains(u"no-such-dir"),
                 qPrintable(secret.error()));

        // The server side meets the missing module on the client's C1.
        Handshake client(Handshake::Role::Client, {true, true, true});
        Handshake server(Handshake::Role::Server, {true, false, true});
        const auto step = server.feed(client.start());
        QCOMPARE(step.result, Handshake::Result::Error);
        QVERIFY2(step.error.contains(u"no key exchange"), qPrintable(step.error));

        // The plain and digest forms need no module.
        for (bool digest : {false, true}) {
            Handshake c(Handshake::Role::Client, {digest, false, false});
            Handshake s(Handshake::Role::Server, {digest, false, false});
            const auto answer = s.feed(c.start());
            QVERIFY2(answer.result != Handshake::Result::Error, qPrintable(answer.error));
            const auto done = c.feed(answer.out);
            QCOMPARE(done.result, Handshake::Result::Done);
        }
    }
};

QTEST_GUILESS_MAIN(TestKeyExchangeModule)
#include "tst_KeyExchangeModule.moc"
