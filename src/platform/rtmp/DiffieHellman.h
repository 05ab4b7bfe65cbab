#pragma once
// Diffie-Hellman over the 1024-bit MODP group (RFC 2409 group 2, generator 2),
// as the encrypted transport's handshake uses it. Keys are 128-byte big-endian.
#include "base/Expected.h"

#include <QByteArray>

namespace rtmp {

class DiffieHellman {
public:
    DiffieHellman();   // makes a fresh private key
    ~DiffieHellman();
    DiffieHellman(const DiffieHellman &) = delete;
    DiffieHellman &operator=(const DiffieHellman &) = delete;

    QByteArray publicKey() const;  // 128 bytes
    // The shared secret with the peer's public key (128 bytes); a key outside
    // 2 .. p-2 is refused.
    base::Expected<QByteArray> sharedSecret(const QByteArray &peerPublicKey) const;

private:
    struct Impl;
    Impl *d;
};

} // namespace rtmp
