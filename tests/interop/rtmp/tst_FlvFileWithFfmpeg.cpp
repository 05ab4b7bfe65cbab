// rtmpprobe's FLV reader against files that ffmpeg wrote: the same packets per
// stream as ffprobe counts, and a clear error (no crash) on a cut file.
#include "ExternalTool.h"
#include "FlvFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_FlvFileWithFfmpeg : public QObject {
    Q_OBJECT
private slots:
    void tagsMatchFfprobe_data();
    void tagsMatchFfprobe();

private:
    QTemporaryDir m_dir;
};

void tst_FlvFileWithFfmpeg::tagsMatchFfprobe_data()
{
    QTest::addColumn<QString>("video");
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QString>("videoName");
    QTest::addColumn<QString>("audioName");
    QTest::addRow("H.264 and AAC") << "libx264" << "aac" << "h264" << "aac";
    QTest::addRow("Sorenson and Speex") << "flv" << "libspeex" << "flv1" << "speex";
}

void tst_FlvFileWithFfmpeg::tagsMatchFfprobe()
{
    QFETCH(QString, video);
    QFETCH(QString, audio);
    QFETCH(QString, videoName);
    QFETCH(QString, audioName);
    const QString path = m_dir.filePath(video + ".flv");
    QString out;
    QVERIFY2(ExternalTool::makeFlv(path, video, audio, 2, &out), qPrintable(out));
    QVERIFY(ExternalTool::run("ffprobe",
                              {"-v", "error", "-count_packets", "-show_entries", "stream=codec_name,nb_read_packets",
                               "-of", "csv=p=0", path},
                              30000, &out));
    // "h264,30\naac,88\n"
    QHash<QString, int> expected;
    for (const QString &line : out.split('\n', Qt::SkipEmptyParts))
        expected.insert(line.section(',', 0, 0), line.section(',', 1).trimmed().toInt());

    const auto tags = FlvFile::read(path);
    if (!tags.ok())
        QFAIL(qPrintable(tags.error()));
    QHash<QString, int> got;
    quint32 lastVideo = 0;
    for (const rtmp::FlvTag &t : *tags) {
        if (t.type == rtmp::FlvTag::Script)
            continue;
        // AVC and AAC carry header (and end-of-sequence) packets that ffprobe
        // does not count as packets; their media packets have type 1.
        const bool packetised = t.codecId() == 7 || (t.type == rtmp::FlvTag::Audio && t.codecId() == 10);
        if (packetised && (t.data.size() < 2 || t.data[1] != 1))
            continue;
        got[rtmp::FlvTag::codecName(t.type, t.codecId())]++;
        if (t.type == rtmp::FlvTag::Video) {
            QVERIFY(t.timestamp >= lastVideo);
            lastVideo = t.timestamp;
        }
    }
    QVERIFY(expected.value(videoName) > 0 && expected.value(audioName) > 0);
    QCOMPARE(got.value(videoName), expected.value(videoName));
    QCOMPARE(got.value(audioName), expected.value(audioName));

    // Cut anywhere inside a tag: an error that says where, never a crash.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    for (qsizetype cut : {qsizetype(5), qsizetype(20), whole.size() / 2, whole.size() - 3}) {
        const auto broken = FlvFile::parse(QByteArrayView(whole).first(cut));
        QVERIFY2(!broken.ok(), qPrintable(QString::number(cut)));
        QVERIFY(broken.error().startsWith("FLV: "));
    }
}

QTEST_GUILESS_MAIN(tst_FlvFileWithFfmpeg)
#include "tst_FlvFileWithFfmpeg.moc"
