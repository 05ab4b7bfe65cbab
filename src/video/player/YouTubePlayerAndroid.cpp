/*
 * Puts a chromeless player behind an interface that can be used before the player is ready.
 * loadPlayer() opens the player page, onInitialized() connects its signals, and onPlayerReady()
 * places it, starts the two timers and loads the video. Pause, mute, seek and volume requests made
 * earlier are stored and replayed at that point. Afterwards calls go straight through, while state
 * codes and polled differences come out as playerEvent. destroy() ends both the loading and the
 * playing phase.
 */
#include "YouTubePlayerAndroid.h"

#include "ChromelessPlayer.h"

#include <QWidget>

YouTubePlayerAndroid::YouTubePlayerAndroid(QObject *parent) : QObject(parent) {}

YouTubePlayerAndroid::~YouTubePlayerAndroid()
{
    destroy();
}

void YouTubePlayerAndroid::announce(const QString &type, const QString &data)
{
    emit playerEvent({type, data});
}

void YouTubePlayerAndroid::loadPlayer(const QString &source, QWidget *holder, int x, int y, int width, int height)
{
    container = holder;
    _x = x;
    _y = y;
    _width = width;
    _height = height;
    vsu_URL.parse(source);
    // Only the id is kept from the source; the page loaded below is the same for every video, and
    // the id follows once the player is ready.
    m_videoId = vsu_URL.youtubeVideoID();
    m_loading = true;
    m_loader = ChromelessPlayer::create(holder);
    // Connected before load(), so that neither outcome of the loading can be missed.
    connect(m_loader, &ChromelessPlayer::initialized, this, &YouTubePlayerAndroid::onInitialized);
    connect(m_loader, &ChromelessPlayer::loadFailed, this, &YouTubePlayerAndroid::loadFailed);
    m_loader->load(QUrl(QStringLiteral("https://") + VideoServiceHosts::current().webHost + QStringLiteral("/apiplayer?version=3")));
}

void YouTubePlayerAndroid::onInitialized()
{
    ChromelessPlayer *p = m_loader;
    // Deletion is deferred, so a signal may still come from a player whose loading was cancelled
    // by destroy().
    if (!p || m_destroyed)
        return;
    connect(p, &ChromelessPlayer::onReady, this, &YouTubePlayerAndroid::onPlayerReady);
    connect(p, &ChromelessPlayer::onError, this, [this](const QString &d) { announce(YouTubePlayerEvent::ERROR, d); });
    connect(p, &ChromelessPlayer::onStateChange, this, &YouTubePlayerAndroid::onStateChange);
    connect(p, &ChromelessPlayer::onPlaybackQualityChange, this,
            [this](const QString &d) { announce(YouTubePlayerEvent::PLAYBACK_QUALITY_CHANGE, d); });
}

void YouTubePlayerAndroid::onPlayerReady(const QString &data)
{
    if (m_destroyed || !m_loader)
        return;
    // From here m_player and m_loader are the same object, which is why destroy() deletes through
    // only one of them.
    m_player = m_loader;
    m_loading = false;
    m_player->setSize(_width, _height);
    m_player->move(_x, _y);
    if (QWidget *w = m_player->widget()) {
        w->setStyleSheet(QStringLiteral("background-color: #333333;"));
        w->show();
    }
    announce(YouTubePlayerEvent::READY, data);
    t_PlayerTime = clk::Clock::instance().repeating(
        kPlayerTimeMs, [this] { announce(YouTubePlayerEvent::PLAYER_TIME, QString::number(getCurrentTime())); }, this);
    t_StateTime = clk::Clock::instance().repeating(kStateTimeMs, [this] { pollState(); }, this);
    // Starting from "not muted" lets pollState() announce MUTE at its first tick if the player is
    // muted by then.
    ytp_isMuted = false;
    ytp_isPaused = false;
    // Until this line requests are stored, including a seek or pause made by a READY handler; the
    // code below replays them.
    ready = true;
    // The video is loaded ahead of the stored requests, which are meant for it and not for an
    // empty player.
    m_player->loadVideoById(m_videoId);
    if (pause_WhenReady)
        m_player->pauseVideo();
    if (mute_WhenReady)
        m_player->mute();
    if (seek_WhenReady)
        m_player->seekTo(seekTo_WhenReady, true);
    if (volume_WhenReady)
        m_player->setVolume(volumeTo_WhenReady);
    // Cleared so that each stored request is carried out once.
    pause_WhenReady = mute_WhenReady = seek_WhenReady = volume_WhenReady = false;
}

// Turns state codes into events; PLAYING carries the current time, the others the code. A repeated
// pause is announced once until playing resumes: codes 2, 2, 1, 2 give PAUSED, PLAYING, PAUSED.
// Unlisted codes are dropped.
void YouTubePlayerAndroid::onStateChange(int code)
{
    switch (code) {
    case -1: return announce(YouTubePlayerEvent::UNSTARTED, QString::number(code));
    case 0: return announce(YouTubePlayerEvent::ENDED, QString::number(code));
    case 1:
        ytp_isPaused = false;
        return announce(YouTubePlayerEvent::PLAYING, QString::number(getCurrentTime()));
    case 2:
        if (!ytp_isPaused) {
            ytp_isPaused = true;
            announce(YouTubePlayerEvent::PAUSED, QString::number(code));
        }
        return;
    case 3: return announce(YouTubePlayerEvent::BUFFERING, QString::number(code));
    case 5: return announce(YouTubePlayerEvent::CUED, QString::number(code));
    default: return;
    }
}

// Mute and volume changes are found by comparing with the last value announced, whoever made them.
// Readings of 50, 50, 30 after another value give two VOLUME events, 50 and 30.
void YouTubePlayerAndroid::pollState()
{
    if (!m_player)
        return;
    const bool muted = m_player->isMuted();
    if (!ytp_isMuted && muted) {
        ytp_isMuted = true;
        announce(YouTubePlayerEvent::MUTE);
    } else if (ytp_isMuted && !muted) {
        ytp_isMuted = false;
        announce(YouTubePlayerEvent::UNMUTE);
    }
    const double v = m_player->getVolume();
    if (v != sourceVolume) {
        sourceVolume = v;
        announce(YouTubePlayerEvent::VOLUME, QString::number(v));
    }
}

// Unlike pause(), a call before readiness is dropped, not stored; stop(), unMute() and
// setPlaybackQuality() do the same.
void YouTubePlayerAndroid::play()
{
    if (ready && m_player)
        m_player->playVideo();
}

void YouTubePlayerAndroid::pause()
{
    if (ready && m_player)
        m_player->pauseVideo();
    else
        pause_WhenReady = true;
}

void YouTubePlayerAndroid::stop()
{
    if (ready && m_player)
        m_player->stopVideo();
}

void YouTubePlayerAndroid::seekTo(double seconds)
{
    if (ready && m_player)
        return m_player->seekTo(seconds, true);
    // One position is stored, so the last call wins: seekTo(10) then seekTo(30) replays only 30.
    seek_WhenReady = true;
    seekTo_WhenReady = seconds;
}

void YouTubePlayerAndroid::setVolume(double volume)
{
    if (ready && m_player)
        return m_player->setVolume(volume);
    // Kept apart from the value because any volume, 0 included, is a valid request.
    volume_WhenReady = true;
    volumeTo_WhenReady = volume;
}

void YouTubePlayerAndroid::mute()
{
    if (ready && m_player)
        m_player->mute();
    else
        mute_WhenReady = true;
}

void YouTubePlayerAndroid::unMute()
{
    if (ready && m_player)
        m_player->unMute();
}

void YouTubePlayerAndroid::setPlaybackQuality(const QString &quality)
{
    if (ready && m_player)
        m_player->setPlaybackQuality(quality);
}

double YouTubePlayerAndroid::getCurrentTime() const
{
    // Gives 0 before readiness and after destroy(), so callers need no check of their own.
    return ready && m_player ? m_player->getCurrentTime() : 0;
}

// May run twice, since the destructor calls it too; the second run finds the pointers already
// null.
void YouTubePlayerAndroid::destroy()
{
    t_PlayerTime.stop();
    t_StateTime.stop();
    // Final for this object: the flag is not cleared again, so a later loadPlayer() would not
    // reach readiness.
    m_destroyed = true;
    m_loading = false;
    if (m_player) {
        m_player->destroy();
        // Deferred because destroy() may be called from a handler of one of this player's own
        // signals.
        m_player->deleteLater();
    } else if (m_loader) {
        m_loader->deleteLater(); // loading cancelled: nothing is shown
    }
    m_player = nullptr;
    m_loader = nullptr;
    ready = false;
}

// The position is stored even before readiness, and onPlayerReady() then applies it. move() takes
// both coordinates, so the unchanged one is sent again.
void YouTubePlayerAndroid::setX(int v)
{
    _x = v;
    if (ready && m_player)
        m_player->move(_x, _y);
}

void YouTubePlayerAndroid::setY(int v)
{
    _y = v;
    if (ready && m_player)
        m_player->move(_x, _y);
}

// As with the position, an early value waits for onPlayerReady(), and the current height goes
// along with the new width.
void YouTubePlayerAndroid::setWidth(int v)
{
    _width = v;
    if (ready && m_player)
        m_player->setSize(_width, _height);
}

void YouTubePlayerAndroid::setHeight(int v)
{
    _height = v;
    if (ready && m_player)
        m_player->setSize(_width, _height);
}
