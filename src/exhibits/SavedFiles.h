#pragma once
// The exhibits kept on the device: page files in the folder "ExhibitFiles"
// of the app's storage and their index "ExhibitFiles.dat" beside it (see
// SavedFilesIndex). The store fetches the files itself, one at a time, from
// the addresses its caller queues, and makes the exhibit's entry once every
// page has come; it tells the user itself why a save is refused (the error
// popup) and announces "file_downloaded" or "cancelStore2".
//
// Files: SavedFiles.cpp (index, entries, removal, sharing),
// SavedFilesQueue.cpp (the download queue).
//
// Safe forms: every file name is made here from a decimal XF_ID and a plain
// extension, and a queued item whose name or address does not pass is
// refused; paths read back from the index must lie inside "ExhibitFiles". A
// page is kept only from a 2xx answer typed as an image or a PDF, written to
// a temporary name and renamed when whole; a failed page removes what this
// save fetched of the exhibit and drops its other items; a fetch that stalls
// ends after stallTimeoutMs. Sizes are 64-bit; the free-space test is made
// for the exhibit's declared size before its first item and for the bytes
// still to come before each later one. The index is replaced whole and
// atomically; a failed write keeps the previous index on disk and in memory.
#include "SavedFilesEvent.h"
#include "amf/AmfValue.h"
#include "clock/Clock.h"
#include "storage/Storage.h"
#include "ui/EventTarget.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QFile;
class meetingApp_Tellarion_Android;
namespace remoting {
class HttpExchange;
}

class SavedFiles : public QObject {
    Q_OBJECT
public:
    static inline const QString DIRECTORY = QStringLiteral("ExhibitFiles");
    static inline const QString INDEX_FILE = QStringLiteral("ExhibitFiles.dat");
    static inline const QString ERROR_ID = QStringLiteral("Error");
    static inline const QString FILE_DOWNLOADED = QStringLiteral("file_downloaded");
    static inline const QString CANCEL_STORE = QStringLiteral("cancelStore2");
    static inline const QString STORAGE_FULL = QStringLiteral("Storage full. This device does not have the space required to save this file.");
    static inline const QString ALREADY_SAVED = QStringLiteral("File found in local storage. This file has already been saved to this device.");
    static constexpr int ui_maxFiles = 200;
    static constexpr qint64 ui_maxBytes = 2500000000;
    static constexpr int kDefaultStallTimeoutMs = 30000;
    // Largest single page file.
    static constexpr qint64 kMaxPageBytes = qint64(1024) * 1024 * 1024;

    // The application's one store (its sf_Save), made there on first use.
    static std::shared_ptr<SavedFiles> forApplication(meetingApp_Tellarion_Android &app);

    explicit SavedFiles(const storage::Storage &storage = storage::Storage(), QObject *parent = nullptr);
    ~SavedFiles() override;

    // Download queue: an item is a record {s_URL, s_UniqueName, i_Page, meta}.
    // False (and the exhibit's save refused, told and "cancelStore2") when
    // its id, name or address does not pass.
    bool addToQueue(const amf::Value &item);
    void beginDownload();
    void cleanupFailedDownloads(const amf::Value &exhibitId);
    bool isPageDownloaded(const QString &address) const { return m_downloadedUrls.contains(address); }

    qint64 spaceAvailable() const;
    int fileSlotsRemaining() const { return qMax(0, ui_maxFiles - int(m_index.get(u"list").size())); }
    int maxFiles() const { return ui_maxFiles; }
    qint64 maxBytes() const { return ui_maxBytes; }
    qint64 bytesUsed() const;

    QList<amf::Value> fileList() const;
    amf::Value getFileMeta(const QString &id) const;
    QString readFilePath(const QString &id, int n) const;
    // Where the store keeps its files (readFilePath's paths are relative to it).
    const storage::Storage &storage() const { return m_storage; }
    QString createMultiPartFile(const QString &title, int pages, const QStringList &paths, qint64 bytes, const amf::Value &record);
    QString createFile(const QString &title, const QString &path, qint64 bytes, const amf::Value &record);
    bool deleteFileReference(const QString &id);
    void wipeAllData();
    bool shareFile(const QString &id, const QRect &anchor = {});

    // The index as it is in memory, and what opening it found wrong.
    const amf::Value &index() const { return m_index; }
    QStringList loadProblems() const { return m_loadProblems; }
    bool isFetching() const { return m_current != nullptr; }

    // Events.
    using Listener = ui::EventTarget<SavedFilesEvent>::Handler;
    quint64 addEventListener(const QString &type, const QObject *context, Listener handler)
    {
        return m_events.addEventListener(type, context, std::move(handler));
    }
    void removeEventListeners(const QObject *context, const QString &type = {}) { m_events.removeEventListeners(context, type); }

    // Seams: how the user is told (default: the error popup over the active
    // screen), the volume's free space, the share sheet, and the stall time.
    void setErrorPresenter(std::function<void(const QString &)> present) { m_present = std::move(present); }
    void setFreeSpaceProbe(std::function<qint64()> probe) { m_freeSpace = std::move(probe); }
    void setSharer(std::function<void(const QString &path, const QString &title, const QString &type, const QRect &)> share)
    {
        m_share = std::move(share);
    }
    void setStallTimeoutMs(int ms) { m_stallTimeoutMs = ms; }

signals:
    void errorShown(const QString &text);
    void indexWriteFailed(const QString &error);

private:
    struct Item {
        QString url;
        QString name;
        int page = 0;
        amf::Value meta;
        QString exhibitId;
        qint64 size = 0;
    };

    void open();
    bool writeIndex(const amf::Value &index);
    void showError(const QString &text);
    void announce(const QString &type, const amf::Value &data = {});
    QString entryCheck() const;
    void deletePaths(const amf::Value &paths);

    void next();
    void startFetch();
    void received(const QByteArray &bytes);
    void fetchDone();
    void fetchFailed(const QString &why);
    void finishExhibit(const Item &last);
    void dropExhibit(const QString &exhibitId);
    void endFetch();
    void armStall();
    QString partPath() const;

    storage::Storage m_storage;
    amf::Value m_index;
    QStringList m_loadProblems;
    QList<Item> m_queue;
    std::unique_ptr<Item> m_current;
    QPointer<remoting::HttpExchange> m_exchange;
    std::unique_ptr<QFile> m_file;
    qint64 m_caret = 0;
    clk::Timer m_stall;
    QList<Item> m_completed;
    QSet<QString> m_downloadedUrls;
    // Bytes received so far per exhibit id, in the save under way.
    QHash<QString, qint64> m_exhibitBytes;
    ui::EventTarget<SavedFilesEvent> m_events;
    std::function<void(const QString &)> m_present;
    std::function<qint64()> m_freeSpace;
    std::function<void(const QString &, const QString &, const QString &, const QRect &)> m_share;
    int m_stallTimeoutMs = kDefaultStallTimeoutMs;
};
