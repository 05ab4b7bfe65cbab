#include "DiffieHellman.h"

#include "base/AppModule.h"
#include "dh/DiffieHellmanOps.h"

#include <QDebug>

namespace rtmp {

namespace {

constexpr int kKeyLen = 128;

struct Module {
    const TellDiffieHellmanOps *ops = nullptr;
    QString error;
};

// The key-exchange module, loaded once on the first key: OpenSSL stays out
// of the start of every program that might speak the encrypted form.
const Module &module()
{
    static const Module m = [] {
        Module loaded;
#ifdef TELL_DH_MODULE_PATH
        const base::AppModule where{"TELL_DH_MODULE", QStringLiteral(TELL_DH_MODULE_NAME), QStringLiteral(TELL_DH_INSTALL_DIR),
                                    QStringLiteral(TELL_DH_MODULE_PATH)};
#else
        const base::AppModule where{"TELL_DH_MODULE", QString(), QString(), QString()};
#endif
        auto get = reinterpret_cast<TellDiffieHellmanOpsGetter>(where.resolve("tell_rtmp_dh_ops", &loaded.error));
        loaded.ops = get ? get() : nullptr;
        if (!loaded.ops) {
            if (loaded.error.isEmpty())
                loaded.error = QStringLiteral("the key-exchange module has no operations");
            qWarning().noquote() << "rtmp: key-exchange module not loaded:" << loaded.error;
        }
        return loaded;
    }();
    return m;
}

} // namespace

struct DiffieHellman::Impl {
    void *key = nullptr;
    QByteArray publicKey = QByteArray(kKeyLen, '\0');
};

DiffieHellman::DiffieHellman() : d(new Impl)
{
    if (const TellDiffieHellmanOps *ops = module().ops)
        d->key = ops->make(reinterpret_cast<unsigned char *>(d->publicKey.data()));
}

DiffieHellman::~DiffieHellman()
{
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
