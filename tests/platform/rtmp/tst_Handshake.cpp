/*
 * Runs the handshake's client and server roles against each other in memory, with byte arrays in
 * place of sockets. run() passes each side's output to the other in pieces of a chosen size, keeps
 * what a feed() did not use for the next call, and stops on an error or when both sides are done.
 * Other tests skip that loop and call feed() directly, or check the digest, cipher and key helpers
 * alone. One order matters: initTestCase() inspects the loaded libraries before any test has made
 * a key.
 */
#include "rtmp/DiffieHellman.h"
#include "rtmp/Handshake.h"
#include "rtmp/Rc4.h"

#include <QtTest>

using namespace rtmp;

namespace {

struct Outcome {
    // NeedMore doubles as the mark that a side is still to be fed. A side that never gets its turn
    // after the other fails keeps it, so a failed run shows one Error and usually one NeedMore.
    Handshake::Result client = Handshake::Result::NeedMore;
    Handshake::Result server = Handshake::Result::NeedMore;
    QString error;
    QByteArray clientRest; // chunk-stream bytes past the handshake, as each side saw them
    QByteArray serverRest;
};

// Runs both sides against each other, delivering bytes in pieces of `piece`.
// `tamper` may change what the server sends before the client sees it.
Outcome run(Handshake &client, Handshake &server, int piece,
            const std::function<void(QByteArray &)> &tamper = {})
{
    Outcome o;
    // The client speaks first. The server has no opening call; its bytes come out of feed().
    QByteArray toServer = client.start(), toClient;
    QByteArray atServer, atClient;
    // The cap turns a stalled handshake into a failed comparison instead of a hang. One-byte
    // pieces need about 6,150 rounds: 1537 for C0 and C1, 3073 for the server's answer and 1536
    // for C2.
    for (int round = 0; round < 20000 && (o.client != Handshake::Result::Done || o.server != Handshake::Result::Done);
         ++round) {
        if (!toServer.isEmpty()) {
            atServer.append(toServer.left(piece));
            toServer.remove(0, piece);
        }
        // A side that is done is not fed again, so whatever arrives later piles up untouched in
        // its buffer and can be reported as the rest.
        if (o.server == Handshake::Result::NeedMore) {
            auto s = server.feed(atServer);
            // feed() may use less than it was given. Dropping exactly `used` bytes keeps a partial
            // packet for the next round and leaves the bytes after the handshake in place.
            atServer.remove(0, s.used);
            // Called once for each server step, also when the step produced nothing, so a tamper
            // function must accept an empty array.
            if (tamper)
                tamper(s.out);
            toClient.append(s.out);
            o.server = s.result;
            if (s.result == Handshake::Result::Error) {
                o.error = s.error;
                return o;
            }
        }
        if (!toClient.isEmpty()) {
            atClient.append(toClient.left(piece));
            toClient.remove(0, piece);
        }
        if (o.client == Handshake::Result::NeedMore) {
            auto s = client.feed(atClient);
            atClient.remove(0, s.used);
            o.client = s.result;
            if (s.result == Handshake::Result::Error) {
                o.error = s.error;
                return o;
            }
            // A client's first chunk bytes may follow C2 at once.
            if (s.result == Handshake::Result::Done)
                toServer.append(s.out + "after-c2");
        }
    }
    // Arrived bytes come before those still queued, which keeps the sending order. With one-byte
    // pieces all of "after-c2" is still in toServer when the server finishes; with 4000-byte
    // pieces it is already in atServer.
    o.serverRest = atServer + toServer;
    o.clientRest = atClient + toClient;
    return o;
}

// Lists the libraries mapped into this process, by path. If the file can't be opened the result is
// empty: checks that a library is absent then pass without proof, while the check in
// dhAgreesAndRefusesWeakKeys() that one is present fails.
QByteArray mappedFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

} // namespace

class TestHandshake : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this slot before the others. A key made earlier, for instance by a static
    // object, would load the module and fail both checks.
    void initTestCase()
    {
        // The key exchange and OpenSSL come with the first key, not before.
        const QByteArray maps = mappedFiles();
        QVERIFY(!maps.contains("libtell_rtmp_dh.so"));
        QVERIFY(!maps.contains("libcrypto.so"));
    }

    void bothRoles_data()
    {
        QTest::addColumn<bool>("digest");
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<int>("piece");
        QTest::addRow("plain form, whole packets") << false << false << 4000;
        QTest::addRow("plain form, small pieces") << false << false << 97;
        QTest::addRow("digest form, whole packets") << true << false << 4000;
        QTest::addRow("digest form, one byte at a time") << true << false << 1;
        QTest::addRow("encrypted form, whole packets") << true << true << 4000;
        QTest::addRow("encrypted form, small pieces") << true << true << 500;
    }
    void bothRoles()
    {
        QFETCH(bool, digest);
        QFETCH(bool, encrypted);
        QFETCH(int, piece);
        Handshake client(Handshake::Role::Client, {digest, encrypted, false});
        // The server accepts all three forms in every row, so the form actually used follows from
        // the client's options alone.
        Handshake server(Handshake::Role::Server, {true, false, true});
        const Outcome o = run(client, server, piece);
        QVERIFY2(o.error.isEmpty(), qPrintable(o.error));
        QCOMPARE(o.client, Handshake::Result::Done);
        QCOMPARE(o.server, Handshake::Result::Done);
        QCOMPARE(server.peerUsedDigest(), digest);
        QCOMPARE(client.peerUsedDigest(), digest);
        QCOMPARE(client.isEncrypted(), encrypted);
        QCOMPARE(server.isEncrypted(), encrypted);
        // The comparison holds in the encrypted rows too, because feed() stops right after C2 and
        // leaves later bytes as they came, without deciphering them.
        QCOMPARE(o.serverRest, QByteArray("after-c2"));
        auto cOut = client.takeCipherOut(), cIn = client.takeCipherIn();
        auto sOut = server.takeCipherOut(), sIn = server.takeCipherIn();
        QCOMPARE(bool(cOut), encrypted);
        if (!encrypted)
            return;
        // Each direction's ciphers agree, and the two directions differ.
        QByteArray up("connect command"), down("_result answer!");
        const QByteArray upPlain = up, downPlain = down;
        cOut->apply(up.data(), up.size());
        sOut->apply(down.data(), down.size());
        QVERIFY(up != upPlain);
        QVERIFY(up != down);
        // RC4 XORs the data with a key stream, so the receiving cipher restores the text only if
        // it has the same key and stands at the same position as the sending one.
        sIn->apply(up.data(), up.size());
        cIn->apply(down.data(), down.size());
        QCOMPARE(up, upPlain);
        QCOMPARE(down, downPlain);
    }

    void digestIsFoundWhereTheSchemePutsIt_data()
    {
        QTest::addColumn<bool>("encrypted");
        QTest::addRow("scheme 0 (plain digest)") << false;
        QTest::addRow("scheme 1 (encrypted)") << true;
    }
    void digestIsFoundWhereTheSchemePutsIt()
    {
        QFETCH(bool, encrypted);
        Handshake client(Handshake::Role::Client, {true, encrypted, false});
        const QByteArray c0c1 = client.start();
        // One version byte, C0, comes before the C1 packet. Offsets into C1 therefore need that
        // byte cut off first.
        QCOMPARE(c0c1.size(), 1 + Handshake::kPacketSize);
        QCOMPARE(int(c0c1[0]), encrypted ? 6 : 3);
        const QByteArray c1 = c0c1.mid(1);
        QCOMPARE(Handshake::findDigest(c1, false), encrypted ? 1 : 0);
        QCOMPARE(Handshake::findDigest(c1, true), -1); // keyed with the client's text, not the server's
        QByteArray broken = c1;
        // The digest's place depends on the packet's own bytes and on the scheme, so it has to be
        // computed for each packet. Flipping one bit there must leave no scheme that matches,
        // hence -1.
        const int off = Handshake::digestOffset(c1, encrypted ? 1 : 0);
        broken[off] = char(broken[off] ^ 1);
        QCOMPARE(Handshake::findDigest(broken, false), -1);
    }

    // What the fuzzer relies on: a server's packets made from any bytes and
    // signed with the public keys take a client through to the end.
    void signedBytesCompleteTheDigestForms_data()
    {
        QTest::addColumn<bool>("encrypted");
        QTest::addRow("digest form") << false;
        QTest::addRow("encrypted form") << true;
    }
    void signedBytesCompleteTheDigestForms()
    {
        QFETCH(bool, encrypted);
        Handshake client(Handshake::Role::Client, {true, encrypted, false});
        const QByteArray c1 = client.start().mid(1);
        QByteArray s1(Handshake::kPacketSize, '\x5a'), s2(Handshake::kPacketSize, '\x33');
        // S1 is signed in scheme 1 in both rows, although the client of the digest form signs its
        // C1 in scheme 0. The client thus has to find the server's digest in either scheme.
        Handshake::signPacket1(s1, 1, true);
        QCOMPARE(Handshake::findDigest(s1, true), 1);
        // S2 answers C1, so it is signed with the scheme the client used there: 1 for the
        // encrypted form, 0 otherwise.
        Handshake::signAnswer(s2, c1, encrypted ? 1 : 0, true);
        const QByteArray peer = char(encrypted ? 6 : 3) + s1 + s2;
        const auto step = client.feed(peer);
        QVERIFY2(step.result == Handshake::Result::Done, qPrintable(step.error));
        QVERIFY(client.peerUsedDigest());
        QCOMPARE(client.isEncrypted(), encrypted);
        QCOMPARE(client.takeCipherIn() != nullptr, encrypted);
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<bool>("allowEncrypted");
        QTest::addColumn<int>("tamperAt"); // byte of the server's answer to flip; -1 none
        QTest::addColumn<QString>("error");
        QTest::addRow("server refuses the encrypted form") << true << false << -1 << QStringLiteral("version 6");
        QTest::addRow("server answers another version") << false << true << 0 << QStringLiteral("version");
        // The answer is 1 + 1536 + 1536 = 3073 bytes, so index 3072 is the last byte of S2, where
        // its digest ends.
        QTest::addRow("S2 of the digest form does not match") << false << true << 1 + 2 * 1536 - 1
                                                              << QStringLiteral("S2 digest");
        // The value -2 stands for a place that can't be written in the table, since the offset of
        // the S1 digest is known only once the server has made S1.
        QTest::addRow("S1 digest broken in the encrypted form") << true << true << -2
                                                                << QStringLiteral("no valid digest");
    }
    void refusals()
    {
        QFETCH(bool, encrypted);
        QFETCH(bool, allowEncrypted);
        QFETCH(int, tamperAt);
        QFETCH(QString, error);
        Handshake client(Handshake::Role::Client, {true, encrypted, false});
        Handshake server(Handshake::Role::Server, {true, false, allowEncrypted});
        // Pieces of 4000 bytes hand C0 and C1 to the server at once, so its answer comes in one
        // step and `tamperAt` counts from the start of that answer.
        const Outcome o = run(client, server, 4000, [&](QByteArray &out) {
            if (out.isEmpty())
                return;
            int at = tamperAt;
            if (at == -2) // the S1 digest
                at = 1 + Handshake::digestOffset(out.mid(1, 1536), 1);
            if (at >= 0 && at < out.size())
                out[at] = char(out[at] ^ 0x55);
        });
        QVERIFY2(o.error.contains(error), qPrintable(o.error));
        // When the server itself refuses, the client is merely left waiting, so this asks for "not
        // done" rather than for an error.
        QVERIFY(o.client != Handshake::Result::Done);
    }

    void plainServerAnswersByEcho()
    {
        // A plain client gets S1 echoed in S2, and echoes S1 itself.
        Handshake client(Handshake::Role::Client, {false, false, false});
        Handshake server(Handshake::Role::Server, {});
        const QByteArray c0c1 = client.start();
        auto s = server.feed(c0c1);
        QCOMPARE(s.used, c0c1.size());
        QCOMPARE(s.out.mid(1 + 1536), c0c1.mid(1));
        auto c = client.feed(s.out);
        QCOMPARE(c.result, Handshake::Result::Done);
        QCOMPARE(c.out, s.out.mid(1, 1536));
    }

    void rc4KnownAnswers_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        QTest::addRow("Key/Plaintext") << QByteArray("Key") << QByteArray("Plaintext") << QByteArray("bbf316e8d940af0ad3");
        QTest::addRow("Wiki/pedia") << QByteArray("Wiki") << QByteArray("pedia") << QByteArray("1021bf0420");
        QTest::addRow("Secret/Attack at dawn") << QByteArray("Secret") << QByteArray("Attack at dawn")
                                               << QByteArray("45a01f645fc35b383552544b9bf5");
    }
    void rc4KnownAnswers()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        Rc4 whole(key);
        QByteArray a = plain;
        whole.apply(a.data(), a.size());
        QCOMPARE(a.toHex(), cipher);
        // skip() advances exactly as much as apply() does.
        Rc4 skipped(key);
        // Two key stream bytes are dropped, so the tail starts at the third plain byte. The
        // expected text starts at digit 4, as each byte is two hex digits: for "Key" that is
        // "16e8d940af0ad3".
        skipped.skip(2);
        QByteArray tail = plain.mid(2);
        skipped.apply(tail.data(), tail.size());
        QCOMPARE(tail.toHex(), cipher.mid(4));
    }

    void dhAgreesAndRefusesWeakKeys()
    {
        DiffieHellman a, b;
        QVERIFY(mappedFiles().contains("libtell_rtmp_dh.so"));
        QCOMPARE(a.publicKey().size(), 128);
        auto sa = a.sharedSecret(b.publicKey());
        auto sb = b.sharedSecret(a.publicKey());
        QVERIFY(sa.ok() && sb.ok());
        QCOMPARE(*sa, *sb);
        QVERIFY(a.publicKey() != b.publicKey());
        // The number 1 in big-endian form. A peer key of 0 or 1 would make the shared secret 0 or
        // 1 whatever the private key is, so both must be refused.
        QByteArray one(128, '\0');
        one[127] = 1;
        QVERIFY(!a.sharedSecret(QByteArray(128, '\0')).ok());
        QVERIFY(!a.sharedSecret(one).ok());
        QVERIFY(!a.sharedSecret(QByteArray(128, '\xff')).ok()); // above p
    }
};

QTEST_GUILESS_MAIN(TestHandshake)
#include "tst_Handshake.moc"
