// The key-exchange module: RFC 2409 group 2 (generator 2) over OpenSSL's
// big numbers.
#include "DiffieHellmanOps.h"

#include <openssl/bn.h>

namespace {

constexpr int kKeyLen = 128;

// Owns its three pointers. They start null so that release() can free a key that make() filled
// only in part.
struct Key {
    BIGNUM *p = nullptr;
    BIGNUM *priv = nullptr;
    BN_CTX *ctx = nullptr;
};

void release(void *k)
{
    auto *key = static_cast<Key *>(k);
    if (!key)
        return;
    BN_free(key->p);
    // Wipes the private exponent before its memory goes back to the heap.
    BN_clear_free(key->priv);
    BN_CTX_free(key->ctx);
    delete key;
}

void *make(unsigned char *publicKey)
{
    auto *key = new Key;
    key->ctx = BN_CTX_new();
    key->p = BN_get_rfc2409_prime_1024(nullptr);
    key->priv = BN_new();
    BIGNUM *g = BN_new();
    BIGNUM *pub = BN_new();
    // BN_RAND_TOP_ONE sets the top of 1023 bits, so the exponent is never short and stays below
    // the 1024-bit p. BN_bn2binpad fills short numbers with leading zeros, so the peer gets
    // exactly 128 bytes.
    const bool ok = key->ctx && key->p && key->priv && g && pub && BN_set_word(g, 2)
        && BN_rand(key->priv, 1024 - 1, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ANY)
        && BN_mod_exp(pub, g, key->priv, key->p, key->ctx) && BN_bn2binpad(pub, publicKey, kKeyLen) == kKeyLen;
    BN_free(g);
    BN_free(pub);
    if (!ok) {
        release(key);
        return nullptr;
    }
    return key;
}

int sharedSecret(const void *k, const unsigned char *peerKey, int length, unsigned char *secret)
{
    const auto *key = static_cast<const Key *>(k);
    BIGNUM *peer = BN_bin2bn(peerKey, length, nullptr);
    BIGNUM *limit = BN_dup(key->p);
    // Both bounds are exclusive: 0, 1 and p-1 are refused because their powers are just 0, 1 or
    // p-1, whatever the private key.
    const bool valid = peer && limit && BN_sub_word(limit, 1) && BN_cmp(peer, BN_value_one()) > 0 && BN_cmp(peer, limit) < 0;
    BN_free(limit);
    BIGNUM *s = valid ? BN_new() : nullptr;
    // Scratch space comes from the key's own context, so one key must not serve two threads at
    // once.
    const bool ok = s && BN_mod_exp(s, peer, key->priv, key->p, key->ctx) && BN_bn2binpad(s, secret, kKeyLen) == kKeyLen;
    BN_clear_free(s);
    BN_free(peer);
    return ok ? 1 : 0;
}

const TellDiffieHellmanOps kOps{make, release, sharedSecret};

} // namespace

extern "C" __attribute__((visibility("default"))) const TellDiffieHellmanOps *tell_rtmp_dh_ops()
{
    return &kOps;
}
