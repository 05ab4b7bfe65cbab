/*
 * Plays the loader's tags against the application clock. onTag appends them to m_tags; while
 * playing, tick moves m_next past those that are due and hands them to present, which decodes
 * pictures and sends sound out on m_feed. The play head is a base position plus the clock time
 * since then, so code that moves it during playback must call startClock to set both bases again.
 * Play, pause, stop and seek do nothing until the loader has reported ready, nor after a failure.
 */
#include "VODMediaPlayer.h"

#include "VODNetLoader.h"
#include "media/AudioOutput.h"
#include "media/MediaFactory.h"
#include "media/MediaModule.h"
#include "media/Video.h"
#include "rtmp/Connection.h"
#include "rtmp/Stream.h"

namespace {
// Tags this far behind the play head are decoded for the picture only (a
// seek's way from its key frame): their sound is not played.
constexpr qint64 kLateSoundMs = 300;
} // namespace

VODMediaPlayer::VODMediaPlayer(VODNetLoader *loader, bool audioOnly, media::AudioOutput *output, const QString &audioName,
                               QObject *parent)
    : QObject(parent), m_loader(loader), m_audioOnly(audioOnly), m_output(output), m_audioName(audioName)
{
    loader->setParent(this);
    m_feedConnection = new rtmp::Connection(this);
    m_feed = new rtmp::Stream(m_feedConnection, this);
    // Without a factory there is neither picture nor sound object, but tags are still timed and
    // counted.
    if (media::MediaFactory *f = media::MediaModule::factory()) {
        if (!audioOnly) {
            m_video = f->makeVideo(this);
            connect(m_video, &media::Video::frameShown, this, [this](QSize size, qint64) {
                if (size != m_mediaSize) {
                    m_mediaSize = size;
                    emit mediaSizeChanged(size);
                }
            });
        }
        if (output)
            m_audio = f->makeStreamAudio(m_feed, audioName, output, [](const QString &) {}, this);
    }
    connect(loader, &VODNetLoader::ready, this, &VODMediaPlayer::onReady);
    connect(loader, &VODNetLoader::tag, this, &VODMediaPlayer::onTag);
    connect(loader, &VODNetLoader::ended, this, &VODMediaPlayer::onEnded);
    connect(loader, &VODNetLoader::failed, this, &VODMediaPlayer::onFailed);
    connect(loader, &VODNetLoader::warning, this, &VODMediaPlayer::warning);
    connect(loader, &VODNetLoader::seekDone, this, [this] { m_seekPending = false; });
    connect(loader, &VODNetLoader::durationKnown, this, [this](double d) {
        // The duration starts as NaN, which differs from any number, so the first value is
        // announced even if it is 0.
        if (d != m_durationSec) {
            m_durationSec = d;
            emit durationChanged(d);
        }
    });
    connect(loader, &VODNetLoader::progress, this, &VODMediaPlayer::bytesLoadedChanged);
}

VODMediaPlayer::~VODMediaPlayer()
{
    m_timer.stop();
    delete m_audio; // closes its output stream before the feed goes
    m_audio = nullptr;
}

bool VODMediaPlayer::canLoad() const
{
    return m_loader && !m_loader->isRtmp();
}

qint64 VODMediaPlayer::bytesLoaded() const
{
    return m_loader ? m_loader->bytesLoaded() : 0;
}

qint64 VODMediaPlayer::bytesTotal() const
{
    return m_loader ? m_loader->bytesTotal() : 0;
}

void VODMediaPlayer::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

void VODMediaPlayer::onReady()
{
    // An rtmp loader reports ready at each Play.Start; only the first one may change the state or
    // start autoplay.
    if (m_ready)
        return;
    m_ready = true;
    if (m_state == State::Loading)
        setState(State::Ready);
    emit loadStateChanged();
    if (autoPlay && m_state == State::Ready)
        play();
}

void VODMediaPlayer::onTag(const rtmp::FlvTag &tag)
{
    if (m_state == State::Failed || (m_seekPending && m_loader && m_loader->isRtmp()))
        return;
    m_keptBytes += tag.data.size();
    if (m_keptBytes > kMaxKeptBytes)
        return onFailed(tr("The video is too large to play here."));
    m_tags.push_back(tag);
    // Media not playing shows the picture at its play head: the tags up to
    // it, and the first picture when none is shown yet.
    if (m_state != State::Playing) {
        while (m_next < m_tags.size()
               && (qint64(m_tags[m_next].timestamp) <= m_positionMs
                   || (m_framesPresented == 0 && tag.type == rtmp::FlvTag::Video)))
            present(m_tags[m_next++], false);
    }
}

void VODMediaPlayer::onEnded()
{
    m_sourceEnded = true;
}

void VODMediaPlayer::onFailed(const QString &message)
{
    if (m_state == State::Failed)
        return;
    m_error = message;
    m_timer.stop();
    setBuffering(false);
    setState(State::Failed);
    emit failed(message);
}

qint64 VODMediaPlayer::queuedAheadMs() const
{
    if (m_next >= m_tags.size())
        return 0;
    // With the play head at 2000 and the last tag at 2080 this gives 80, less than kRebufferMs, so
    // buffering goes on.
    return qint64(m_tags.back().timestamp) - m_positionMs;
}

void VODMediaPlayer::startClock()
{
    m_clockBaseMs = clk::Clock::instance().nowMs();
    m_positionBaseMs = m_positionMs;
    if (!m_timer.isActive())
        m_timer = clk::Clock::instance().repeating(kTickMs, [this] { tick(); }, this);
}

void VODMediaPlayer::setBuffering(bool b)
{
    if (m_buffering == b)
        return;
    m_buffering = b;
    emit bufferingChanged(b);
}

void VODMediaPlayer::setPosition(qint64 ms)
{
    if (ms == m_positionMs)
        return;
    m_positionMs = ms;
    emit currentTimeChanged(currentTime());
}

void VODMediaPlayer::tick()
{
    if (m_state != State::Playing)
        return;
    if (m_buffering) {
        if (!m_sourceEnded && queuedAheadMs() < kRebufferMs)
            return;
        // Starting the clock again leaves out the time spent waiting; otherwise the play head
        // would jump ahead by it.
        setBuffering(false);
        startClock();
    }
    const qint64 now = clk::Clock::instance().nowMs();
    // Computed from the bases rather than added up per tick, so late ticks cause no drift: base
    // 5000 and 240 ms on the clock give 5240.
    qint64 pos = m_positionBaseMs + (now - m_clockBaseMs);
    while (m_next < m_tags.size() && qint64(m_tags[m_next].timestamp) <= pos) {
        const rtmp::FlvTag &t = m_tags[m_next++];
        // With the play head at 10000, sound stamped 9700 is still played and sound stamped 9699
        // is not.
        present(t, qint64(t.timestamp) >= pos - kLateSoundMs);
    }
    const bool keepAll = m_loader && !m_loader->isRtmp();
    // An rtmp stream drops its presented tags in batches of more than 512, which avoids shifting
    // the vector at each tick. Stepping back still works afterwards, because m_gop holds its own
    // copies.
    if (!keepAll && m_next > 512) {
        m_tags.erase(m_tags.begin(), m_tags.begin() + qsizetype(m_next));
        m_next = 0;
    }
    if (m_next >= m_tags.size()) {
        const qint64 last = m_tags.empty() ? m_positionMs : qint64(m_tags.back().timestamp);
        if (m_sourceEnded) {
            // The larger value keeps the play head from moving back when a seek went past the last
            // tag.
            setPosition(qMax(last, m_positionMs));
            m_timer.stop();
            setState(State::Ended);
            emit complete();
            return;
        }
        // Nothing more is due: the play head waits for the next tag.
        pos = qMin(pos, qMax(last, m_positionMs));
        setPosition(pos);
        setBuffering(true);
        return;
    }
    setPosition(pos);
}

void VODMediaPlayer::present(const rtmp::FlvTag &tag, bool sound)
{
    if (tag.type == rtmp::FlvTag::Video)
        return showVideo(tag);
    if (tag.type == rtmp::FlvTag::Audio && sound)
        emit m_feed->audioTag(tag);
}

void VODMediaPlayer::showVideo(const rtmp::FlvTag &tag)
{
    // A key frame decodes without earlier pictures, so starting over here keeps m_gop decodable
    // from its first tag.
    if (tag.isKeyFrame())
        m_gop.clear();
    m_gop.push_back(tag);
    if (m_video)
        m_video->decode(tag);
    ++m_framesPresented;
}

void VODMediaPlayer::play()
{
    if (!canPlay() || m_state == State::Playing)
        return;
    // The seek turns Ended into Paused, so wasPaused below becomes true and the loader is resumed
    // as well.
    if (m_state == State::Ended)
        seek(0);
    const bool wasPaused = m_state == State::Paused || m_state == State::Stopped;
    setState(State::Playing);
    if (wasPaused && m_loader)
        m_loader->resume();
    startClock();
    tick();
}

void VODMediaPlayer::pause()
{
    if (!canPause() || (m_state != State::Playing && m_state != State::Ready))
        return;
    m_timer.stop();
    setBuffering(false);
    setState(State::Paused);
    if (m_loader)
        m_loader->pause();
}

void VODMediaPlayer::stop()
{
    if (!canPlay())
        return;
    // Pausing first lets the seek run without restarting the clock. Stopped is set last because
    // both calls before it can leave the state at Paused.
    pause();
    seek(0);
    setState(State::Stopped);
}

void VODMediaPlayer::seek(double seconds)
{
    if (!canSeek())
        return;
    const qint64 target = qint64(qMax(0.0, seconds) * 1000);
    m_gop.clear();
    // An rtmp server sends tags again after a seek, so the end is forgotten; a download that has
    // ended has no more to come.
    m_sourceEnded = m_sourceEnded && m_loader && !m_loader->isRtmp();
    if (m_loader && m_loader->isRtmp()) {
        m_tags.clear();
        m_next = 0;
        m_keptBytes = 0;
        m_seekPending = true;
        m_loader->seek(target / 1000.0);
    } else {
        // From the key frame at or before the target among the tags read.
        size_t from = 0;
        // With key frames at 0, 2000 and 4000 and a target of 3500, decoding starts at 2000 and
        // runs silently up to 3500. In audio-only media each tag can be a start, so the last one
        // up to the target is taken.
        for (size_t i = 0; i < m_tags.size() && qint64(m_tags[i].timestamp) <= target; ++i)
            if (m_audioOnly || m_tags[i].isKeyFrame())
                from = i;
        m_next = from;
        while (m_next < m_tags.size() && qint64(m_tags[m_next].timestamp) <= target)
            present(m_tags[m_next++], false);
    }
    // On paused media the zero count lets onTag show the first picture that the server sends from
    // the new place.
    m_framesPresented = m_state == State::Playing ? m_framesPresented : 0;
    setBuffering(false);
    setPosition(target);
    if (m_state == State::Ended)
        setState(State::Paused);
    if (m_state == State::Playing)
        startClock();
}

void VODMediaPlayer::setVolume(double volume)
{
    m_volume = qBound(0.0, volume, 1.0);
    m_feed->setVolume(m_volume);
}

bool VODMediaPlayer::step(int frames)
{
    if (frames == 0 || !paused() || !canPlay())
        return false;
    if (frames > 0) {
        int shown = 0;
        // Sound tags on the way are passed over unheard, and only video tags count as steps.
        while (shown < frames && m_next < m_tags.size()) {
            const rtmp::FlvTag &t = m_tags[m_next++];
            if (t.type != rtmp::FlvTag::Video)
                continue;
            showVideo(t);
            setPosition(t.timestamp);
            ++shown;
        }
        return shown > 0;
    }
    // Back: decode again from the key frame up to the frame asked for.
    if (m_gop.size() < 2)
        return false;
    // With ten tags in m_gop and a step of -3, seven are kept. At least the key frame stays, so a
    // step back does not reach beyond it.
    const size_t keep = size_t(qMax<qsizetype>(1, qsizetype(m_gop.size()) + frames));
    // A copy, because showVideo refills m_gop while these tags are decoded.
    std::vector<rtmp::FlvTag> again(m_gop.begin(), m_gop.begin() + qsizetype(keep));
    // The frames stepped back over become due again (a download still has them).
    if (m_loader && m_loader->isRtmp()) {
        // Presented tags may already have been erased from m_tags, so the pictures are put back
        // from m_gop just before the next tag due.
        m_tags.insert(m_tags.begin() + qsizetype(m_next), m_gop.begin() + qsizetype(keep), m_gop.end());
    } else {
        const quint32 to = again.back().timestamp;
        // A download still holds the tags, so moving m_next back to just after the frame shown is
        // enough.
        while (m_next > 0 && m_tags[m_next - 1].timestamp > to)
            --m_next;
    }
    m_gop.clear();
    for (const rtmp::FlvTag &t : again)
        showVideo(t);
    setPosition(again.back().timestamp);
    return true;
}

void VODMediaPlayer::detach()
{
    m_timer.stop();
    if (m_loader) {
        // Disconnected first, so that nothing the loader emits while it closes reaches this
        // player.
        m_loader->disconnect(this);
        delete m_loader;
    }
    m_tags.clear();
    m_gop.clear();
    m_next = 0;
    setBuffering(false);
    // This makes canPlay false, and with it play, pause, seek and step have no effect from here
    // on.
    m_ready = false;
    setState(State::Stopped);
}
