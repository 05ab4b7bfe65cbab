#pragma once
// The device's protected key-value store for the secrets that the user lets
// the app remember ("password", "localPassword"). Backed by the desktop's
// Secret Service through QtKeychain; there is no plain-text fallback: when no
// secret service is reachable every operation fails with a clear error.
//
// Every operation is asynchronous: the callback runs later on the event
// thread, never inside the call. If `context` is given and destroyed first,
// the callback does not run. While jobs are held (the app's start, until its
// first screen is painted) operations wait, in order, and start on release.
#include "base/Expected.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace keychain {

class Keychain : public QObject {
    Q_OBJECT
public:
    // `service` names this app's entries in the store.
    explicit Keychain(QString service = QStringLiteral("tellarion"), QObject *parent = nullptr);

    using Done = std::function<void(base::Status)>;
    // A missing key reads as an empty optional, not as an error.
    using ReadDone = std::function<void(base::Expected<std::optional<QString>>)>;

    void write(const QString &key, const QString &secret, Done done, const QObject *context = nullptr);
    void read(const QString &key, ReadDone done, const QObject *context = nullptr);
    // Removing a key that is not stored succeeds.
    void remove(const QString &key, Done done, const QObject *context = nullptr);

    QString service() const { return m_service; }

    void holdJobs();
    void releaseJobs();
    bool jobsHeld() const { return m_held; }

    // The error of every operation when no secret service runs (no session
    // bus, or none on it); nothing is started to look for one.
    static constexpr const char *kNoService = "passwords cannot be remembered: no secret service is running";

private:
    // Runs `job` now, or once released; a job whose context went first is dropped.
    void whenReleased(const QObject *context, std::function<void(const QObject *context)> job);

    QString m_service;
    bool m_held = false;
    struct Waiting {
        QPointer<const QObject> context;
        bool hasContext = false;
        std::function<void(const QObject *)> job;
    };
    QList<Waiting> m_waiting;
};

} // namespace keychain
