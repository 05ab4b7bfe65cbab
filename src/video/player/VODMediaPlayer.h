#pragma once
// The media player of one on-demand media: it takes the loader's FLV tags,
// keeps those not yet due, and presents them on the app's clock (pictures to
// its video object, sound to the audio output), with play, pause, stop, seek,
// volume, buffering, loaded bytes and frame stepping on paused media.
//
// Its states are those a caller tests before acting: canPlay, canPause and
// canSeek once the media is ready, canLoad for a download whose size is
// known, timeBased once ready. Buffering: playing with nothing due
// and more to come; the play head waits meanwhile.
//
// Pictures: a tag is decoded when the play head reaches its time. For
// stepping back, the video tags from the last key frame on are kept and
// decoded again up to the frame asked for. A download (http) keeps every tag
// it read, so it seeks without asking again; an rtmp stream asks the server.
#include "clock/Clock.h"
#include "rtmp/FlvTag.h"

#include <QObject>
#include <QPointer>
#include "media/AudioOutput.h"
#include "media/Video.h"
#include "rtmp/Connection.h"
#include <QSize>
#include <deque>
#include <vector>

#include "VODNetLoader.h"
namespace media {
class AudioOutput;
class Video;
} // namespace media
namespace rtmp {
class Connection;
class Stream;
} // namespace rtmp

class VODMediaPlayer : public QObject {
    Q_OBJECT
public:
    enum class State { Loading, Ready, Playing, Paused, Stopped, Ended, Failed };
    Q_ENUM(State)

    static constexpr int kTickMs = 10;
    // Played media is "buffering" until this much is due ahead, or the end came.
    static constexpr int kRebufferMs = 100;
    static constexpr qint64 kMaxKeptBytes = 512LL * 1024 * 1024;

    // `loader` is owned from here; `output` hears the sound under `audioName`.
    VODMediaPlayer(VODNetLoader *loader, bool audioOnly, media::AudioOutput *output, const QString &audioName,
                   QObject *parent = nullptr);
    ~VODMediaPlayer() override;

    VODNetLoader *loader() const { return m_loader; }
    media::Video *video() const { return m_video; }
    State state() const { return m_state; }
    QString errorText() const { return m_error; }

    bool autoPlay = false;
    bool canPlay() const { return m_ready && m_state != State::Failed; }
    bool canPause() const { return canPlay(); }
    bool canSeek() const { return canPlay(); }
    bool canLoad() const;
    bool timeBased() const { return m_ready; }
    bool paused() const { return m_state == State::Paused || m_state == State::Ready || m_state == State::Stopped; }
    bool playing() const { return m_state == State::Playing; }
    bool buffering() const { return m_buffering; }
    double currentTime() const { return m_positionMs / 1000.0; }
    // Seconds; NaN until known.
    double duration() const { return m_durationSec; }
    qint64 bytesLoaded() const;
    qint64 bytesTotal() const;
    QSize mediaSize() const { return m_mediaSize; }
    double volume() const { return m_volume; }
    // Pictures shown so far (stepping included).
    quint64 framesPresented() const { return m_framesPresented; }

    void play();
    void pause();
    void stop();
    void seek(double seconds);
    void setVolume(double volume);
    // Shows `frames` video frames on (negative: back) on paused media;
    // false when not paused or nothing moved.
    bool step(int frames);
    // Detaches the media: loading and playing end for good.
    void detach();

signals:
    void stateChanged(VODMediaPlayer::State state);
    void loadStateChanged();
    void bytesLoadedChanged(qint64 loaded, qint64 total);
    void durationChanged(double seconds);
    void currentTimeChanged(double seconds);
    void mediaSizeChanged(QSize size);
    void bufferingChanged(bool buffering);
    void complete();
    void failed(const QString &message);
    void warning(const QString &message);

private:
    void setState(State s);
    void onReady();
    void onTag(const rtmp::FlvTag &tag);
    void onEnded();
    void onFailed(const QString &message);
    void tick();
    void present(const rtmp::FlvTag &tag, bool sound);
    void showVideo(const rtmp::FlvTag &tag);
    void setBuffering(bool b);
    void setPosition(qint64 ms);
    void startClock();
    qint64 queuedAheadMs() const;

    QPointer<VODNetLoader> m_loader;
    bool m_audioOnly;
    QPointer<media::AudioOutput> m_output;
    QString m_audioName;
    QPointer<media::Video> m_video;
    rtmp::Connection *m_feedConnection = nullptr; // never connected: carries m_feed
    rtmp::Stream *m_feed = nullptr;               // presented sound goes out on it
    QObject *m_audio = nullptr;

    State m_state = State::Loading;
    QString m_error;
    bool m_ready = false;
    bool m_sourceEnded = false;
    bool m_buffering = false;
    bool m_seekPending = false;   // rtmp: tags before the server's answer are dropped there
    double m_durationSec = qQNaN();
    double m_volume = 1.0;
    QSize m_mediaSize;
    quint64 m_framesPresented = 0;

    // Tags not yet presented, in order (a download: every tag, with m_next).
    std::vector<rtmp::FlvTag> m_tags;
    size_t m_next = 0;
    qint64 m_keptBytes = 0;
    // Video tags presented since the last key frame, that one first.
    std::vector<rtmp::FlvTag> m_gop;

    qint64 m_positionMs = 0;
    qint64 m_clockBaseMs = 0;
    qint64 m_positionBaseMs = 0;
    clk::Timer m_timer;
};
