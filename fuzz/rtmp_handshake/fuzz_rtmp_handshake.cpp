// Plays arbitrary bytes as the peer's side of a handshake, to a client (of
// each form) and to a server.
#include "rtmp/Handshake.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArrayView input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const bool server = data[0] & 1;
    rtmp::Handshake::Options opt;
    opt.digest = data[0] & 2;
    opt.encrypted = data[0] & 4;
    rtmp::Handshake h(server ? rtmp::Handshake::Role::Server : rtmp::Handshake::Role::Client, opt);
    h.start();
    qsizetype at = 0;
    while (at <= input.size()) {
        auto s = h.feed(input.sliced(at));
        if (s.result != rtmp::Handshake::Result::NeedMore || s.used == 0)
            break;
        at += s.used;
    }
    return 0;
}
