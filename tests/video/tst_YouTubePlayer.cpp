// The video-service wrapper over a scripted chromeless player: commands
// queued before ready and applied in order, the state codes as events, the
// time and mute/volume polls on the app's clock, and destroying it early.
#include "clock/Clock.h"
#include "video/player/ChromelessPlayer.h"
#include "video/player/YouTubePlayerAndroid.h"

#include <QWidget>
#include <QtTest>

namespace {
// Stands in for the real player: each command is written into calls as text with its arguments,
// and the getters answer from fields that a test sets by hand. Commands do not change those
// fields, so mute() leaves muted as it was and a test must set it to imitate the player's own
// state.
class ScriptedPlayer : public ChromelessPlayer {
public:
    using ChromelessPlayer::ChromelessPlayer;
    QStringList calls;
    QUrl loaded;
    double time = 0, volume = 0;
    bool muted = false;
    QWidget picture;

    void load(const QUrl &url) override { loaded = url; }
    // The method is const, so picture is const here, while the interface hands out a pointer to a
    // widget that can be changed.
    QWidget *widget() const override { return const_cast<QWidget *>(&picture); }
    void setSize(int w, int h) override { calls << QStringLiteral("setSize %1 %2").arg(w).arg(h); }
    void move(int x, int y) override { calls << QStringLiteral("move %1 %2").arg(x).arg(y); }
    void loadVideoById(const QString &id) override { calls << QStringLiteral("loadVideoById ") + id; }
    void playVideo() override { calls << QStringLiteral("playVideo"); }
    void pauseVideo() override { calls << QStringLiteral("pauseVideo"); }
    void stopVideo() override { calls << QStringLiteral("stopVideo"); }
    // The flag is written as a number and the seconds in short form, so seekTo(3, true) is
    // recorded as "seekTo 3 1".
    void seekTo(double s, bool ahead) override { calls << QStringLiteral("seekTo %1 %2").arg(s).arg(ahead); }
    void setVolume(double v) override { calls << QStringLiteral("setVolume %1").arg(v); }
    double getVolume() const override { return volume; }
    void mute() override { calls << QStringLiteral("mute"); }
    void unMute() override { calls << QStringLiteral("unMute"); }
    bool isMuted() const override { return muted; }
    void setPlaybackQuality(const QString &q) override { calls << QStringLiteral("setPlaybackQuality ") + q; }
    double getCurrentTime() const override { return time; }
    void destroy() override { calls << QStringLiteral("destroy"); }
    // Sends both start signals in a fixed order, initialized first. Until a test calls this, the
    // wrapper has to treat the player as not ready.
    void becomeReady() { emit initialized(); emit onReady(QStringLiteral("ready!")); }
    void state(int code) { emit onStateChange(code); }
};
} // namespace

class tst_YouTubePlayer : public QObject {
    Q_OBJECT

    clk::VirtualClock clock;
    // The player the factory built last. It turns null by itself when that player is deleted.
    QPointer<ScriptedPlayer> made;
    QWidget holder;
    QStringList events;

    // Gives a wrapper that is loading but not yet ready. It is a child of the test object, which
    // is how cleanup() finds it.
    YouTubePlayerAndroid *wrapper(const QString &source = QStringLiteral("https://youtu.be/dQw4w9WgXcQ"))
    {
        auto *w = new YouTubePlayerAndroid(this);
        // Connected before loadPlayer(), so an event sent during loading is recorded too. An event
        // with data becomes "type:data", one without it just "type".
        connect(w, &YouTubePlayerAndroid::playerEvent, this,
                [this](const YouTubePlayerEvent &e) { events << (e.data.isEmpty() ? e.type : e.type + QLatin1Char(':') + e.data); });
        w->loadPlayer(source, &holder, 4, 5, 640, 360);
        return w;
    }

private slots:
    void init()
    {
        // The clock and the factory have to be in place before wrapper() runs, since loading needs
        // a player and the timers must follow the virtual clock.
        clk::Clock::install(&clock);
        ChromelessPlayer::setFactory([this](QWidget *c) { return made = new ScriptedPlayer(c); });
        events.clear();
    }
    void cleanup()
    {
        // Wrappers go first, while the clock their timers were started on is still installed.
        qDeleteAll(findChildren<YouTubePlayerAndroid *>());
        ChromelessPlayer::setFactory({});
        clk::Clock::install(nullptr);
    }

    void commandsBeforeReadyAreQueuedInOrder()
    {
        YouTubePlayerAndroid *w = wrapper();
        // The address loaded holds no video id; the id follows in loadVideoById once the player is
        // ready.
        QCOMPARE(made->loaded, QUrl(QStringLiteral("https://www.youtube.com/apiplayer?version=3")));
        w->play();
        w->stop();
        w->setVolume(40);
        w->seekTo(12.5);
        w->mute();
        w->unMute(); // does not cancel the queued mute
        w->pause();
        w->setPlaybackQuality(QStringLiteral("hd720"));
        QCOMPARE(w->getCurrentTime(), 0.0);
        QVERIFY(made->calls.isEmpty());
        made->becomeReady();
        // The order is the wrapper's own, not that of the calls above: geometry, video, pause,
        // mute, seek, volume. The early play, stop, unMute and quality requests leave no call
        // behind.
        QCOMPARE(made->calls, (QStringList{"setSize 640 360", "move 4 5", "loadVideoById dQw4w9WgXcQ", "pauseVideo", "mute",
                                           "seekTo 12.5 1", "setVolume 40"}));
        QCOMPARE(events.value(0), QStringLiteral("Ready:ready!"));
        QVERIFY(w->isReady());
        made->calls.clear();
        w->play();
        w->stop();
        w->unMute();
        w->seekTo(3);
        // Once ready, commands pass straight through in call order, and unMute now has an effect.
        QCOMPARE(made->calls, (QStringList{"playVideo", "stopVideo", "unMute", "seekTo 3 1"}));
    }

    void stateCodesBecomeEvents()
    {
        YouTubePlayerAndroid *w = wrapper();
        made->becomeReady();
        events.clear();
        made->time = 7.5;
        for (int code : {-1, 3, 1, 2, 2, 4, 1, 2, 0, 5, 9})
            made->state(code);
        // Eleven codes give eight events: the second 2 in a row, 4 and 9 are dropped. Playing
        // carries the current time, 7.5, where the others carry their code.
        QCOMPARE(events, (QStringList{"Unstarted:-1", "Buffering:3", "Playing:7.5", "Paused:2", "Playing:7.5", "Paused:2",
                                      "Ended:0", "Cued:5"}));
        emit made->onError(QStringLiteral("150"));
        emit made->onPlaybackQualityChange(QStringLiteral("large"));
        // The first eight entries are the state events checked above.
        QCOMPARE(events.mid(8), (QStringList{"Error:150", "PlaybackQualityChange:large"}));
        Q_UNUSED(w);
    }

    void pollsTimeMuteAndVolume()
    {
        YouTubePlayerAndroid *w = wrapper();
        made->volume = 80;
        made->becomeReady();
        events.clear();
        clock.advance(250);
        QCOMPARE(events, QStringList{"Volume:80"}); // the first poll reports the volume
        made->muted = true;
        clock.advance(250);
        made->muted = false;
        made->volume = 30;
        clock.advance(250);
        // At 500 ms only the mute has changed, so the volume is not repeated. At 750 ms both have
        // changed, and the mute state is reported before the volume.
        QCOMPARE(events, (QStringList{"Volume:80", "Mute", "Unmute", "Volume:30"}));
        QVERIFY(!w->isMuted());
        events.clear();
        made->time = 42;
        clock.advance(1250); // 2000 ms from ready
        // Three steps of 250 ms and this one make 2000. The mute and volume polls in between add
        // nothing because neither value changed.
        QCOMPARE(events, QStringList{"PlayerTime:42"});
        w->destroy();
        QVERIFY(!w->timersRunning());
        // Long enough for both polls to have fired many times if either timer had survived
        // destroy().
        clock.advance(5000);
        QCOMPARE(events, QStringList{"PlayerTime:42"});
    }

    void destroyedBeforeReadyShowsNothing()
    {
        YouTubePlayerAndroid *w = wrapper();
        QPointer<ScriptedPlayer> p = made;
        w->pause();
        w->destroy();
        QVERIFY(!w->timersRunning());
        QVERIFY(!w->player());
        // A deleteLater() takes effect only when its event is delivered, and no event loop runs
        // inside a test, so the pending deletions are carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!p); // the loading is dropped
        clock.advance(5000);
        QVERIFY(events.isEmpty());
    }

    void sourceWithoutAnIdGivesTheEmptyId()
    {
        wrapper(QStringLiteral("https://www.youtube.com/channel/x"));
        made->becomeReady();
        // contains() compares whole entries, so this matches only when nothing follows the space.
        QVERIFY(made->calls.contains(QStringLiteral("loadVideoById ")));
    }
};

QTEST_MAIN(tst_YouTubePlayer)
#include "tst_YouTubePlayer.moc"
