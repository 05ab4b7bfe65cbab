/*
 * Makes a Diffie-Hellman key pair and derives shared secrets through a table of functions loaded
 * from a separate module. Construction does not report a failed load or key; the object then holds
 * no key, and sharedSecret() returns the reason as an error.
 */
#include "DiffieHellman.h"

#include "base/AppModule.h"
#include "dh/DiffieHellmanOps.h"


namespace rtmp {

namespace {

constexpr int kKeyLen = 128;

using Module = base::AppModule::Loaded<TellDiffieHellmanOps>;

// The key-exchange module, loaded once on the first key: OpenSSL stays out
// of the start of every program that might speak the encrypted form.
const Module &module()
{
#ifdef TELL_DH_MODULE_PATH
    static const base::AppModule where{"TELL_DH_MODULE", QStringLiteral(TELL_DH_MODULE_NAME),
                                        QStringLiteral(TELL_DH_INSTALL_DIR), QStringLiteral(TELL_DH_MODULE_PATH)};
#else
    static const base::AppModule where{"TELL_DH_MODULE", QString(), QString(), QString()};
#endif
    // A function-local static, so the load is tried once per process, and a failed attempt is
    // remembered along with its error.
    static const Module m = where.load<TellDiffieHellmanOps>("tell_rtmp_dh_ops", "rtmp: key-exchange");
    return m;
}

} // namespace

struct DiffieHellman::Impl {
    void *key = nullptr;
    QByteArray publicKey = QByteArray(kKeyLen, '\0');
};

DiffieHellman::DiffieHellman() : d(new Impl)
{
    // make() receives the buffer for the public half and returns the handle that later calls need.
    if (const TellDiffieHellmanOps *ops = module().ops)
        d->key = ops->make(reinterpret_cast<unsigned char *>(d->publicKey.data()));
}

DiffieHellman::~DiffieHellman()
{
    // A key exists only if the module was loaded, so ops needs no check of its own here.
    if (d->key)
        module().ops->release(d->key);
    delete d;
}

QByteArray DiffieHellman::publicKey() const
{
    return d->publicKey;
}

base::Expected<QByteArray> DiffieHellman::sharedSecret(const QByteArray &peerPublicKey) const
{
    if (!d->key) {
        // Tells the two causes apart: the module is there but gave no key, or it could not be
        // loaded.
        const QString why = module().ops ? QStringLiteral("no key could be made") : module().error;
        return base::fail(QStringLiteral("RTMPE handshake: no key exchange (%1)").arg(why));
    }
    QByteArray out(kKeyLen, '\0');
    if (!module().ops->sharedSecret(d->key, reinterpret_cast<const unsigned char *>(peerPublicKey.constData()),
                                    int(peerPublicKey.size()), reinterpret_cast<unsigned char *>(out.data())))
        return base::fail(QStringLiteral("RTMPE handshake: the peer's public key is out of range"));
    return out;
}

} // namespace rtmp
