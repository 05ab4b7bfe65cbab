#pragma once
// The video service's player page in the app's web view (the browser engine
// is loaded only when one is made). The page runs in the engine with no
// access to local files and no native bridge: the app calls the page's
// `tellPlayer.command(name, args)` with JSON-encoded arguments, and every
// 100 ms reads `tellPlayer.take()`, a JSON record of the notifications
// queued since ("events": [{"name", "data"}...]) and the player's current
// "time", "volume" and "muted". Only an https page is loaded.
#include "ChromelessPlayer.h"
#include "clock/Clock.h"

#include <QPointer>
#include <QRect>
#include <QJsonArray>

namespace ui {
class WebView;
}

class WebChromelessPlayer : public ChromelessPlayer {
    Q_OBJECT
public:
    static constexpr int kPollMs = 100;

    explicit WebChromelessPlayer(QWidget *container);
    ~WebChromelessPlayer() override;

    void load(const QUrl &url) override;
    QWidget *widget() const override;
    void setSize(int width, int height) override;
    void move(int x, int y) override;
    void loadVideoById(const QString &id) override;
    void playVideo() override { command(QStringLiteral("playVideo")); }
    void pauseVideo() override { command(QStringLiteral("pauseVideo")); }
    void stopVideo() override { command(QStringLiteral("stopVideo")); }
    void seekTo(double seconds, bool allowSeekAhead) override;
    void setVolume(double volume) override;
    double getVolume() const override { return m_volume; }
    void mute() override { command(QStringLiteral("mute")); }
    void unMute() override { command(QStringLiteral("unMute")); }
    bool isMuted() const override { return m_muted; }
    void setPlaybackQuality(const QString &quality) override;
    double getCurrentTime() const override { return m_time; }
    void destroy() override;

private:
    void command(const QString &name, const QJsonArray &args);
    void command(const QString &name);
    void poll();
    void take(const QString &json);

    QPointer<QWidget> m_container;
    QPointer<ui::WebView> m_view;
    clk::Timer m_poll;
    bool m_initialized = false;
    QRect m_rect;
    double m_time = 0;
    double m_volume = 0;
    bool m_muted = false;
};
