#include "DiffieHellman.h"

#include <openssl/bn.h>
#include <openssl/rand.h>

namespace rtmp {

struct DiffieHellman::Impl {
    BIGNUM *p = nullptr;
    BIGNUM *g = nullptr;
    BIGNUM *priv = nullptr;
    BIGNUM *pub = nullptr;
    BN_CTX *ctx = nullptr;
};

static QByteArray toFixed(const BIGNUM *n)
{
    QByteArray out(128, '\0');
    BN_bn2binpad(n, reinterpret_cast<unsigned char *>(out.data()), 128);
    return out;
}

DiffieHellman::DiffieHellman() : d(new Impl)
{
    d->ctx = BN_CTX_new();
    d->p = BN_get_rfc2409_prime_1024(nullptr);
    d->g = BN_new();
    BN_set_word(d->g, 2);
    d->priv = BN_new();
    BN_rand(d->priv, 1024 - 1, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ANY);
    d->pub = BN_new();
    BN_mod_exp(d->pub, d->g, d->priv, d->p, d->ctx);
}

DiffieHellman::~DiffieHellman()
{
    BN_free(d->p);
    BN_free(d->g);
    BN_clear_free(d->priv);
    BN_free(d->pub);
    BN_CTX_free(d->ctx);
    delete d;
}

QByteArray DiffieHellman::publicKey() const
{
    return toFixed(d->pub);
}

base::Expected<QByteArray> DiffieHellman::sharedSecret(const QByteArray &peerPublicKey) const
{
    BIGNUM *peer = BN_bin2bn(reinterpret_cast<const unsigned char *>(peerPublicKey.constData()),
                             int(peerPublicKey.size()), nullptr);
    BIGNUM *limit = BN_dup(d->p);
    BN_sub_word(limit, 1);
    const bool valid = peer && BN_cmp(peer, BN_value_one()) > 0 && BN_cmp(peer, limit) < 0;
    BN_free(limit);
    if (!valid) {
        BN_free(peer);
        return base::fail(QStringLiteral("RTMPE handshake: the peer's public key is out of range"));
    }
    BIGNUM *secret = BN_new();
    BN_mod_exp(secret, peer, d->priv, d->p, d->ctx);
    QByteArray out = toFixed(secret);
    BN_clear_free(secret);
    BN_free(peer);
    return out;
}

} // namespace rtmp
