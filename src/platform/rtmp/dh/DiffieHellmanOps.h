#pragma once
// The entry point of the key-exchange module (libtell_rtmp_dh.so): the
// 1024-bit MODP group's arithmetic over OpenSSL, kept out of the app's start
// and loaded by DiffieHellman on its first use. Plain C types only, so either
// side may be built on its own. Keys and secrets are 128-byte big-endian.

extern "C" {

struct TellDiffieHellmanOps {
    // A fresh private key; its public key goes to `publicKey`. Null when the
    // library could not make one.
    void *(*make)(unsigned char *publicKey);
    void (*release)(void *key);
    // The shared secret with the peer's key of `length` bytes into `secret`:
    // 1, or 0 when the peer's key lies outside 2 .. p-2.
    int (*sharedSecret)(const void *key, const unsigned char *peerKey, int length, unsigned char *secret);
};

// The module's one exported symbol.
typedef const TellDiffieHellmanOps *(*TellDiffieHellmanOpsGetter)();
}
