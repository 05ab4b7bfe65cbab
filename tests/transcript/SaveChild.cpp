// A process that saves transcripts into a storage root until it is killed;
// the kill test runs it. Usage:
//   transcript_save_child ROOT hold   update Depo_1 once, stopping for good
//                                     between the temporary file and its rename
//   transcript_save_child ROOT loop   update Depo_1 over and over, generation
//                                     by generation, announcing each landed one
#include "transcript/SavedTranscripts.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

namespace {

QList<MobileLineObject> generation(int n)
{
    QList<MobileLineObject> rows;
    for (int i = 0; i < 3000; ++i) {
        rows << MobileLineObject(amf::Value::record({{"buffer", QStringLiteral("gen %1 row %2 with some words to make it long").arg(n).arg(i)},
                                                     {"pagenum", i / 28 + 1},
                                                     {"linenum", i % 28 + 1}}));
    }
    return rows;
}

void say(const char *line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: transcript_save_child ROOT hold|loop\n", stderr);
        return 2;
    }
    SavedTranscripts store{storage::Storage(QString::fromLocal8Bit(argv[1]))};
    const QByteArray mode = argv[2];
    if (mode == "hold") {
        storage::Storage::setBeforeCommitHook([](const QString &target) {
            if (target.endsWith(SavedTranscripts::TRANSCRIPTS_FILE)) {
                say("committing");
                for (;;) {
                    QThread::sleep(1);
                }
            }
        });
        store.updateTranscript(QStringLiteral("Depo_1"), QStringLiteral("gen 1"), generation(1));
        return 1;
    }
    for (int n = 1;; ++n) {
        if (!store.updateTranscript(QStringLiteral("Depo_1"), QStringLiteral("gen %1").arg(n), generation(n))) {
            say("failed");
            return 1;
        }
        say("landed");
    }
}
