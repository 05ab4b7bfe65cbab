#pragma once
// The app's private data directory: directories, files and one serialised
// object (AMF3) per file. Paths given to it are relative to its root and must
// stay inside it: "..", absolute paths and links that lead out are refused.
//
// Every write goes to a temporary file in the target's folder that is renamed
// into place once complete, so a crash or a full disk leaves the old file
// as it was. A stored object that cannot be decoded is reported as Corrupt and
// moved aside (renamed to "<name>.corrupt-<UTC timestamp>") so that the next
// write does not destroy what may still be rescued.
#include "ObjectRead.h"
#include "amf/AmfValue.h"
#include "base/Expected.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace storage {

class Storage {
public:
    // Synced: every write reaches the disk before it is renamed into place.
    // Unsynced is for the fuzzer alone, which writes thousands of files a
    // second into a scratch folder: still a temporary file renamed into
    // place, but never synced.
    enum class Durability { Synced, Unsynced };

    // `root` empty: defaultRoot().
    explicit Storage(const QString &root = {}, Durability durability = Durability::Synced);

    // The application's data location (QStandardPaths::AppDataLocation),
    // unless a test set another with setDefaultRoot.
    static QString defaultRoot();
    static void setDefaultRoot(const QString &root); // empty restores the default

    QString root() const { return m_root; }

    // The absolute path of `relPath` inside the root, or why it is refused.
    base::Expected<QString> resolve(const QString &relPath) const;

    bool exists(const QString &relPath) const;
    bool isDirectory(const QString &relPath) const;
    base::Status makeDirectory(const QString &relPath);          // with parents
    base::Expected<QStringList> list(const QString &relDir) const; // names, sorted
    base::Status remove(const QString &relPath);                 // a file or a whole directory
    base::Status rename(const QString &fromRel, const QString &toRel);

    base::Expected<QByteArray> readFile(const QString &relPath) const;
    // Creates missing parent directories; replaces the file atomically.
    base::Status writeFile(const QString &relPath, const QByteArray &data);

    ObjectRead readObject(const QString &relPath);
    base::Status writeObject(const QString &relPath, const amf::Value &value);

    // Bytes available to this process on the root's file system; -1 when unknown.
    qint64 freeSpace() const;

    // Test seam: runs after the temporary file is fully written and before it
    // is renamed into place.
    static void setBeforeCommitHook(std::function<void(const QString &target)> hook);

private:
    base::Status writeUnsynced(const QString &path, const QString &relPath, const QByteArray &data);

    QString m_root;
    Durability m_durability;
};

} // namespace storage
