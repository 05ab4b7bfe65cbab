// The on-demand player against the test media server and the file peer on
// loopback: an "mp3:" stream with its length asked on the stream's own
// connection and its tone heard, an FLV stream's pictures through pause and
// seek, an https FLV read progressively, slow motion by frame steps, and
// broken sources that end in one clear message.
#include "VodRig.h"
#include "media/Video.h"
#include "rtmp/Stream.h"
#include "rtmp/Connection.h"
#include "video/player/VODEvent.h"
#include "video/player/VODMediaPlayer.h"
#include "video/player/VODNetLoader.h"
#include "video/player/VODPlayer.h"

#include <QFile>

namespace {
// The picture's colour at its centre: 'r', 'g', 'b' or '?'.
char centreColour(const media::Video *v)
{
    // A null video or an empty image gives '?', so a condition polled before the first picture
    // exists is just not met yet.
    if (!v)
        return '?';
    const QImage img = v->lastImage();
    if (img.isNull())
        return '?';
    const QColor c = img.pixelColor(img.width() / 2, img.height() / 2);
    // The three tests cannot overlap, since each wants its own channel high and the other two
    // below 60. A blend of two colours or a dark picture falls through to '?', never to the
    // nearest colour.
    if (c.red() > 180 && c.green() < 60 && c.blue() < 60)
        return 'r';
    if (c.green() > 90 && c.red() < 60 && c.blue() < 60)
        return 'g';
    if (c.blue() > 180 && c.red() < 60 && c.green() < 60)
        return 'b';
    return '?';
}

// Gathers the player's messages from the moment it is constructed; whatever was emitted earlier is
// not counted. The slots hold this object's address, so a copy would stay empty while the original
// goes on filling.
struct Messages {
    QStringList failed, warnings;
    explicit Messages(VODMediaPlayer *p)
    {
        QObject::connect(p, &VODMediaPlayer::failed, p, [this](const QString &m) { failed << m; });
        QObject::connect(p, &VODMediaPlayer::warning, p, [this](const QString &m) { warnings << m; });
    }
    // Failures and warnings are summed so that a test can wait for the first message of either
    // kind and then check that no second one followed.
    int count() const { return int(failed.size() + warnings.size()); }
};
} // namespace

class tst_VODPlayer : public QObject {
    Q_OBJECT
private slots:
    void mp3StreamAsksItsLengthOnItsOwnConnection()
    {
        VodRig rig;
        // Holding the answer back opens a gap between the stream's creation and the length's
        // arrival. The check for exactly 0.0 below needs that gap.
        rig.vodApp->delayAnswers(QStringLiteral("getStreamLength"), 500);
        VODPlayer vod;
        vod.setAudioOutput(&rig.output);
        vod.setSource(rig.rtmpUrl(QStringLiteral("mp3:folder/song")));
        QVERIFY(vod.isMP3());
        // mp3Duration() passes through three stages here: NaN without a stream, 0 while the answer
        // is awaited, then the server's length. Code that reads it has to cope with all three.
        QVERIFY(qIsNaN(vod.mp3Duration())); // no stream yet: the player's own duration
        VODMediaPlayer *p = vod.player();
        p->autoPlay = true;
        QVERIFY(rig.settle([&] { return vod.stream() != nullptr; }));
        QCOMPARE(vod.mp3Duration(), 0.0); // a stream, no answer yet
        // A comparison with NaN is false, so "> 0" waits through both the NaN stage and the 0
        // stage.
        QVERIFY(rig.run([&] { return vod.mp3Duration() > 0; }, 2000));
        // Comparing the whole filtered list proves that the length was asked once, and under the
        // full name with its "mp3:" prefix.
        QCOMPARE(rig.vod->log().filter(QStringLiteral("getStreamLength")), QStringList{QStringLiteral("getStreamLength mp3:folder/song")});
        QVERIFY2(qAbs(vod.mp3Duration() - 3.0) < 0.1, qPrintable(QString::number(vod.mp3Duration())));
        QVERIFY(rig.run([&] { return p->state() == VODMediaPlayer::State::Ended; }, 8000));
        const media::RecordingOutput::Track *t = rig.output.track(QStringLiteral("vod:") + vod.source());
        QVERIFY(t);
        // The samples hold two channels, so half their count is the number of moments in time. At
        // a rate of 44100, for example, more than 88200 of them are needed, which is 2 s.
        QVERIFY(t->samples.size() / 2 > t->sampleRate * 2); // most of the 3 s
        // Such a sine peaks at 0.125 and has a root mean square of about 0.088. The bound of 0.05
        // lies below both, and silence fails it.
        QVERIFY(media::RecordingOutput::level(t->samples) > 0.05); // a sine of 1/8 full scale
        QVERIFY(qAbs(media::RecordingOutput::dominantFrequency(t->samples, t->sampleRate) - 1000) < 15);
        QVERIFY(qAbs(p->currentTime() - 3.0) < 0.15);
    }

    void flvStreamPlaysPausesAndSeeks()
    {
        VodRig rig;
        VODPlayer vod;
        vod.resize(480, 360);
        vod.setSource(rig.rtmpUrl(QStringLiteral("intro.flv")));
        VODMediaPlayer *p = vod.player();
        p->autoPlay = true;
        // Waiting for a few frames as well as for playing() makes sure that pictures were really
        // decoded before the size and colour are read.
        QVERIFY(rig.run([&] { return p->playing() && p->framesPresented() > 3; }, 3000));
        QCOMPARE(p->video()->frameSize(), QSize(320, 240));
        QCOMPARE(p->mediaSize(), QSize(320, 240));
        QCOMPARE(centreColour(p->video()), 'r');
        QVERIFY(qAbs(p->duration() - 6.0) < 0.2);
        QVERIFY(rig.run([&] { return p->currentTime() >= 1.0; }, 3000));
        p->pause();
        const double at = p->currentTime();
        const quint64 frames = p->framesPresented();
        // A condition that never holds makes the rig run for its full time limit, so the result is
        // ignored. Position and frame count must both stand still for that second.
        rig.run([] { return false; }, 1000);
        QCOMPARE(p->currentTime(), at);
        QCOMPARE(p->framesPresented(), frames);

        p->seek(4.5);
        // The seek happens while paused, and the picture at 4.5 s has to come from the server
        // first. The colour is therefore waited for: this clip is red at its start, green at 2.5 s
        // and blue at 4.5 s.
        QVERIFY(rig.run([&] { return centreColour(p->video()) == 'b'; }, 3000));
        // The exact comparison holds because the player is still paused: showing the new picture
        // must not move the position past the requested time.
        QCOMPARE(p->currentTime(), 4.5);
        p->play();
        QVERIFY(rig.run([&] { return p->state() == VODMediaPlayer::State::Ended; }, 5000));
        QVERIFY(p->currentTime() > 5.8);
        QVERIFY(!p->buffering());
    }

    void httpsFlvPlaysProgressively()
    {
        VodRig rig;
        VODPlayer vod;
        vod.setSource(rig.httpsUrl(QStringLiteral("/intro.flv")));
        VODMediaPlayer *p = vod.player();
        Messages m(p);
        p->autoPlay = true;
        QVERIFY(rig.run([&] { return p->framesPresented() > 0; }, 3000));
        QVERIFY(p->canLoad());
        QCOMPARE(centreColour(p->video()), 'r');
        const qint64 size = QFile(VodRig::folder() + QStringLiteral("/intro.flv")).size();
        // The whole file has to be in before the seek below, otherwise the check that no second
        // request was made would prove nothing.
        QVERIFY(rig.run([&] { return p->bytesLoaded() == size; }, 3000));
        QCOMPARE(p->bytesTotal(), size);
        QVERIFY(qAbs(p->duration() - 6.0) < 0.2);
        // The download holds every tag: a seek asks nothing again.
        p->pause();
        p->seek(2.5);
        // No run of the rig stands between the seek and this check, so the green picture must
        // already be shown when seek() returns.
        QCOMPARE(centreColour(p->video()), 'g');
        QCOMPARE(rig.files.requests(), QStringList{QStringLiteral("/intro.flv")});
        p->play();
        QVERIFY(rig.run([&] { return p->state() == VODMediaPlayer::State::Ended; }, 6000));
        QCOMPARE(centreColour(p->video()), 'b');
        QCOMPARE(m.count(), 0);
    }

    void slowMotionStepsWhilePaused()
    {
        VodRig rig;
        VODPlayer vod;
        vod.setSource(rig.httpsUrl(QStringLiteral("/intro.flv")));
        VODMediaPlayer *p = vod.player();
        QStringList events;
        connect(&vod, &VODPlayer::vodEvent, this, [&](const QString &type) { events << type; });
        // Equal byte counts alone would also hold at 0 and 0, so canPlay() and a presented frame
        // are required too. With everything loaded, the frame counts below can be exact.
        QVERIFY(rig.run([&] { return p->canPlay() && p->bytesLoaded() == p->bytesTotal() && p->framesPresented() > 0; }, 3000));
        QVERIFY(!vod.startSlowMotion(200, 0)); // no units
        p->play();
        QVERIFY(!vod.startSlowMotion()); // playing
        // A refused start must stay silent: neither the call with 0 units nor the one made while
        // playing may emit an event.
        QVERIFY(events.isEmpty());
        p->pause();
        p->seek(0);
        const quint64 before = p->framesPresented();
        QVERIFY(vod.startSlowMotion(200, 2));
        QCOMPARE(events, QStringList{VODEvent::SLOW_MOTION_STARTED});
        // Two units from position 0 present the frames at 25 ms and 125 ms, so the position
        // becomes 0.125 before the clock has moved at all.
        QCOMPARE(p->framesPresented(), before + 2); // the first step at once
        QCOMPARE(p->currentTime(), 0.125);          // frames at 25 ms, 125 ms, ... (10 a second)
        rig.clock.advance(200);
        QCOMPARE(p->framesPresented(), before + 4);
        // A second start replaces the timer: still one step per tick.
        QVERIFY(vod.startSlowMotion(200, 2));
        rig.clock.advance(200);
        // The restart steps at once to 425 and 525 ms and the tick goes on to 625 and 725 ms: four
        // frames more. An old timer still running would have added another two.
        QCOMPARE(p->framesPresented(), before + 8);
        QCOMPARE(p->currentTime(), 0.725);
        QVERIFY(vod.stopSlowMotion());
        // The result tells whether slow motion was running, so a second stop gives false and, as
        // the event list below shows, emits nothing.
        QVERIFY(!vod.stopSlowMotion());
        rig.clock.advance(1000);
        QCOMPARE(p->framesPresented(), before + 8);
        QVERIFY(p->paused());
        // Replacing a running slow motion reports a second start without an end in between, so
        // starts and ends do not pair up one to one.
        QCOMPARE(events, (QStringList{VODEvent::SLOW_MOTION_STARTED, VODEvent::SLOW_MOTION_STARTED, VODEvent::SLOW_MOTION_ENDED}));
        // Backwards: decoded again from the key frame.
        QVERIFY(vod.startSlowMotion(200, -3));
        // Three frames back from 0.725 are 0.625, 0.525 and 0.425.
        QCOMPARE(p->currentTime(), 0.425);
        vod.stopSlowMotion();
    }

    // Each row fills either the failure or the warning column, and the empty one selects the
    // branch taken at the end of the test. A failure is compared as a whole, a warning only by its
    // beginning.
    void brokenSourcesEndInOneMessage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("warning");
        QTest::addRow("an http source answering 404") << "404" << "The video could not be loaded from 127.0.0.1 (HTTP 404)." << "";
        QTest::addRow("an http source that never ends") << "stall" << "The video stopped arriving from 127.0.0.1." << "";
        QTest::addRow("a truncated FLV") << "truncated" << "" << "The video file is cut short";
        QTest::addRow("a length answer that is not a number") << "nan" << "" << "The media server gave no usable length for this audio.";
        QTest::addRow("a stream the server does not have") << "missing" << "The video nothing was not found on the media server." << "";
    }
    void brokenSourcesEndInOneMessage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, failure);
        QFETCH(QString, warning);
        VodRig rig;
        QFile f(VodRig::folder() + QStringLiteral("/intro.flv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray flv = f.readAll();
        QString source;
        if (kind == QLatin1String("404")) {
            source = rig.httpsUrl(QStringLiteral("/gone.flv"));
        } else if (kind == QLatin1String("stall")) {
            rig.files.addPartialFile(QStringLiteral("/slow.flv"), flv, flv.size() / 3);
            source = rig.httpsUrl(QStringLiteral("/slow.flv"));
        } else if (kind == QLatin1String("truncated")) {
            // The server sends this shorter body as a complete file, so the download itself ends
            // normally and only the FLV inside is cut. In the "stall" case it is the transfer that
            // does not finish.
            rig.files.addFile(QStringLiteral("/cut.flv"), flv.left(flv.size() / 2 + 5));
            source = rig.httpsUrl(QStringLiteral("/cut.flv"));
        } else if (kind == QLatin1String("nan")) {
            rig.vod->setLengthAnswer(QStringLiteral("mp3:folder/song"), amf::Value(QStringLiteral("three")));
            source = rig.rtmpUrl(QStringLiteral("mp3:folder/song"));
        } else {
            source = rig.rtmpUrl(QStringLiteral("nothing"));
        }
        // Declared after the rig, so it is destroyed before it, while the rig's servers and output
        // still exist.
        VODPlayer vod;
        vod.setSource(source);
        VODMediaPlayer *p = vod.player();
        Messages m(p);
        p->autoPlay = true;
        QVERIFY(rig.run([&] { return m.count() > 0; }, 20000));
        rig.run([] { return false; }, 8000); // it plays on (or stays failed) without more
        QCOMPARE(m.count(), 1);
        if (!failure.isEmpty()) {
            QCOMPARE(m.failed, QStringList{failure});
            QCOMPARE(p->state(), VODMediaPlayer::State::Failed);
        } else {
            // value(0) gives an empty text when there is no warning, so the check fails with a
            // readable result instead of reading past the end of the list.
            QVERIFY2(m.warnings.value(0).startsWith(warning), qPrintable(m.warnings.value(0)));
            QCOMPARE(p->state(), VODMediaPlayer::State::Ended); // what arrived played to its end
        }
        // An unusable answer leaves the length at 0, the same value as before any answer, and the
        // audio still plays to its end.
        if (kind == QLatin1String("nan"))
            QCOMPARE(vod.mp3Duration(), 0.0);
    }

    // The server claims 3600 s for a tone of 3 s. The claim is reported unchanged by
    // mp3Duration(), but the end of playback has to come from the stream itself, or this test
    // would time out.
    void mp3ThatLiesAboutItsLengthPlaysToItsRealEnd()
    {
        VodRig rig;
        rig.vod->setLengthAnswer(QStringLiteral("mp3:folder/song"), amf::Value(3600.0));
        VODPlayer vod;
        vod.setSource(rig.rtmpUrl(QStringLiteral("mp3:folder/song")));
        vod.player()->autoPlay = true;
        QVERIFY(rig.run([&] { return vod.player()->state() == VODMediaPlayer::State::Ended; }, 8000));
        QCOMPARE(vod.mp3Duration(), 3600.0);
        QVERIFY(vod.player()->currentTime() < 3.2);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its generated .moc has to be included here,
// after the class, for its signals and slots to link.
QTEST_MAIN(tst_VODPlayer)
#include "tst_VODPlayer.moc"
