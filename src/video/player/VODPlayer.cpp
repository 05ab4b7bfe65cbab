/*
 * Builds the chain that plays one address, from loader to media player to picture surface, and
 * steps it for slow motion. A new source tears down the previous chain first. Slow motion needs
 * paused media that can play; a repeating timer then steps it, and its start and end go out as a
 * Qt event followed by a signal.
 */
#include "VODPlayer.h"

#include "FileUtils.h"
#include "VODEvent.h"
#include "VODMediaPlayer.h"
#include "VODNetLoader.h"
#include "video/VideoSurface.h"

#include <QCoreApplication>
#include <QResizeEvent>

VODPlayer::VODPlayer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("vod_Playback"));
}

VODPlayer::~VODPlayer()
{
    t_FrameTimer.stop();
}

bool VODPlayer::isMP3Address(const QString &address)
{
    return address.contains(QLatin1String("/mp3:")) || FileUtils::isFileMP3(address);
}

void VODPlayer::setSource(const QString &address)
{
    // Must come before destroy(), which clears b_Slow silently; the other way round the end would
    // go unannounced.
    stopSlowMotion();
    destroy();
    delete m_player;
    delete m_container;
    b_isMP3 = isMP3Address(address);
    s_SourceURL = address;
    auto *loader = new VODNetLoader;
    vnl_netLoader = loader;
    // Pictures are drawn inside the widget tree, by the surface itself.
    m_player = new VODMediaPlayer(loader, b_isMP3, m_output, QStringLiteral("vod:") + address, this);
    m_container = new VideoSurface(this);
    m_container->setObjectName(QStringLiteral("container"));
    m_container->setVideo(m_player->video());
    m_container->setGeometry(rect());
    m_container->show();
    // Started last, when the media player and the surface are in place to receive what arrives.
    loader->load(address, b_isMP3);
}

rtmp::Stream *VODPlayer::stream() const
{
    return vnl_netLoader ? vnl_netLoader->stream() : nullptr;
}

double VODPlayer::mp3Duration() const
{
    // Without a stream (http, or rtmp before its creation) the media player's own duration
    // answers.
    if (vnl_netLoader && vnl_netLoader->stream())
        return vnl_netLoader->mp3Duration();
    return m_player ? m_player->duration() : 0;
}

void VODPlayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_container)
        m_container->setGeometry(rect());
}

void VODPlayer::announce(const QString &type)
{
    VODEvent e(type);
    QCoreApplication::sendEvent(this, &e);
    emit vodEvent(type);
}

void VODPlayer::slowStep()
{
    if (m_player)
        m_player->step(n_SlowMoUnits);
}

bool VODPlayer::startSlowMotion(int intervalMs, int units)
{
    if (units == 0 || !m_player || !m_player->paused() || !m_player->canPlay())
        return false;
    t_FrameTimer.stop();
    n_SlowMoUnits = units;
    t_FrameTimer = clk::Clock::instance().repeating(qMax(1, intervalMs), [this] { slowStep(); }, this);
    // The first step is immediate: with 200 ms and 2 units, steps of 2 come at about 0, 200 and
    // 400 ms.
    slowStep();
    b_Slow = true;
    announce(VODEvent::SLOW_MOTION_STARTED);
    return true;
}

bool VODPlayer::stopSlowMotion()
{
    if (!b_Slow)
        return false;
    // Cleared before the announcement, so a listener that asks slow() or stops again gets false.
    b_Slow = false;
    t_FrameTimer.stop();
    announce(VODEvent::SLOW_MOTION_ENDED);
    return true;
}

void VODPlayer::destroy()
{
    if (!m_player)
        return;
    t_FrameTimer.stop();
    b_Slow = false;
    m_player->detach();
}
