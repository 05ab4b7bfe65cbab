#pragma once
// A decoder wired to a recording control, with a fixed clock (09:00:00).
#include "RecordingListener.h"
#include "realtime/StenoDataProcessor.h"

#include <QTest>

enum class Protocol { Caseview, Bridge };

struct TestDecoder {
    RecordingListener control;
    StenoDataProcessor steno{control};
    Protocol protocol;

    TestDecoder(Protocol p, bool live, QTime now = QTime(9, 0, 0)) : protocol(p)
    {
        steno.setTimeSource([now] { return now; });
        steno.setStenoRender(live);
        steno.resetDoc();
        control.calls.clear();
    }
    void feed(QByteArrayView packet, qsizetype start = 0)
    {
        if (protocol == Protocol::Bridge) {
            steno.bridgeDataHandler(packet, start);
        } else {
            steno.processCaseview(packet, start);
        }
    }
    // `stream` in two packets, split at `cut`.
    void feedSplit(const QByteArray &stream, qsizetype cut)
    {
        feed(stream.left(cut));
        feed(stream.mid(cut));
    }
    QStringList doc() const { return RecordingListener::describe(steno.docData()); }
    QString open() const { return RecordingListener::escaped(QString::fromLatin1(steno.lineBuffer())); }
};

// Fed whole and split in two at every byte, in live mode the control hears
// the same calls, and in history mode the document is `expected`.
inline void checkEverySplit(Protocol p, const QByteArray &stream, const QStringList &expected)
{
    TestDecoder whole(p, true);
    whole.feed(stream);
    QCOMPARE(whole.doc(), expected);
    for (qsizetype cut = 1; cut < stream.size(); ++cut) {
        TestDecoder live(p, true);
        live.feedSplit(stream, cut);
        QCOMPARE(live.control.calls, whole.control.calls);

        TestDecoder history(p, false);
        history.feedSplit(stream, cut);
        QCOMPARE(history.doc(), expected);
    }
}
