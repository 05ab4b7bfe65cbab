#pragma once
// What the keychain module (libtell_keychain.so, QtKeychain's side) offers
// the keychain layer that loads it: one secret-service job at a time. Both
// sides are built together, so the values are Qt's own.
#include <QString>
#include <functional>

namespace keychain {

struct KeychainOps {
    enum Kind { Write, Read, Remove };
    enum Outcome { Done, NotFound, NoBackend, Denied, Failed };
    // Called once, on the event thread, when the job has ended: its outcome,
    // the secret service's own words, and (a read that was Done) the secret.
    using Finished = std::function<void(int outcome, const QString &text, const QString &secret)>;
    void (*start)(int kind, const QString &service, const QString &key, const QString &secret, Finished finished);
};

} // namespace keychain

// The module's one exported symbol.
extern "C" {
typedef const keychain::KeychainOps *(*TellKeychainOpsGetter)();
}
