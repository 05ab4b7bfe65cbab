#pragma once
// The on-demand player component: plays one video or MP3 address, streamed
// from a media server (rtmp) or downloaded progressively (http, https), in a
// media container that shows its pictures. Setting `source` builds the
// media: its loader (VODNetLoader), its media player (`player`, which the
// caller drives directly) and the container. It adds to the media player an
// MP3 test, the length of "mp3:" streams asked of the media server, and slow
// motion: a repeating timer on the app's clock that steps the paused media by
// a number of frames at each tick, announced by VODEvent "Slow Motion
// Started" and "Slow Motion Ended".
#include "clock/Clock.h"

#include <QPointer>
#include "media/AudioOutput.h"
#include "video/VideoSurface.h"
#include <QWidget>

#include "VODMediaPlayer.h"
#include "media/Video.h"
#include "VODNetLoader.h"
class VideoSurface;
namespace media {
class AudioOutput;
}
namespace rtmp {
class Stream;
}

class VODPlayer : public QWidget {
    Q_OBJECT
public:
    explicit VODPlayer(QWidget *parent = nullptr);
    ~VODPlayer() override;

    // Where sound goes (the meeting's output); set before the source.
    void setAudioOutput(media::AudioOutput *output) { m_output = output; }

    QString source() const { return s_SourceURL; }
    void setSource(const QString &address);

    VODMediaPlayer *player() const { return m_player; }
    // The media container: the surface that shows the pictures.
    VideoSurface *container() const { return m_container; }
    rtmp::Stream *stream() const;
    VODNetLoader *netLoader() const { return vnl_netLoader; }
    bool isMP3() const { return b_isMP3; }
    double mp3Duration() const;
    bool slow() const { return b_Slow; }

    bool startSlowMotion(int intervalMs = 200, int units = 1);
    bool stopSlowMotion();
    void destroy();

    // The component's MP3 test: "/mp3:" anywhere, or FileUtils.isFileMP3.
    static bool isMP3Address(const QString &address);

signals:
    void vodEvent(const QString &type);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void slowStep();
    void announce(const QString &type);

    QString s_SourceURL;
    int n_SlowMoUnits = 0;
    QPointer<VODNetLoader> vnl_netLoader;
    bool b_Slow = false;
    bool b_isMP3 = false;
    QPointer<VODMediaPlayer> m_player;
    QPointer<VideoSurface> m_container;
    QPointer<media::AudioOutput> m_output;
    clk::Timer t_FrameTimer;
};
