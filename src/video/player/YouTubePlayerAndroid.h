#pragma once
// The wrapper of the video service's chromeless player: loads the player
// into the caller's group, starts the video by its id once the player is
// ready, queues pause, mute, seek and volume given before that (play, stop,
// unmute and quality are dropped then), turns the player's notifications
// into YouTubePlayerEvents, and polls the play time every 2000 ms and the
// mute state and volume every 250 ms, on the app's clock.
#include "VideoStreamURL.h"
#include "YouTubePlayerEvent.h"
#include "clock/Clock.h"

#include <QObject>
#include <QPointer>
#include "ChromelessPlayer.h"


class QWidget;

class YouTubePlayerAndroid : public QObject {
    Q_OBJECT
public:
    static constexpr int kPlayerTimeMs = 2000;
    static constexpr int kStateTimeMs = 250;

    explicit YouTubePlayerAndroid(QObject *parent = nullptr);
    ~YouTubePlayerAndroid() override;

    void loadPlayer(const QString &source, QWidget *container, int x = 0, int y = 0, int width = 480, int height = 360);

    void play();
    void pause();
    void stop();
    void seekTo(double seconds);
    void setVolume(double volume);
    void mute();
    void unMute();
    void setPlaybackQuality(const QString &quality);
    double getCurrentTime() const;
    void destroy();

    int x() const { return _x; }
    int y() const { return _y; }
    int width() const { return _width; }
    int height() const { return _height; }
    void setX(int v);
    void setY(int v);
    void setWidth(int v);
    void setHeight(int v);

    bool isReady() const { return ready; }
    bool isMuted() const { return ytp_isMuted; }
    bool isLoading() const { return m_loading; }
    bool isDestroyed() const { return m_destroyed; }
    bool timersRunning() const { return t_PlayerTime.isActive() || t_StateTime.isActive(); }
    QString videoId() const { return m_videoId; }
    ChromelessPlayer *player() const { return m_player; }

signals:
    void playerEvent(const YouTubePlayerEvent &event);
    // The player could not be loaded (no engine, a page refused): it stays loading.
    void loadFailed(const QString &message);

private:
    void announce(const QString &type, const QString &data = {});
    void onInitialized();
    void onPlayerReady(const QString &data);
    void onStateChange(int code);
    void pollState();

    bool ready = false;
    bool ytp_isMuted = false;
    bool ytp_isPaused = false;
    bool pause_WhenReady = false;
    bool mute_WhenReady = false;
    bool seek_WhenReady = false;
    bool volume_WhenReady = false;
    double seekTo_WhenReady = 0;
    double volumeTo_WhenReady = 100;
    double sourceVolume = 0;
    bool m_loading = false;
    bool m_destroyed = false;
    clk::Timer t_PlayerTime;
    clk::Timer t_StateTime;
    QPointer<ChromelessPlayer> m_loader; // loading
    QPointer<ChromelessPlayer> m_player; // once ready
    QPointer<QWidget> container;
    int _x = 0, _y = 0, _width = 0, _height = 0;
    VideoStreamURL vsu_URL;
    QString m_videoId;
};
