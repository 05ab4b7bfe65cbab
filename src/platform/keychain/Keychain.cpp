#include "Keychain.h"

#include "base/AppModule.h"
#include "clock/Clock.h"
#include "module/KeychainOps.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>

namespace keychain {

namespace {

const QString kSecretService = QStringLiteral("org.freedesktop.secrets");

// Whether a secret service can be reached, without starting anything: with
// no session bus address (nor the usual socket under XDG_RUNTIME_DIR) the
// D-Bus library would try to launch a bus of its own, and print about it.
bool secretServiceRunning()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        && (runtime.isEmpty() || !QFileInfo(runtime + QStringLiteral("/bus")).exists()))
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(kSecretService).value())
        return true;
    return bus.interface()->activatableServiceNames().value().contains(kSecretService);
}

using Loaded = base::AppModule::Loaded<KeychainOps>;

// The module, loaded once, by the first job that has a secret service to
// talk to.
const Loaded &module()
{
#ifdef TELL_KEYCHAIN_MODULE_PATH
    static const base::AppModule where{"TELL_KEYCHAIN_MODULE", QStringLiteral(TELL_KEYCHAIN_MODULE_NAME),
                                        QStringLiteral(TELL_KEYCHAIN_INSTALL_DIR), QStringLiteral(TELL_KEYCHAIN_MODULE_PATH)};
#else
    static const base::AppModule where{"TELL_KEYCHAIN_MODULE", QString(), QString(), QString()};
#endif
    static const Loaded loaded = where.load<KeychainOps>("tell_keychain_ops", "keychain:");
    return loaded;
}

// What went wrong, as the layer says it; empty when the job was done.
QString describe(int outcome, const QString &text)
{
    switch (outcome) {
    case KeychainOps::Done:
    case KeychainOps::NotFound:
        return {};
    case KeychainOps::NoBackend:
        return QStringLiteral("keychain: no secret service is available (%1)").arg(text);
    case KeychainOps::Denied:
        return QStringLiteral("keychain: access denied (%1)").arg(text);
    default:
        return QStringLiteral("keychain: the secret service could not be used (%1)").arg(text);
    }
}

// The outcome of one job, on a later turn of the event loop (even when the
// backend answers inside start()), unless `context` went first: `outcome` is
// a KeychainOps::Outcome, `error` empty unless it failed. Without a secret
// service no job is started (and no module loaded): the one clear reason.
using Outcome = std::function<void(int outcome, const QString &error, const QString &secret)>;

void run(int kind, const QString &service, const QString &key, const QString &secret, const QObject *context, Outcome done)
{
    const bool hasContext = context != nullptr;
    QPointer<const QObject> guard(context);
    auto later = [done, guard, hasContext](int outcome, const QString &error, const QString &value) {
        clk::Clock::instance().defer([=] {
            if (hasContext && !guard)
                return;
            done(outcome, error, value);
        });
    };
    if (!secretServiceRunning()) {
        later(KeychainOps::Failed, QString::fromLatin1(Keychain::kNoService), QString());
        return;
    }
    const Loaded &m = module();
    if (!m.ops) {
        later(KeychainOps::Failed, QStringLiteral("keychain: the keychain module could not be loaded (%1)").arg(m.error), QString());
        return;
    }
    m.ops->start(kind, service, key, secret, [later](int outcome, const QString &text, const QString &value) {
        later(outcome, describe(outcome, text), value);
    });
}

} // namespace

Keychain::Keychain(QString service, QObject *parent) : QObject(parent), m_service(std::move(service)) {}

void Keychain::holdJobs()
{
    m_held = true;
}

void Keychain::releaseJobs()
{
    m_held = false;
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    for (const Waiting &w : waiting) {
        if (!w.hasContext || w.context)
            w.job(w.context.data());
    }
}

void Keychain::whenReleased(const QObject *context, std::function<void(const QObject *)> job)
{
    if (!m_held) {
        job(context);
        return;
    }
    m_waiting.append({context, context != nullptr, std::move(job)});
}

void Keychain::write(const QString &key, const QString &secret, Done done, const QObject *context)
{
    whenReleased(context, [service = m_service, key, secret, done](const QObject *context) {
        run(KeychainOps::Write, service, key, secret, context, [done](int outcome, const QString &error, const QString &) {
            if (done)
                done(outcome == KeychainOps::Done ? base::Status() : base::Status(base::fail(error)));
        });
    });
}

void Keychain::read(const QString &key, ReadDone done, const QObject *context)
{
    whenReleased(context, [service = m_service, key, done](const QObject *context) {
        run(KeychainOps::Read, service, key, QString(), context, [done](int outcome, const QString &error, const QString &secret) {
            if (!done)
                return;
            if (outcome == KeychainOps::Done)
                done(std::optional<QString>(secret));
            else if (outcome == KeychainOps::NotFound)
                done(std::optional<QString>());
            else
                done(base::fail(error));
        });
    });
}

void Keychain::remove(const QString &key, Done done, const QObject *context)
{
    whenReleased(context, [service = m_service, key, done](const QObject *context) {
        run(KeychainOps::Remove, service, key, QString(), context, [done](int outcome, const QString &error, const QString &) {
            if (done)
                done(outcome == KeychainOps::Done || outcome == KeychainOps::NotFound ? base::Status()
                                                                                       : base::Status(base::fail(error)));
        });
    });
}

} // namespace keychain
