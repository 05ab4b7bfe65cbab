// Arbitrary bytes as "Transcripts.dat" and "TempHighlights.dat": the store
// must load (or set the file aside) without crashing and keep working.
#include "transcript/SavedTranscripts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    QDir root(dir.path());
    for (const QString &f : root.entryList(QDir::Files))
        root.remove(f);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &name : {SavedTranscripts::TRANSCRIPTS_FILE, SavedTranscripts::HIGHLIGHTS_FILE}) {
        QFile f(root.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 0;
    }
    SavedTranscripts store{storage::Storage(dir.path())};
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
