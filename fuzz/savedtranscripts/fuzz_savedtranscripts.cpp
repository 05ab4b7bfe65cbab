// Arbitrary bytes as "Transcripts.dat" and "TempHighlights.dat": the store
// must load (or set the file aside) without crashing and keep working. Its
// storage writes without syncing into a scratch folder in memory, so that
// inputs run by the thousand each second.
#include "transcript/SavedTranscripts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A memory file system where there is one: renames and removals on a
    // disk's journal would cost more than the store's own work.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/fuzz_savedtranscripts-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/fuzz_savedtranscripts-XXXXXX"));
    QDir root(dir.path());
    for (const QFileInfo &f : root.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        f.isDir() ? void(QDir(f.filePath()).removeRecursively()) : void(root.remove(f.fileName()));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &name : {SavedTranscripts::TRANSCRIPTS_FILE, SavedTranscripts::HIGHLIGHTS_FILE}) {
        QFile f(root.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 0;
    }
    SavedTranscripts store{storage::Storage(dir.path(), storage::Storage::Durability::Unsynced)};
    for (const amf::Value &item : store.transcriptList()) {
        const QString id = item[u"data"].toString();
        const QList<MobileLineObject> rows = store.readTranscript(id);
        store.getTranscriptMeta(id);
        for (const MobileLineObject &row : rows) {
            row.stampAndText();
            row.searchableBufferParts();
        }
    }
    store.getAllHighlights(QStringLiteral("LOCAL,x,2026-1-1"));
    store.saveHighlight(QStringLiteral("LOCAL,x,2026-1-1"), 3, true);
    if (store.transcriptList().size() < store.maxTranscripts()
        && store.createTranscript(QStringLiteral("t"), {}) == SavedTranscripts::ERROR_ID && store.loadProblems().isEmpty())
        __builtin_trap(); // a store with room that loaded cleanly must take a transcript
    return 0;
}
