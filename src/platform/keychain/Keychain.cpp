#include "Keychain.h"

#include "clock/Clock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <qt6keychain/keychain.h>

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

QString describe(const QKeychain::Job *job)
{
    switch (job->error()) {
    case QKeychain::NoBackendAvailable:
        return QStringLiteral("keychain: no secret service is available (%1)").arg(job->errorString());
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return QStringLiteral("keychain: access denied (%1)").arg(job->errorString());
    default:
        return QStringLiteral("keychain: the secret service could not be used (%1)").arg(job->errorString());
    }
}

// Runs `job`, and hands its outcome to `finish` on a later turn of the
// event loop, even when the backend answers inside start(). Without a
// secret service the job is not started: `fail` gets the one clear reason.
template <typename Finish, typename Fail>
void run(QKeychain::Job *job, const QObject *context, Finish finish, Fail fail)
{
    const bool hasContext = context != nullptr;
    QPointer<const QObject> guard(context);
    if (!secretServiceRunning()) {
        delete job;
        clk::Clock::instance().defer([fail, guard, hasContext] {
            if (hasContext && !guard)
                return;
            fail(QString::fromLatin1(Keychain::kNoService));
        });
        return;
    }
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [finish, guard, hasContext](QKeychain::Job *j) {
        auto outcome = finish(j);
        clk::Clock::instance().defer([outcome = std::move(outcome), guard, hasContext]() mutable {
            if (hasContext && !guard)
                return;
            outcome();
        });
    });
    job->start();
}

} // namespace

Keychain::Keychain(QString service, QObject *parent) : QObject(parent), m_service(std::move(service)) {}

void Keychain::write(const QString &key, const QString &secret, Done done, const QObject *context)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    run(job, context, [done](QKeychain::Job *j) {
        base::Status status = j->error() == QKeychain::NoError ? base::Status() : base::Status(base::fail(describe(j)));
        return std::function<void()>([done, status] { if (done) done(status); });
    }, [done](const QString &why) { if (done) done(base::Status(base::fail(why))); });
}

void Keychain::read(const QString &key, ReadDone done, const QObject *context)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    run(job, context, [done](QKeychain::Job *j) {
        using Result = base::Expected<std::optional<QString>>;
        std::shared_ptr<Result> result;
        if (j->error() == QKeychain::NoError)
            result = std::make_shared<Result>(std::optional<QString>(static_cast<QKeychain::ReadPasswordJob *>(j)->textData()));
        else if (j->error() == QKeychain::EntryNotFound)
            result = std::make_shared<Result>(std::optional<QString>());
        else
            result = std::make_shared<Result>(base::fail(describe(j)));
        return std::function<void()>([done, result] { if (done) done(*result); });
    }, [done](const QString &why) { if (done) done(base::fail(why)); });
}

void Keychain::remove(const QString &key, Done done, const QObject *context)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    run(job, context, [done](QKeychain::Job *j) {
        const bool ok = j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound;
        base::Status status = ok ? base::Status() : base::Status(base::fail(describe(j)));
        return std::function<void()>([done, status] { if (done) done(status); });
    }, [done](const QString &why) { if (done) done(base::Status(base::fail(why))); });
}

} // namespace keychain
