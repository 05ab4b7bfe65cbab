#pragma once
// The one client of the file-storage service for the run: the actions of the
// transfer script ("index.php": download, delete, render, redo, upload,
// uploadNow), the split status ("livestat.php"), and the page-image address.
// Every outcome is an event on the client (a type text; the progress events
// carry loaded and total); the texts of the last success and failure stay
// readable.
//
// Files: ExhibitFileTransfer.cpp (settings, events, delete, render, redo,
// download), ExhibitFileTransferSplit.cpp (the split status),
// ExhibitFileTransferUploads.cpp (picking and uploading files).
//
// Safe forms: a request that carries the deposition key or the service's
// session goes over https (an http scheme is raised, with a trace line that
// names no key); delete and render succeed only on the service's success
// form ("OK." at the start of the trimmed answer); an upload succeeds only
// on an answer that names the new file's id; downloads go to a temporary
// file that replaces the chosen one only once whole and answered 2xx; every
// request has a size cap and a stall time-out.
#include "ExternalContentLoader.h"
#include "FileDialogs.h"
#include "FileTransferEvent.h"
#include "clock/Clock.h"
#include "ui/EventTarget.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class QSaveFile;
class QTcpSocket;
class SplitStatusReader;
namespace remoting {
class HttpExchange;
}

class ExhibitFileTransfer : public QObject {
    Q_OBJECT
public:
    static inline const QString DEFAULT_ACCESS_DIRECTORY = QStringLiteral("nstorage");
    static inline const QString DEFAULT_TRANSFER_ACCESS_FILE = QStringLiteral("index.php");
    static inline const QString DEFAULT_EXHIBIT_ACCESS_FILE = QStringLiteral("exhibitImage.php");
    static inline const QString DEFAULT_SPLIT_STATUS_FILE = QStringLiteral("livestat.php");

    static inline const QString FILE_DOMAIN_MISSING = QStringLiteral("fileDomainMissing");
    static inline const QString FILE_DOWNLOAD_IN_PROGRESS = QStringLiteral("fileDownloadInProgress");
    static inline const QString FILE_DOWNLOAD_BEGIN = QStringLiteral("fileDownloadBegin");
    static inline const QString FILE_PROGRESS = QStringLiteral("fileProgress");
    static inline const QString FILE_DOWNLOAD_COMPLETE = QStringLiteral("fileDownloadComplete");
    static inline const QString FILE_DOWNLOAD_CANCEL = QStringLiteral("fileDownloadCancel");
    static inline const QString FILE_DOWNLOAD_ERROR = QStringLiteral("fileDownloadError");
    static inline const QString FILE_UPLOAD_IN_PROGRESS = QStringLiteral("fileUploadInProgress");
    static inline const QString MAX_UPLOAD_BATCH_EXCEEDED = QStringLiteral("maxUploadBatchExceeded");
    static inline const QString FILE_UPLOAD_READY = QStringLiteral("fileUploadReady");
    static inline const QString MAX_UPLOAD_SIZE_EXCEEDED = QStringLiteral("maxUploadSizeExceeded");
    static inline const QString FILE_UPLOAD_BEGIN = QStringLiteral("fileUploadBegin");
    static inline const QString FILE_UPLOAD_SUCCESS = QStringLiteral("fileUploadSuccess");
    static inline const QString FILE_UPLOAD_ERROR = QStringLiteral("fileUploadError");
    static inline const QString FILE_UPLOAD_COMPLETE = QStringLiteral("fileUploadComplete");
    static inline const QString FILE_UPLOAD_CANCEL = QStringLiteral("fileUploadCancel");
    static inline const QString FILE_DELETE_SUCCESS = QStringLiteral("fileDeleteSuccess");
    static inline const QString FILE_DELETE_ERROR = QStringLiteral("fileDeleteError");
    static inline const QString FILE_RENDER_IN_PROGRESS = QStringLiteral("fileRenderInProgress");
    static inline const QString FILE_RENDER_SUCCESS = QStringLiteral("fileRenderSuccess");
    static inline const QString FILE_RENDER_ERROR = QStringLiteral("fileRenderError");
    static inline const QString FILE_RENDER_CANCEL = QStringLiteral("fileRenderCancel");
    static inline const QString FILE_REDO_COMPLETE = QStringLiteral("fileRedoComplete");
    static inline const QString FILE_REDO_ERROR = QStringLiteral("fileRedoError");
    static inline const QString FILE_SPLIT_PROGRESS = QStringLiteral("fileSplitProgress");
    static inline const QString FILE_SPLIT_COMPLETE = QStringLiteral("fileSplitComplete");
    static inline const QString FILE_SPLIT_ERROR = QStringLiteral("fileSplitError");

    static inline const QString NO_FILES_SELECTED = QStringLiteral(
        "No files selected. Please call uploadFiles() first and wait for a fileUploadReady or fileUploadCancel event before proceeding.");

    // Largest download and upload, and the longest wait for the next bytes.
    static constexpr qint64 kMaxTransferBytes = qint64(4) * 1024 * 1024 * 1024;
    static constexpr qint64 kMaxUploadReadBytes = qint64(512) * 1024 * 1024;
    static constexpr int kDefaultStallTimeoutMs = 60000;

    static ExhibitFileTransfer &getInstance();

    // Settings: a text answers its default while unset or empty.
    QString fileProtocol() const { return orDefault(m_protocol, QStringLiteral("http")); }
    void setFileProtocol(const QString &v) { m_protocol = v; }
    QString fileDomain() const { return m_domain; }
    void setFileDomain(const QString &v) { m_domain = v; }
    QString fileDirectory() const { return orDefault(m_directory, DEFAULT_ACCESS_DIRECTORY); }
    void setFileDirectory(const QString &v) { m_directory = v; }
    QString fileTransferName() const { return orDefault(m_transferName, DEFAULT_TRANSFER_ACCESS_FILE); }
    void setFileTransferName(const QString &v) { m_transferName = v; }
    QString fileExhibitName() const { return orDefault(m_exhibitName, DEFAULT_EXHIBIT_ACCESS_FILE); }
    void setFileExhibitName(const QString &v) { m_exhibitName = v; }
    QString fileSplitStatusName() const { return orDefault(m_splitStatusName, DEFAULT_SPLIT_STATUS_FILE); }
    void setFileSplitStatusName(const QString &v) { m_splitStatusName = v; }
    std::optional<QString> dskey() const { return m_dskey; }
    void setDskey(const QString &v) { m_dskey = v; }
    std::optional<QString> sessionID() const { return m_sessionID; }
    void setSessionID(const QString &v) { m_sessionID = v; }
    qint64 maxUploadFileSize() const { return m_maxUploadFileSize; }
    void setMaxUploadFileSize(qint64 v) { m_maxUploadFileSize = v; }
    int maxUploadBatchSize() const { return m_maxUploadBatchSize; }
    void setMaxUploadBatchSize(int v) { m_maxUploadBatchSize = v; }
    bool useStandardUploadQueue() const { return m_useStandardUploadQueue; }
    void setUseStandardUploadQueue(bool v) { m_useStandardUploadQueue = v; }
    // The split-status connection's port (the service's plain port, 80).
    quint16 splitStatusPort() const { return m_splitStatusPort; }
    void setSplitStatusPort(quint16 v) { m_splitStatusPort = v; }
    int stallTimeoutMs() const { return m_stallTimeoutMs; }
    void setStallTimeoutMs(int v) { m_stallTimeoutMs = v; }

    QString transferFileURL() const { return directoryURL() + u'/' + fileTransferName(); }
    QString exhibitFileURL() const { return directoryURL() + u'/' + fileExhibitName(); }

    bool isDownloading() const { return m_isDownloading; }
    bool isRendering() const { return m_render != nullptr; }
    QString resultMessage() const { return m_resultMessage; }
    QString errorMessage() const { return m_errorMessage; }

    void downloadFile(qint64 fileId, const QString &suggestedName);
    void cancelDownload();
    void deleteFile(qint64 fileId);
    void renderFile(const QString &source, const QString &meetingId, const QString &exhibitId, const QString &fileName,
                    const QString &extension);
    void cancelRender();
    void redoFileSplit(qint64 fileId);
    void monitorFileSplitStatus(qint64 fileId);

    // Uploads.
    struct PickedFile {
        QString path;
        QString name;
        qint64 size = 0;
    };
    static QList<FileDialogs::Filter> supportedFileTypes();
    void uploadFiles(bool startAtOnce = true);
    // Option records: "name", "size", "upload", "saveAs", "depos", "tags";
    // each record that matched a file is taken out of `options`.
    void beginUpload(QList<QVariantMap> *options = nullptr);
    void cancelUploads();
    bool isUploading() const { return m_isUploading; }
    bool pendingUploads() const { return !m_pending.isEmpty(); }
    bool unhandledUploads() const { return m_manualStart && m_picks && !m_picks->isEmpty(); }
    QList<PickedFile> unhandledUploadList() const { return m_picks ? *m_picks : QList<PickedFile>(); }
    std::optional<PickedFile> activeFile() const { return m_activeFile; }
    QString activeFileName() const { return m_activeFile ? m_activeFile->name : QString(); }
    qint64 activeFileSize() const { return m_activeFile ? m_activeFile->size : 0; }
    QString lastUploadedFileName() const { return m_lastUploadedFileName; }

    // Events.
    using Listener = ui::EventTarget<FileTransferEvent>::Handler;
    quint64 addEventListener(const QString &type, const QObject *context, Listener handler)
    {
        return m_events.addEventListener(type, context, std::move(handler));
    }
    void removeEventListener(quint64 id) { m_events.removeEventListener(id); }
    void removeEventListeners(const QObject *context, const QString &type = {}) { m_events.removeEventListeners(context, type); }
    bool hasEventListener(const QString &type) const { return m_events.hasEventListener(type); }
    void dispatchEvent(const FileTransferEvent &event) { m_events.dispatchEvent(event); }

    static QString getFileSizeLabel(qint64 bytes, int precision = 2);

    // Tests make their own clients; the app takes getInstance().
    explicit ExhibitFileTransfer(QObject *parent = nullptr);
    ~ExhibitFileTransfer() override;

private:
    static QString orDefault(const QString &v, const QString &fallback) { return v.isEmpty() ? fallback : v; }
    QString directoryURL() const { return fileProtocol() + QStringLiteral("://") + fileDomain() + u'/' + fileDirectory(); }
    bool guard();
    void dispatch(const QString &type, qint64 loaded = 0, qint64 total = 0) { dispatchEvent(FileTransferEvent(type, loaded, total)); }
    // transferFileURL, raised to https when the request carries a key or session.
    QUrl transferUrl(bool carriesSecret) const;
    bool hasKey() const { return m_dskey && !m_dskey->isEmpty(); }
    // "OK." at the start of the trimmed answer.
    static bool isSuccessAnswer(const QString &text);

    void startDownload(const QUrl &url, const QString &target);
    void releaseDownload();
    void downloadFailed(const QString &why);
    void armDownloadStall();

    void splitConnected();
    void splitRead();
    void splitClosed();
    void splitFailed(const QString &why);
    void releaseSplit();

    void startUpload(const PickedFile &file, const QVariantMap &options);
    void removePending(remoting::HttpExchange *exchange);
    void releasePicks();

    QString m_protocol, m_domain, m_directory, m_transferName, m_exhibitName, m_splitStatusName;
    std::optional<QString> m_dskey, m_sessionID;
    qint64 m_maxUploadFileSize = 0;
    int m_maxUploadBatchSize = 1;
    bool m_useStandardUploadQueue = false;
    quint16 m_splitStatusPort = 80;
    int m_stallTimeoutMs = kDefaultStallTimeoutMs;

    QString m_resultMessage, m_errorMessage;
    ui::EventTarget<FileTransferEvent> m_events;

    // Download: the handle is held from the dialog on; downloading from the user's choice.
    bool m_downloadHandle = false;
    quint64 m_downloadToken = 0;
    bool m_isDownloading = false;
    QPointer<remoting::HttpExchange> m_download;
    std::unique_ptr<QSaveFile> m_downloadFile;
    clk::Timer m_downloadStall;

    ExternalContentLoader *m_render = nullptr;

    QTcpSocket *m_split = nullptr;
    std::unique_ptr<SplitStatusReader> m_splitReader;
    QString m_splitId;
    clk::Timer m_splitStall;

    // Uploads.
    std::optional<QList<PickedFile>> m_picks;
    bool m_manualStart = false;
    bool m_isUploading = false;
    bool m_picking = false;
    struct Pending {
        QPointer<remoting::HttpExchange> exchange;
        PickedFile file;
        clk::Timer stall;
    };
    QList<std::shared_ptr<Pending>> m_pending;
    std::optional<PickedFile> m_activeFile;
    QString m_lastUploadedFileName;
};
