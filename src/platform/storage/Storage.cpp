/*
 * Keeps plain files and AMF3-encoded objects under one root directory. A relative path goes
 * through resolve() first, which yields the absolute path to work on or the reason it is refused.
 * Objects are a layer over readFile() and writeFile(), and a write fills a temporary file that
 * then takes the target's name, synced or not as chosen at construction. The default root and the
 * before-commit hook are shared by the whole process and have no lock, so they should be set while
 * no other thread uses them.
 */
#include "Storage.h"

#include "amf/Amf3Reader.h"
#include "amf/Amf3Writer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <QStandardPaths>
#include <QStorageInfo>

namespace storage {

namespace {

// A function-local static exists from its first use, so the override can be set even during static
// initialisation. The constructor copies the result into m_root, so a later change does not move a
// Storage that already exists.
QString &defaultRootOverride()
{
    static QString root;
    return root;
}

std::function<void(const QString &)> &beforeCommitHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// Compares with a slash after the root so that a sibling sharing its prefix does not match: for
// root "/data/app", "/data/app/x" is inside and "/data/app2" is not. Both arguments must be
// canonical, since the test is on text alone.
bool isInside(const QString &path, const QString &root)
{
    return path == root || path.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

} // namespace

// The cleaned root has no trailing slash or "." parts, which the length and equality tests against
// it in resolve(), remove() and writeFile() rely on.
Storage::Storage(const QString &root, Durability durability)
    : m_root(QDir::cleanPath(root.isEmpty() ? defaultRoot() : root)), m_durability(durability)
{
}

QString Storage::defaultRoot()
{
    if (!defaultRootOverride().isEmpty())
        return defaultRootOverride();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void Storage::setDefaultRoot(const QString &root) { defaultRootOverride() = root; }

void Storage::setBeforeCommitHook(std::function<void(const QString &)> hook) { beforeCommitHook() = std::move(hook); }

base::Expected<QString> Storage::resolve(const QString &relPath) const
{
    // File system calls take C strings and would stop at the NUL, so the file touched would not be
    // the path checked here.
    if (relPath.contains(QChar(0)))
        return base::fail(QStringLiteral("storage: path holds a NUL character"));
    if (relPath.startsWith(u'/') || relPath.startsWith(u'\\') || QDir::isAbsolutePath(relPath))
        return base::fail(QStringLiteral("storage: absolute path \"%1\" refused").arg(relPath));
    // Either slash separates; no pattern is compiled for it on every call.
    const QStringList parts = QString(relPath).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    // Only a whole part equal to ".." is refused: "a..b" passes, while "a/../b" fails even though
    // it would stay inside. An empty path or "." comes out as the root itself, so callers that
    // must not touch the root check for it.
    for (const QString &p : parts) {
        if (p == u"..")
            return base::fail(QStringLiteral("storage: path \"%1\" leaves the storage").arg(relPath));
    }
    const QString path = QDir::cleanPath(m_root + u'/' + parts.join(u'/'));

    // A link anywhere on the way may point out of the root: resolve the part
    // of the path that exists and check that it is still inside.
    const QString canonicalRoot = QFileInfo(m_root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return path; // the root does not exist yet: nothing under it can be a link
    QString existing = path;
    // Climbs to the deepest entry that exists: with only "/r/a" present, "/r/a/b/c" stops at
    // "/r/a". exists() follows links and is false for a dangling one, so without the isSymLink()
    // test the climb would step past such a link and check its harmless parent instead.
    while (!QFileInfo(existing).exists() && !QFileInfo(existing).isSymLink() && existing.size() > m_root.size())
        existing = QFileInfo(existing).path();
    if (QFileInfo(existing).isSymLink() && !QFileInfo(existing).exists())
        return base::fail(QStringLiteral("storage: path \"%1\" goes through a dangling link").arg(relPath));
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (!isInside(canonical, canonicalRoot))
        return base::fail(QStringLiteral("storage: path \"%1\" leads out of the storage").arg(relPath));
    // Returns the path as spelled, not the canonical one, so that remove() can act on a link
    // rather than on what it points to.
    return path;
}

bool Storage::exists(const QString &relPath) const
{
    auto p = resolve(relPath);
    // A refused path counts as absent here; the reason is dropped.
    return p.ok() && QFileInfo::exists(*p);
}

bool Storage::isDirectory(const QString &relPath) const
{
    auto p = resolve(relPath);
    return p.ok() && QFileInfo(*p).isDir();
}

base::Status Storage::makeDirectory(const QString &relPath)
{
    auto p = resolve(relPath);
    if (!p)
        return base::fail(p.error());
    if (!QDir().mkpath(*p))
        return base::fail(QStringLiteral("storage: cannot make directory \"%1\"").arg(relPath));
    return {};
}

base::Expected<QStringList> Storage::list(const QString &relDir) const
{
    auto p = resolve(relDir);
    if (!p)
        return base::fail(p.error());
    QDir dir(*p);
    if (!dir.exists())
        return base::fail(QStringLiteral("storage: no directory \"%1\"").arg(relDir));
    return dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

base::Status Storage::remove(const QString &relPath)
{
    auto p = resolve(relPath);
    if (!p)
        return base::fail(p.error());
    // "" and "." both resolve to the root, and removing that recursively would take the whole
    // storage with it.
    if (*p == QDir::cleanPath(m_root))
        return base::fail(QStringLiteral("storage: the storage root cannot be removed"));
    const QFileInfo info(*p);
    if (!info.exists() && !info.isSymLink())
        return base::fail(QStringLiteral("storage: no file \"%1\"").arg(relPath));
    // A link to a directory is deleted as a link. Recursing through it would empty the directory
    // it points to.
    const bool removed = info.isDir() && !info.isSymLink() ? QDir(*p).removeRecursively() : QFile::remove(*p);
    if (!removed)
        return base::fail(QStringLiteral("storage: cannot remove \"%1\"").arg(relPath));
    return {};
}

base::Status Storage::rename(const QString &fromRel, const QString &toRel)
{
    auto from = resolve(fromRel);
    if (!from)
        return base::fail(from.error());
    auto to = resolve(toRel);
    if (!to)
        return base::fail(to.error());
    // An existing target is refused, not replaced as writeFile() does. Missing parent directories
    // of the target are not created either.
    if (QFileInfo::exists(*to))
        return base::fail(QStringLiteral("storage: \"%1\" already exists").arg(toRel));
    if (!QDir().rename(*from, *to))
        return base::fail(QStringLiteral("storage: cannot rename \"%1\" to \"%2\"").arg(fromRel, toRel));
    return {};
}

base::Expected<QByteArray> Storage::readFile(const QString &relPath) const
{
    auto p = resolve(relPath);
    if (!p)
        return base::fail(p.error());
    QFile f(*p);
    if (!f.open(QIODevice::ReadOnly))
        return base::fail(QStringLiteral("storage: cannot read \"%1\": %2").arg(relPath, f.errorString()));
    return f.readAll();
}

base::Status Storage::writeFile(const QString &relPath, const QByteArray &data)
{
    auto p = resolve(relPath);
    if (!p)
        return base::fail(p.error());
    // The comparison with the root is needed beside isDir(): while the root does not exist yet,
    // isDir() is false, and a file would be made where the directory belongs.
    if (*p == QDir::cleanPath(m_root) || QFileInfo(*p).isDir())
        return base::fail(QStringLiteral("storage: \"%1\" is a directory").arg(relPath));
    const QString dir = QFileInfo(*p).path();
    if (!QDir().mkpath(dir))
        return base::fail(QStringLiteral("storage: cannot make directory for \"%1\"").arg(relPath));

    if (m_durability == Durability::Unsynced)
        return writeUnsynced(*p, relPath, data);
    QSaveFile f(*p);
    f.setDirectWriteFallback(false); // never write in place
    if (!f.open(QIODevice::WriteOnly))
        return base::fail(QStringLiteral("storage: cannot write \"%1\": %2").arg(relPath, f.errorString()));
    // Flushing here hands all bytes to the system before the hook runs, so a full disk can show up
    // now. The error text is copied before cancelWriting() can change it.
    if (f.write(data) != data.size() || !f.flush()) {
        const QString why = f.errorString();
        f.cancelWriting();
        return base::fail(QStringLiteral("storage: cannot write \"%1\": %2").arg(relPath, why));
    }
    // At this point the target still has its old content; the hook gets the target's path, not the
    // temporary one.
    if (beforeCommitHook())
        beforeCommitHook()(*p);
    // Syncs the temporary file and renames it over the target. On failure the old file stays.
    if (!f.commit())
        return base::fail(QStringLiteral("storage: cannot write \"%1\": %2").arg(relPath, f.errorString()));
    return {};
}

base::Status Storage::writeUnsynced(const QString &path, const QString &relPath, const QByteArray &data)
{
    // The temporary file sits beside the target because rename(2) cannot cross file systems. Until
    // auto-removal is switched off below, each early return deletes it.
    QTemporaryFile f(path + QStringLiteral(".XXXXXX"));
    if (!f.open() || f.write(data) != data.size() || !f.flush())
        return base::fail(QStringLiteral("storage: cannot write \"%1\": %2").arg(relPath, f.errorString()));
    if (beforeCommitHook())
        beforeCommitHook()(path);
    f.close();
    // rename(2) replaces the target in one step.
    if (std::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return base::fail(QStringLiteral("storage: cannot write \"%1\": %2").arg(relPath, QString::fromLocal8Bit(std::strerror(errno))));
    // The file now lives under the target's name, so the destructor has nothing left to delete
    // under the temporary one.
    f.setAutoRemove(false);
    return {};
}

// Only content that was read but not decoded gets moved aside. A refused path or a failed read
// gives Failed and leaves the file where it is, since its bytes may be intact.
ObjectRead Storage::readObject(const QString &relPath)
{
    ObjectRead out;
    auto p = resolve(relPath);
    if (!p) {
        out.state = ObjectRead::State::Failed;
        out.error = p.error();
        return out;
    }
    // Tested before reading so that a missing file is told apart from one that cannot be opened.
    if (!QFileInfo::exists(*p)) {
        out.state = ObjectRead::State::Missing;
        return out;
    }
    auto bytes = readFile(relPath);
    if (!bytes) {
        out.state = ObjectRead::State::Failed;
        out.error = bytes.error();
        return out;
    }
    // The decoder reports how many bytes it consumed. Leftovers count as corruption too: a 40-byte
    // file whose object ends after 36 gives "4 bytes after the object".
    qsizetype used = 0;
    auto value = amf::decodeAmf3(*bytes, &used);
    QString problem;
    if (!value)
        problem = value.error();
    else if (used != bytes->size())
        problem = QStringLiteral("%1 bytes after the object").arg(bytes->size() - used);
    if (problem.isEmpty()) {
        out.state = ObjectRead::State::Loaded;
        out.value = std::move(value).value();
        return out;
    }

    out.state = ObjectRead::State::Corrupt;
    out.error = QStringLiteral("storage: \"%1\" cannot be decoded: %2").arg(relPath, problem);
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString aside = *p + QStringLiteral(".corrupt-") + stamp;
    // Two failures within the same millisecond would share a stamp, so "-1", "-2" and so on are
    // tried until a name is free and no earlier copy is lost.
    for (int n = 1; QFileInfo::exists(aside); ++n)
        aside = *p + QStringLiteral(".corrupt-") + stamp + u'-' + QString::number(n);
    // If the move fails the state is still Corrupt, but corruptCopy stays empty and the bad file
    // is still at its old path.
    if (QDir().rename(*p, aside))
        out.corruptCopy = aside;
    else
        out.error += QStringLiteral(" (and it could not be moved aside)");
    return out;
}

base::Status Storage::writeObject(const QString &relPath, const amf::Value &value)
{
    return writeFile(relPath, amf::encodeAmf3(value));
}

qint64 Storage::freeSpace() const
{
    QString dir = m_root;
    // The root may not have been created yet, so the nearest existing ancestor is measured: for
    // "/d/app/data" with only "/d" present, that is "/d".
    while (!QFileInfo::exists(dir) && dir.contains(u'/'))
        dir = QFileInfo(dir).path();
    QStorageInfo info(dir);
    if (!info.isValid())
        return -1;
    return info.bytesAvailable();
}

} // namespace storage
