#pragma once
// The video service's embeddable player as the wrapper reaches it: a narrow
// channel of the listed calls and notifications, nothing else. The app's
// own form runs the service's player page in a web view (WebChromelessPlayer,
// the browser engine loaded only then); tests may install another factory.
//
// The getters answer the values the player last reported (the page reports
// its time, volume and mute state as they change), so no call waits.
#include <QObject>
#include <QUrl>
#include <functional>

class QWidget;

class ChromelessPlayer : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<ChromelessPlayer *(QWidget *container)>;
    // A player in `container`: from the installed factory, else the web view's.
    static ChromelessPlayer *create(QWidget *container);
    static void setFactory(Factory factory);

    // Starts loading the player from `url` (https only).
    virtual void load(const QUrl &url) = 0;
    // The picture, once loaded (a child of the container).
    virtual QWidget *widget() const = 0;

    virtual void setSize(int width, int height) = 0;
    virtual void move(int x, int y) = 0;
    virtual void loadVideoById(const QString &id) = 0;
    virtual void playVideo() = 0;
    virtual void pauseVideo() = 0;
    virtual void stopVideo() = 0;
    virtual void seekTo(double seconds, bool allowSeekAhead) = 0;
    virtual void setVolume(double volume) = 0;
    virtual double getVolume() const = 0;
    virtual void mute() = 0;
    virtual void unMute() = 0;
    virtual bool isMuted() const = 0;
    virtual void setPlaybackQuality(const QString &quality) = 0;
    virtual double getCurrentTime() const = 0;
    virtual void destroy() = 0;

signals:
    // The loaded content has initialised: its notifications can be heard.
    void initialized();
    void onReady(const QString &data);
    void onError(const QString &data);
    void onStateChange(int code);
    void onPlaybackQualityChange(const QString &data);
    // Loading failed (no engine, a page that cannot load): no player.
    void loadFailed(const QString &message);

protected:
    using QObject::QObject;
};
