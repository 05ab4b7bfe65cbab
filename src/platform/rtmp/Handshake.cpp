#include "Handshake.h"

#include "DiffieHellman.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace rtmp {

namespace {

// The well-known keys of the digest form: a 30-byte (client) or 36-byte
// (server) text, then a common 32-byte tail.
const quint8 kClientKey[62] = {
    0x47, 0x65, 0x6e, 0x75, 0x69, 0x6e, 0x65, 0x20, 0x41, 0x64, 0x6f, 0x62, 0x65, 0x20, 0x46, 0x6c,
    0x61, 0x73, 0x68, 0x20, 0x50, 0x6c, 0x61, 0x79, 0x65, 0x72, 0x20, 0x30, 0x30, 0x31, 0xf0, 0xee,
    0xc2, 0x4a, 0x80, 0x68, 0xbe, 0xe8, 0x2e, 0x00, 0xd0, 0xd1, 0x02, 0x9e, 0x7e, 0x57, 0x6e, 0xec,
    0x5d, 0x2d, 0x29, 0x80, 0x6f, 0xab, 0x93, 0xb8, 0xe6, 0x36, 0xcf, 0xeb, 0x31, 0xae};
const quint8 kServerKey[68] = {
    0x47, 0x65, 0x6e, 0x75, 0x69, 0x6e, 0x65, 0x20, 0x41, 0x64, 0x6f, 0x62, 0x65, 0x20, 0x46, 0x6c,
    0x61, 0x73, 0x68, 0x20, 0x4d, 0x65, 0x64, 0x69, 0x61, 0x20, 0x53, 0x65, 0x72, 0x76, 0x65, 0x72,
    0x20, 0x30, 0x30, 0x31, 0xf0, 0xee, 0xc2, 0x4a, 0x80, 0x68, 0xbe, 0xe8, 0x2e, 0x00, 0xd0, 0xd1,
    0x02, 0x9e, 0x7e, 0x57, 0x6e, 0xec, 0x5d, 0x2d, 0x29, 0x80, 0x6f, 0xab, 0x93, 0xb8, 0xe6, 0x36,
    0xcf, 0xeb, 0x31, 0xae};
constexpr int kClientTextLen = 30;
constexpr int kServerTextLen = 36;
constexpr int kDigestLen = 32;
constexpr int kKeyLen = 128;
constexpr int P = Handshake::kPacketSize;

QByteArrayView key(bool server, bool full)
{
    if (server)
        return QByteArrayView(reinterpret_cast<const char *>(kServerKey), full ? 68 : kServerTextLen);
    return QByteArrayView(reinterpret_cast<const char *>(kClientKey), full ? 62 : kClientTextLen);
}

QByteArray hmac(QByteArrayView k, QByteArrayView msg)
{
    return QMessageAuthenticationCode::hash(msg.toByteArray(), k.toByteArray(), QCryptographicHash::Sha256);
}

int sum4(QByteArrayView p, int at)
{
    return quint8(p[at]) + quint8(p[at + 1]) + quint8(p[at + 2]) + quint8(p[at + 3]);
}

// HMAC over the packet without its digest bytes.
QByteArray packetDigest(QByteArrayView packet, int offset, QByteArrayView k)
{
    QByteArray msg;
    msg.reserve(P - kDigestLen);
    msg.append(packet.first(offset));
    msg.append(packet.sliced(offset + kDigestLen));
    return hmac(k, msg);
}

QByteArray randomBytes(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    auto *gen = QRandomGenerator::system();
    for (int i = 0; i < n; ++i)
        b[i] = char(gen->generate() & 0xff);
    return b;
}

void putBe32(QByteArray &b, int at, quint32 v)
{
    b[at] = char(v >> 24);
    b[at + 1] = char(v >> 16);
    b[at + 2] = char(v >> 8);
    b[at + 3] = char(v);
}

} // namespace

int Handshake::digestOffset(QByteArrayView p, int scheme)
{
    return scheme == 0 ? sum4(p, 8) % 728 + 12 : sum4(p, 772) % 728 + 776;
}

int Handshake::publicKeyOffset(QByteArrayView p, int scheme)
{
    return scheme == 0 ? sum4(p, 1532) % 632 + 772 : sum4(p, 768) % 632 + 8;
}

int Handshake::findDigest(QByteArrayView packet, bool serverKey)
{
    if (packet.size() < P)
        return -1;
    for (int scheme : {0, 1}) {
        const int off = digestOffset(packet, scheme);
        if (packetDigest(packet, off, key(serverKey, false)) == packet.sliced(off, kDigestLen))
            return scheme;
    }
    return -1;
}

void Handshake::signPacket1(QByteArray &packet, int scheme, bool serverKey)
{
    if (packet.size() < P)
        return;
    const int off = digestOffset(packet, scheme);
    packet.replace(off, kDigestLen, packetDigest(packet, off, key(serverKey, false)));
}

void Handshake::signAnswer(QByteArray &answer, QByteArrayView peer1, int peerScheme, bool serverKey)
{
    if (answer.size() < P || peer1.size() < P)
        return;
    const QByteArray k = hmac(key(serverKey, true), peer1.sliced(digestOffset(peer1, peerScheme), kDigestLen));
    answer.replace(P - kDigestLen, kDigestLen, hmac(k, QByteArrayView(answer).first(P - kDigestLen)));
}

Handshake::Handshake(Role role, Options options) : m_role(role), m_opt(options)
{
    if (m_opt.encrypted)
        m_opt.digest = true;
}

Handshake::~Handshake() = default;

Handshake::Step Handshake::fail(const QString &message)
{
    m_state = State::Failed;
    Step s;
    s.result = Result::Error;
    s.error = QStringLiteral("RTMP handshake: ") + message;
    return s;
}

QByteArray Handshake::makePacket1(bool digest, bool serverKey, int scheme)
{
    QByteArray p = randomBytes(P);
    putBe32(p, 0, 0);
    if (!digest) {
        putBe32(p, 4, 0);
        return p;
    }
    // A non-zero version marks the digest form.
    if (serverKey)
        putBe32(p, 4, 0x04050001);
    else
        putBe32(p, 4, 0x09007c02);
    if (m_encrypted) {
        m_dh = std::make_unique<DiffieHellman>();
        p.replace(publicKeyOffset(p, scheme), kKeyLen, m_dh->publicKey());
    }
    signPacket1(p, scheme, serverKey);
    return p;
}

// C2/S2 of the digest form: random bytes closed by a digest keyed with the
// peer's packet-1 digest.
QByteArray Handshake::makeAnswer(QByteArrayView peer1, int peerScheme, bool serverKey)
{
    if (peerScheme < 0)
        return peer1.toByteArray(); // plain form: echo
    QByteArray a = randomBytes(P);
    signAnswer(a, peer1, peerScheme, serverKey);
    return a;
}

static bool answerMatches(QByteArrayView answer, QByteArrayView own1, int ownScheme, bool peerServerKey)
{
    const int off = Handshake::digestOffset(own1, ownScheme);
    const QByteArray k = hmac(key(peerServerKey, true), own1.sliced(off, kDigestLen));
    return hmac(k, answer.first(P - kDigestLen)) == answer.sliced(P - kDigestLen);
}

bool Handshake::makeCiphers(QByteArrayView peer1, int peerScheme, QString *error)
{
    const QByteArray peerKey = peer1.sliced(publicKeyOffset(peer1, peerScheme), kKeyLen).toByteArray();
    auto secret = m_dh->sharedSecret(peerKey);
    if (!secret) {
        *error = secret.error();
        return false;
    }
    const QByteArray ownKey = m_dh->publicKey();
    // Each side sends with the key made from the other side's public key.
    m_out = std::make_unique<Rc4>(hmac(*secret, peerKey).left(16));
    m_in = std::make_unique<Rc4>(hmac(*secret, ownKey).left(16));
    m_out->skip(P);
    m_in->skip(P);
    return true;
}

QByteArray Handshake::start()
{
    if (m_role != Role::Client || m_state != State::Start)
        return {};
    m_encrypted = m_opt.encrypted;
    m_scheme = m_encrypted ? 1 : 0;
    m_own1 = makePacket1(m_opt.digest, false, m_scheme);
    m_state = State::AwaitPeer1;
    QByteArray out;
    out.append(char(m_encrypted ? 6 : 3));
    out.append(m_own1);
    return out;
}

Handshake::Step Handshake::feed(QByteArrayView data)
{
    if (m_state == State::Failed)
        return fail(QStringLiteral("already failed"));
    if (m_state == State::Done) {
        Step s;
        s.result = Result::Done;
        return s;
    }
    return m_role == Role::Client ? clientFeed(data) : serverFeed(data);
}

Handshake::Step Handshake::clientFeed(QByteArrayView data)
{
    if (m_state == State::Start)
        return fail(QStringLiteral("start() was not called"));
    if (data.size() < 1)
        return {};
    const quint8 version = quint8(data[0]);
    const quint8 expected = m_encrypted ? 6 : 3;
    if (version != expected)
        return fail(QStringLiteral("server answered version %1, expected %2").arg(version).arg(expected));
    if (data.size() < 1 + 2 * P)
        return {};
    const QByteArrayView s1 = data.sliced(1, P);
    const QByteArrayView s2 = data.sliced(1 + P, P);
    const bool serverDigestForm = sum4(s1, 4) != 0;
    const int serverScheme = serverDigestForm && m_opt.digest ? findDigest(s1, true) : -1;
    m_peerDigest = serverScheme >= 0;
    if (m_encrypted && !m_peerDigest)
        return fail(QStringLiteral("S1 of the encrypted form carries no valid digest"));
    if (m_opt.digest && m_peerDigest && !answerMatches(s2, m_own1, m_scheme, true) && s2 != QByteArrayView(m_own1))
        return fail(QStringLiteral("S2 digest does not match C1"));
    Step s;
    if (m_encrypted && !makeCiphers(s1, serverScheme, &s.error))
        return fail(s.error);
    s.out = makeAnswer(s1, serverScheme, false);
    s.used = 1 + 2 * P;
    s.result = Result::Done;
    m_state = State::Done;
    return s;
}

Handshake::Step Handshake::serverFeed(QByteArrayView data)
{
    if (m_state == State::Start) {
        if (data.size() < 1)
            return {};
        const quint8 version = quint8(data[0]);
        if (version == 6 && m_opt.allowEncrypted)
            m_encrypted = true;
        else if (version != 3)
            return fail(QStringLiteral("client asked for version %1").arg(version));
        if (data.size() < 1 + P)
            return {};
        const QByteArrayView c1 = data.sliced(1, P);
        const int clientScheme = sum4(c1, 4) != 0 ? findDigest(c1, false) : -1;
        m_peerDigest = clientScheme >= 0;
        if (m_encrypted && !m_peerDigest)
            return fail(QStringLiteral("C1 of the encrypted form carries no valid digest"));
        m_scheme = m_peerDigest ? clientScheme : 0;
        m_own1 = makePacket1(m_peerDigest, true, m_scheme);
        Step s;
        if (m_encrypted && !makeCiphers(c1, clientScheme, &s.error))
            return fail(s.error);
        s.out.append(char(m_encrypted ? 6 : 3));
        s.out.append(m_own1);
        s.out.append(makeAnswer(c1, clientScheme, true));
        s.used = 1 + P;
        m_state = State::AwaitPeer2;
        // C2 may have come with C1.
        Step rest = serverFeed(data.sliced(s.used));
        if (rest.result == Result::Error)
            return rest;
        s.used += rest.used;
        s.result = rest.result;
        return s;
    }
    // AwaitPeer2: C2 is taken as it comes; clients differ in what they put there.
    if (data.size() < P)
        return {};
    Step s;
    s.used = P;
    s.result = Result::Done;
    m_state = State::Done;
    return s;
}

} // namespace rtmp
