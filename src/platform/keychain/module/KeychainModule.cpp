// The keychain module: the layer's jobs over QtKeychain and the desktop's
// Secret Service, never with QtKeychain's plain-text fallback.
#include "KeychainOps.h"

#include <qt6keychain/keychain.h>

namespace {

using keychain::KeychainOps;

// Folds the library's error codes into the layer's outcomes; both kinds of denial become Denied,
// and a code not listed becomes Failed.
int outcomeOf(const QKeychain::Job *job)
{
    switch (job->error()) {
    case QKeychain::NoError:
        return KeychainOps::Done;
    case QKeychain::EntryNotFound:
        return KeychainOps::NotFound;
    case QKeychain::NoBackendAvailable:
        return KeychainOps::NoBackend;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return KeychainOps::Denied;
    default:
        return KeychainOps::Failed;
    }
}

// Builds the job for `kind`, sets it up and starts it; the answer comes through `finished`. A kind
// that is neither Write nor Read deletes the entry.
void start(int kind, const QString &service, const QString &key, const QString &secret, KeychainOps::Finished finished)
{
    QKeychain::Job *job = nullptr;
    switch (kind) {
    case KeychainOps::Write: {
        auto *write = new QKeychain::WritePasswordJob(service);
        write->setTextData(secret);
        job = write;
        break;
    }
    case KeychainOps::Read:
        job = new QKeychain::ReadPasswordJob(service);
        break;
    default:
        job = new QKeychain::DeletePasswordJob(service);
        break;
    }
    job->setKey(key);
    // The job frees itself after it has finished, so nothing here keeps or deletes the pointer.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    // The callback is moved into the connection and lives as long as the job does. It must be
    // connected before start() so that no result is missed.
    QObject::connect(job, &QKeychain::Job::finished, job, [kind, finished = std::move(finished)](QKeychain::Job *j) {
        const int outcome = outcomeOf(j);
        const QString text = outcome == KeychainOps::Done ? QString() : j->errorString();
        // The cast holds only for a Read job, so `kind` is checked first; other jobs and failed
        // reads hand over an empty string.
        const QString read = kind == KeychainOps::Read && outcome == KeychainOps::Done
                                 ? static_cast<QKeychain::ReadPasswordJob *>(j)->textData()
                                 : QString();
        finished(outcome, text, read);
    });
    job->start();
}

const KeychainOps kOps{start};

} // namespace

extern "C" __attribute__((visibility("default"))) const keychain::KeychainOps *tell_keychain_ops()
{
    return &kOps;
}
