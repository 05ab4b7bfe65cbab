/*
 * Sends delete, render, redo and download requests to the file-storage service and turns each
 * outcome into an event for listeners. Every request first passes guard(), which needs a file
 * domain. Deletes and redos each own their loader and may overlap, while a single render and a
 * single download are held in members that also serve as the busy state. A download runs from the
 * save dialog through startDownload() to a temporary file, and its success, failure and cancel
 * paths all go through releaseDownload(). Results are stored, and the busy state cleared, before
 * the final event, so a listener can read the message or start the next request at once.
 */
#include "ExhibitFileTransfer.h"

#include "FileSizeLabel.h"
#include "FileStorageAddresses.h"
#include "FileStorageTls.h"
#include "SplitStatusReader.h"
#include "remoting/HttpExchange.h"

#include <QSaveFile>
#include <QTcpSocket>
#include <QUrlQuery>

ExhibitFileTransfer &ExhibitFileTransfer::getInstance()
{
    // Held by pointer and never deleted, so its destructor does not run during static destruction,
    // after the Qt application object may be gone.
    static ExhibitFileTransfer *client = new ExhibitFileTransfer; // lives until the application ends
    return *client;
}

ExhibitFileTransfer::ExhibitFileTransfer(QObject *parent) : QObject(parent) {}

ExhibitFileTransfer::~ExhibitFileTransfer()
{
    // Both releases come first, while the members they use still exist. Uploads still pending are
    // then aborted, skipping exchanges that have already been deleted.
    releaseDownload();
    releaseSplit();
    for (const auto &p : std::as_const(m_pending)) {
        if (p->exchange)
            p->exchange->abort();
    }
}

QString ExhibitFileTransfer::getFileSizeLabel(qint64 bytes, int precision)
{
    return FileSizeLabel::label(bytes, precision);
}

// On false the event has already been sent, so callers just return. No error text is set for this
// case.
bool ExhibitFileTransfer::guard()
{
    if (!fileDomain().isEmpty())
        return true;
    dispatch(FILE_DOMAIN_MISSING);
    return false;
}

QUrl ExhibitFileTransfer::transferUrl(bool carriesSecret) const
{
    const QString address = transferFileURL();
    return QUrl(carriesSecret ? FileStorageAddresses::secured(address) : address);
}

// The match is case-sensitive and needs the full stop: " OK. 12" passes, while "OK" and "ok."
// fail.
bool ExhibitFileTransfer::isSuccessAnswer(const QString &text)
{
    return text.trimmed().startsWith(QStringLiteral("OK."));
}

void ExhibitFileTransfer::deleteFile(qint64 fileId)
{
    if (!guard())
        return;
    ExternalContentLoader::Fields fields{{QStringLiteral("action"), QStringLiteral("delete")},
                                         {QStringLiteral("fid"), QString::number(fileId)}};
    // The same hasKey() test adds the key and picks the secured address below, so the two must
    // stay in step.
    if (hasKey())
        fields.append({QStringLiteral("dskey"), *m_dskey});
    auto *loader = new ExternalContentLoader(transferUrl(hasKey()), QStringLiteral("POST"), fields, QStringLiteral("object"), this,
                                             m_stallTimeoutMs);
    connect(loader, &ExternalContentLoader::contentReady, this, [this, loader] {
        loader->deleteLater();
        if (isSuccessAnswer(loader->text())) {
            m_resultMessage = QStringLiteral("Delete Success: ") + loader->text();
            dispatch(FILE_DELETE_SUCCESS);
        } else {
            // An answer did arrive but was not the success form, so its text becomes the error
            // message.
            m_errorMessage = loader->text();
            dispatch(FILE_DELETE_ERROR);
        }
    });
    connect(loader, &ExternalContentLoader::contentError, this, [this, loader] {
        loader->deleteLater();
        m_errorMessage = loader->errorMessage();
        dispatch(FILE_DELETE_ERROR);
    });
}

void ExhibitFileTransfer::renderFile(const QString &source, const QString &meetingId, const QString &exhibitId,
                                     const QString &fileName, const QString &extension)
{
    if (!guard())
        return;
    // One render at a time: the running loader is the lock, and a second call reports it without
    // disturbing the first.
    if (m_render) {
        dispatch(FILE_RENDER_IN_PROGRESS);
        return;
    }
    ExternalContentLoader::Fields fields{{QStringLiteral("action"), QStringLiteral("render")},
                                         {QStringLiteral("source"), source},
                                         {QStringLiteral("mtgid"), meetingId},
                                         {QStringLiteral("xfid"), exhibitId},
                                         {QStringLiteral("filename"), fileName},
                                         {QStringLiteral("ext"), extension}};
    if (hasKey())
        fields.append({QStringLiteral("dskey"), *m_dskey});
    m_render = new ExternalContentLoader(transferUrl(hasKey()), QStringLiteral("POST"), fields, QStringLiteral("object"), this,
                                         m_stallTimeoutMs);
    // Shared end of both signals. m_render is emptied first so a listener may start another render
    // from the event, and the loader is deleted later because this runs inside its own signal.
    const auto outcome = [this](bool answered) {
        ExternalContentLoader *loader = std::exchange(m_render, nullptr);
        QString type;
        if (answered && isSuccessAnswer(loader->text())) {
            m_resultMessage = QStringLiteral("Render Success: ") + loader->text();
            type = FILE_RENDER_SUCCESS;
        } else {
            m_errorMessage = answered ? loader->text() : loader->errorMessage();
            type = FILE_RENDER_ERROR;
        }
        loader->deleteLater();
        dispatch(type);
    };
    connect(m_render, &ExternalContentLoader::contentReady, this, [outcome] { outcome(true); });
    connect(m_render, &ExternalContentLoader::contentError, this, [outcome] { outcome(false); });
}

void ExhibitFileTransfer::cancelRender()
{
    if (!m_render)
        return;
    ExternalContentLoader *loader = std::exchange(m_render, nullptr);
    // Disconnected before cancelling, so a signal raised by the cancel cannot reach the outcome
    // handler, which would find m_render already null.
    loader->disconnect(this);
    loader->cancelLoadRequest();
    loader->deleteLater();
    dispatch(FILE_RENDER_CANCEL);
}

// Sends no key, so the configured scheme is kept. Any answer that arrives counts as complete, and
// listeners must read resultMessage() to learn what the service said.
void ExhibitFileTransfer::redoFileSplit(qint64 fileId)
{
    if (!guard())
        return;
    const ExternalContentLoader::Fields fields{{QStringLiteral("action"), QStringLiteral("redo")},
                                               {QStringLiteral("fid"), QString::number(fileId)}};
    auto *loader = new ExternalContentLoader(transferUrl(false), QStringLiteral("POST"), fields, QStringLiteral("object"), this,
                                             m_stallTimeoutMs);
    connect(loader, &ExternalContentLoader::contentReady, this, [this, loader] {
        loader->deleteLater();
        m_resultMessage = loader->text();
        dispatch(FILE_REDO_COMPLETE);
    });
    connect(loader, &ExternalContentLoader::contentError, this, [this, loader] {
        loader->deleteLater();
        m_errorMessage = loader->errorMessage();
        dispatch(FILE_REDO_ERROR);
    });
}

// Download.

void ExhibitFileTransfer::downloadFile(qint64 fileId, const QString &suggestedName)
{
    if (!guard())
        return;
    if (m_isDownloading) {
        dispatch(FILE_DOWNLOAD_IN_PROGRESS);
        return;
    }
    m_downloadHandle = true;
    QUrl url = transferUrl(hasKey());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("action"), QStringLiteral("download"));
    query.addQueryItem(QStringLiteral("fid"), QString::number(fileId));
    // Encoded beforehand because QUrlQuery leaves a plus sign as it is, and a server may read that
    // as a space. A key "a+b&c" goes out as "a%2Bb%26c".
    if (hasKey())
        query.addQueryItem(QStringLiteral("dskey"), QString::fromLatin1(QUrl::toPercentEncoding(*m_dskey)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    // Ties the dialog's answer to this call. If two calls are made before any choice, they take
    // tokens 1 and 2, and the answer to the first is dropped because the member now holds 2.
    const quint64 token = ++m_downloadToken;
    QPointer<ExhibitFileTransfer> self(this);
    FileDialogs::instance().chooseSaveFile(suggestedName, [self, token, url](const QString &target) {
        // The client may be gone, or another download may have begun, by the time the user
        // answers.
        if (!self || token != self->m_downloadToken || self->m_isDownloading)
            return;
        if (target.isEmpty()) {
            self->releaseDownload();
            self->dispatch(FILE_DOWNLOAD_CANCEL);
            return;
        }
        self->startDownload(url, target);
    });
}

void ExhibitFileTransfer::startDownload(const QUrl &url, const QString &target)
{
    m_downloadFile = std::make_unique<QSaveFile>(target);
    if (!m_downloadFile->open(QIODevice::WriteOnly)) {
        // Read before the release, which destroys the file object that holds the text.
        const QString why = m_downloadFile->errorString();
        releaseDownload();
        m_errorMessage = QStringLiteral("Error #2038: cannot write %1: %2").arg(target, why);
        dispatch(FILE_DOWNLOAD_ERROR);
        return;
    }
    // Set before the event, since cancelDownload() does nothing while this is false.
    m_isDownloading = true;
    dispatch(FILE_DOWNLOAD_BEGIN);
    if (!m_isDownloading)
        return; // a listener cancelled
    m_download = new remoting::HttpExchange(this);
    m_download->setLimits(64 * 1024, kMaxTransferBytes);
    m_download->setStreaming(true);
    m_download->setTlsConfiguration(FileStorageTls::configuration());
    connect(m_download, &remoting::HttpExchange::headerReceived, this, [this] {
        const int status = m_download->head().status;
        // Refused at the header, so the body of an error page is not saved as the user's file.
        if (status < 200 || status > 299) {
            m_download->abort();
            downloadFailed(QStringLiteral("Error #2032: the service answered %1").arg(status));
        }
    });
    connect(m_download, &remoting::HttpExchange::bodyReceived, this, [this](const QByteArray &bytes) {
        // Each block restarts the wait, so the limit applies to the gap between blocks and not to
        // the whole download.
        armDownloadStall();
        if (m_downloadFile->write(bytes) != bytes.size()) {
            m_download->abort();
            downloadFailed(QStringLiteral("Error #2038: ") + m_downloadFile->errorString());
            return;
        }
        // A missing or unreadable length gives a total of 0, which listeners must take as unknown.
        bool ok = false;
        const qint64 total = m_download->head().value("Content-Length").toLongLong(&ok);
        dispatch(FILE_PROGRESS, m_download->bodyBytes(), ok ? total : 0);
    });
    connect(m_download, &remoting::HttpExchange::finished, this, [this] {
        if (!m_download)
            return;
        if (m_download->state() != remoting::HttpExchange::State::Done) {
            downloadFailed(QStringLiteral("Error #2032: ") + m_download->error());
            return;
        }
        // Only here does the temporary file take the place of the chosen one.
        if (!m_downloadFile->commit()) {
            downloadFailed(QStringLiteral("Error #2038: ") + m_downloadFile->errorString());
            return;
        }
        // Dropped after the commit, so releaseDownload() finds no file to cancel.
        m_downloadFile.reset();
        releaseDownload();
        dispatch(FILE_DOWNLOAD_COMPLETE);
    });
    m_download->start(url, remoting::HttpExchange::request("GET", url, {}, {}));
    armDownloadStall();
}

void ExhibitFileTransfer::armDownloadStall()
{
    // Zero or less turns the stall limit off.
    if (m_stallTimeoutMs <= 0)
        return;
    m_downloadStall = clk::Clock::instance().singleShot(m_stallTimeoutMs, [this] {
        if (m_download)
            m_download->abort();
        downloadFailed(QStringLiteral("Error #2032: no data for %1 ms").arg(m_stallTimeoutMs));
    }, this);
}

void ExhibitFileTransfer::downloadFailed(const QString &why)
{
    // Released before the event, so listeners see isDownloading() as false and may retry at once.
    releaseDownload();
    m_errorMessage = why;
    dispatch(FILE_DOWNLOAD_ERROR);
}

// Works from any state, including before a file or exchange exists. The exchange is disconnected
// before the abort so its signals cannot re-enter the handlers, and deleted later because this may
// run inside one of them.
void ExhibitFileTransfer::releaseDownload()
{
    m_downloadStall.stop();
    if (m_download) {
        m_download->disconnect(this);
        m_download->abort();
        m_download->deleteLater();
    }
    m_download = nullptr;
    if (m_downloadFile)
        m_downloadFile->cancelWriting(); // the chosen file stays as it was
    m_downloadFile.reset();
    m_isDownloading = false;
    m_downloadHandle = false;
    ++m_downloadToken; // an open dialog's answer is forgotten
}

// Acts only once a file has been chosen; an open save dialog is left to the user.
void ExhibitFileTransfer::cancelDownload()
{
    if (!m_isDownloading)
        return;
    releaseDownload();
    dispatch(FILE_DOWNLOAD_CANCEL);
}
