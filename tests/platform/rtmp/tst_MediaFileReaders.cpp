// The readers of media files as they arrive: FLV tags and MP3 frames made
// into FLV audio tags, fed whole or in small pieces, against the fixtures and
// broken input (a cut file, a size past the cap, no signature, junk).
#include "FlvFile.h"
#include "rtmp/FlvReader.h"
#include "rtmp/Mp3Tags.h"

#include <QFile>
#include <QtTest>

namespace {
// A file that can't be opened gives an empty array, the same as an empty file. Callers that need
// real content check for that first.
QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(TELL_MEETING_FIXTURES "/vod/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Meant for input that must parse: an error ends the whole test program, since QVERIFY can't be
// used in a function that returns a value. `piece` must be above zero or the loop never advances.
template <typename Reader>
QList<rtmp::FlvTag> feedInPieces(Reader &r, const QByteArray &bytes, int piece)
{
    QList<rtmp::FlvTag> all;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        // The last slice is shortened, because sliced() must stay inside the array.
        auto tags = r.feed(QByteArrayView(bytes).sliced(at, qMin<qsizetype>(piece, bytes.size() - at)));
        if (!tags)
            qFatal("%s", qPrintable(tags.error()));
        all += *tags;
    }
    return all;
}
} // namespace

class tst_MediaFileReaders : public QObject {
    Q_OBJECT
private slots:
    void flvInPiecesEqualsTheWholeFile_data()
    {
        QTest::addColumn<int>("piece");
        QTest::addRow("1 byte") << 1;
        QTest::addRow("7 bytes") << 7;
        QTest::addRow("4 KiB") << 4096;
    }
    void flvInPiecesEqualsTheWholeFile()
    {
        QFETCH(int, piece);
        const QByteArray bytes = fixture(QStringLiteral("intro.flv"));
        QVERIFY(!bytes.isEmpty());
        auto whole = FlvFile::parse(bytes); // the probe tool's own reader
        QVERIFY2(whole, whole ? "" : qPrintable(whole.error()));
        rtmp::FlvReader r;
        const QList<rtmp::FlvTag> tags = feedInPieces(r, bytes, piece);
        QCOMPARE(tags.size(), whole->size());
        QCOMPARE(tags, *whole);
        // Equal tags alone would not show leftover bytes. Nothing pending and an offset at the end
        // prove that the file was used up completely.
        QCOMPARE(r.pending(), 0);
        QCOMPARE(r.offset(), bytes.size());
    }

    void flvBrokenInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QByteArray good = fixture(QStringLiteral("intro.flv"));
        // The first 13 bytes are the 9-byte file header and the 4-byte size field after it, so the
        // bad tag starts at offset 13. Its 11 header bytes give type 9 and size 0xffffff,
        // 16777215, and no body follows: the reader must refuse on the header alone.
        QByteArray huge = good.left(13) + QByteArray::fromHex("09ffffff00000000000000");
        QTest::addRow("no signature") << QByteArray("GIF89a....") << "FLV: no FLV signature at offset 0";
        QTest::addRow("a tag past the size cap") << huge << "FLV: tag of 16777215 bytes over the limit of 1048576 at offset 13";
        QTest::addRow("an unknown tag type") << (good.left(13) + QByteArray::fromHex("07000001000000000000000000")) << "FLV: unknown tag type 7 at offset 13";
    }
    void flvBrokenInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        rtmp::FlvReader r(1 << 20);
        auto tags = r.feed(bytes);
        QVERIFY(!tags);
        QCOMPARE(tags.error(), error);
    }

    void flvCutShortKeepsWholeTags()
    {
        const QByteArray bytes = fixture(QStringLiteral("intro.flv"));
        rtmp::FlvReader r;
        auto tags = r.feed(QByteArrayView(bytes).first(bytes.size() / 2));
        QVERIFY(tags);
        QVERIFY(!tags->isEmpty());
        QVERIFY(r.pending() > 0); // the cut tag waits, reported by its holder
        auto whole = FlvFile::parse(bytes);
        // The tags before the cut must be an exact prefix of the full list.
        QCOMPARE(*tags, whole->first(tags->size()));
    }

    void mp3FramesBecomeAudioTags()
    {
        const QByteArray bytes = fixture(QStringLiteral("folder/song.mp3"));
        QVERIFY(!bytes.isEmpty());
        rtmp::Mp3Tags whole;
        auto tags = whole.feed(bytes);
        QVERIFY2(tags, tags ? "" : qPrintable(tags.error()));
        // 3 s of 44.1 kHz: 1152-sample frames (and the encoder's priming frame).
        QVERIFY2(qAbs(whole.durationMs() - 3000) < 80, qPrintable(QString::number(whole.durationMs())));
        for (const rtmp::FlvTag &t : *tags) {
            QCOMPARE(t.type, rtmp::FlvTag::Audio);
            QCOMPARE(quint8(t.data[0]), quint8(0x2E)); // MP3, 44 kHz, 16 bit, mono
            // After the one-byte audio header comes the MP3 frame itself, which starts with the
            // 0xFF of its sync word.
            QCOMPARE(quint8(t.data[1]), quint8(0xFF));
        }
        QCOMPARE(tags->at(1).timestamp, quint32(26)); // 1152 / 44100 s
        rtmp::Mp3Tags pieces;
        // Five-byte pieces split frames, and at times their four-byte headers, across calls.
        QCOMPARE(feedInPieces(pieces, bytes, 5), *tags);
        QCOMPARE(pieces.durationMs(), whole.durationMs());
    }

    void mp3SkipsId3AndRefusesJunk()
    {
        const QByteArray song = fixture(QStringLiteral("folder/song.mp3"));
        // ID3 sizes carry seven bits per byte, so 00 00 01 05 means 1 * 128 + 5 = 133, the length
        // of the filler. Read as a plain number it would be 261 and swallow 128 bytes of the song.
        // The 0xff filler resembles frame sync bytes, so searching inside the tag could go astray.
        QByteArray id3 = QByteArray("ID3\x04\x00\x00", 6) + QByteArray::fromHex("00000105") + QByteArray(133, '\xff');
        rtmp::Mp3Tags r;
        auto withTag = r.feed(id3 + song);
        QVERIFY(withTag);
        QCOMPARE(*withTag, *rtmp::Mp3Tags::parse(song));

        auto junk = rtmp::Mp3Tags::parse(QByteArray(rtmp::Mp3Tags::kMaxJunk + 10, 'x'));
        QVERIFY(!junk);
        QVERIFY2(junk.error().startsWith(QLatin1String("MP3: no frame header in 65536 bytes before offset")), qPrintable(junk.error()));
        // Four bytes are far below the junk limit, yet a complete input without a frame is still
        // an error.
        QVERIFY(!rtmp::Mp3Tags::parse(QByteArray("tiny")));
    }
};

QTEST_GUILESS_MAIN(tst_MediaFileReaders)
#include "tst_MediaFileReaders.moc"
