#pragma once
// The RTMP handshake as a pure state machine over bytes, for either side.
// Forms: plain (C1 version zero, echoed), digest (HMAC-SHA256 digest in C1/S1,
// keyed answers in C2/S2) and encrypted (C0 = 6: digest form plus a
// Diffie-Hellman key exchange whose secret keys two RC4 streams).
//
// The client calls start() and sends what it returns; both sides feed what
// they receive and send Step::out. Once Done, bytes past Step::used belong
// to the chunk stream (decrypted with cipherIn() when encrypted).
#include "Rc4.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

namespace rtmp {

class DiffieHellman;

class Handshake {
public:
    enum class Role { Client, Server };
    enum class Result { NeedMore, Done, Error };
    struct Options {
        bool digest = true;      // client: send the digest form
        bool encrypted = false;  // client: ask for the encrypted form (implies digest)
        bool allowEncrypted = true; // server: accept C0 = 6
    };
    struct Step {
        Result result = Result::NeedMore;
        qsizetype used = 0;   // bytes of the input taken
        QByteArray out;       // bytes to send now
        QString error;
    };

    static constexpr int kPacketSize = 1536;

    Handshake(Role role, Options options);
    ~Handshake();

    QByteArray start();                 // client: C0 + C1; server: empty
    Step feed(QByteArrayView data);     // data: everything received and not yet used
    bool isDone() const { return m_state == State::Done; }
    bool isEncrypted() const { return m_encrypted; }
    bool peerUsedDigest() const { return m_peerDigest; }
    // The ciphers of an encrypted handshake, already past the first 1536
    // bytes of key stream; null otherwise. The caller takes them.
    std::unique_ptr<Rc4> takeCipherIn() { return std::move(m_in); }
    std::unique_ptr<Rc4> takeCipherOut() { return std::move(m_out); }

    // Digest helpers, exposed for the tests and the fuzzer.
    // Offset of the 32-byte digest in a 1536-byte C1/S1 by scheme (0 or 1).
    static int digestOffset(QByteArrayView packet, int scheme);
    // Offset of the 128-byte public key in a 1536-byte packet by scheme.
    static int publicKeyOffset(QByteArrayView packet, int scheme);
    // Which scheme's digest verifies with the key (client key for C1, server
    // key for S1); -1 when none does.
    static int findDigest(QByteArrayView packet, bool serverKey);
    // Writes the digest of a 1536-byte C1/S1 at its place for the scheme, as
    // the client (serverKey false) or the server would.
    static void signPacket1(QByteArray &packet, int scheme, bool serverKey);
    // Closes a 1536-byte C2/S2 with the digest keyed by the peer's C1/S1.
    static void signAnswer(QByteArray &answer, QByteArrayView peerPacket1, int peerScheme, bool serverKey);

private:
    enum class State { Start, AwaitPeer1, AwaitPeer2, Done, Failed };
    Step fail(const QString &message);
    Step clientFeed(QByteArrayView data);
    Step serverFeed(QByteArrayView data);
    QByteArray makePacket1(bool digest, bool serverKey, int scheme);
    QByteArray makeAnswer(QByteArrayView peerPacket1, int peerScheme, bool serverKey);
    bool makeCiphers(QByteArrayView peerPacket1, int peerScheme, QString *error);

    Role m_role;
    Options m_opt;
    State m_state = State::Start;
    bool m_encrypted = false;
    bool m_peerDigest = false;
    int m_scheme = 1;
    QByteArray m_own1;                  // our C1 / S1
    std::unique_ptr<DiffieHellman> m_dh;
    std::unique_ptr<Rc4> m_in;
    std::unique_ptr<Rc4> m_out;
};

} // namespace rtmp
