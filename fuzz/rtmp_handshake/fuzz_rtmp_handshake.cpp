// Plays arbitrary bytes as the peer's side of a handshake, to a client (of
// each form) and to a server. The keys of the digest form are public, so the
// harness signs what the input says to sign: random bytes then get past the
// digest checks to the key exchange of the encrypted form, the answers and
// the ciphers, whose streams then run over the rest of the input.
#include "rtmp/Handshake.h"

#include <cstddef>
#include <cstdint>

using rtmp::Handshake;

namespace {
constexpr int P = Handshake::kPacketSize;

// Takes n bytes of the input (zero-padded past its end).
QByteArray take(QByteArrayView in, qsizetype &at, qsizetype n)
{
    QByteArray out = in.sliced(qMin(at, in.size()), qMin(n, qMax<qsizetype>(0, in.size() - at))).toByteArray();
    out.append(QByteArray(n - out.size(), '\0'));
    at += n;
    return out;
}

// A peer's packet 1 from the input, in the digest form when asked.
QByteArray packet1(QByteArrayView in, qsizetype &at, bool sign, int scheme, bool serverKey)
{
    QByteArray p = take(in, at, P);
    if (sign) {
        if (p[4] == 0 && p[5] == 0 && p[6] == 0 && p[7] == 0)
            p[4] = 1; // a non-zero version marks the digest form
        Handshake::signPacket1(p, scheme, serverKey);
    }
    return p;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 flags = data[0];
    const QByteArrayView input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const bool server = flags & 1;
    Handshake::Options opt;
    opt.digest = flags & 2;
    opt.encrypted = flags & 4;
    const bool signFirst = flags & 8, signAnswer = flags & 16, raw = flags & 64;
    const int scheme = (flags >> 5) & 1;
    Handshake h(server ? Handshake::Role::Server : Handshake::Role::Client, opt);
    const QByteArray ours = h.start(); // client: C0 + C1
    QByteArray peer;
    qsizetype at = 0;
    if (raw) {
        peer = input.toByteArray(); // bytes as they come, unsigned
    } else {
        const bool encrypted = server ? (flags & 128) : opt.encrypted;
        peer.append(char(encrypted ? 6 : 3));
        const QByteArray first = packet1(input, at, signFirst, scheme, !server);
        peer += first;
        QByteArray answer = take(input, at, P);
        if (signAnswer && !server && ours.size() > P)
            Handshake::signAnswer(answer, QByteArrayView(ours).sliced(1, P), opt.encrypted ? 1 : 0, true);
        peer += answer;
        peer += input.sliced(qMin(at, input.size())).toByteArray();
    }

    qsizetype used = 0;
    while (used <= peer.size()) {
        auto s = h.feed(QByteArrayView(peer).sliced(used));
        if (s.used < 0 || s.used > peer.size() - used)
            __builtin_trap();
        used += s.used;
        if (s.result == Handshake::Result::Error)
            return 0;
        if (s.result == Handshake::Result::Done)
            break;
        if (s.used == 0)
            return 0;
    }
    if (!h.isDone())
        return 0;
    // What follows the handshake runs through the ciphers of the encrypted form.
    auto in = h.takeCipherIn();
    auto out = h.takeCipherOut();
    if (h.isEncrypted() && (!in || !out))
        __builtin_trap();
    QByteArray rest = QByteArrayView(peer).sliced(used).toByteArray();
    if (in)
        in->apply(rest.data(), rest.size());
    if (out)
        out->apply(rest.data(), rest.size());
    return 0;
}
