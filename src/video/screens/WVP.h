#pragma once
// The standard meeting's web video player screen. At its first activation
// it takes the shared video's source, type and pause flag from the
// endpoint, builds one player (the on-demand player for "standard"
// sources, the video-service wrapper for "youtube" ones) and plays or
// pauses it; it does not follow the presenter afterwards. Its removal
// releases the player.
//
// Sources reach a player only as the safe addresses VideoStreamURL allows
// (http, https, the media server's schemes; a video-service id of the
// service's own form); anything else is refused with a message on the
// screen, as is a player's failure. The launch button opens only http(s)
// addresses in the system browser, after the user has seen the host.
#include "session/meeting/MeetingView.h"

#include <QPointer>
#include "ui/Callout.h"
#include "video/player/YouTubePlayerAndroid.h"
#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;
class VODPlayer;
class VideoStreamURL;
class YouTubePlayerAndroid;
namespace kv3::components {
class ProgressBar;
}
namespace ui {
class Callout;
class Slider;
} // namespace ui

class WVP : public kv3::views::MeetingView {
    Q_OBJECT
public:
    static constexpr const char *CLASS_NAME = "WVP";
    static constexpr const char *TITLE = "Web Video Player";
    static constexpr const char *TITLE_BUFFERING = "Web Video Player (buffering)";
    static constexpr const char *PLAYER_VOD = "vod";
    static constexpr const char *PLAYER_YOUTUBE = "youtube";

    WVP();
    ~WVP() override;

    // Whole minutes, a colon, two-digit seconds; not a number gives 0:00.
    static QString formatTime(double seconds);

    QString vidSource() const { return s_VidSource; }
    void setVidSource(const QString &s) { s_VidSource = s; }
    QString vidType() const { return s_VidType; }
    void setVidType(const QString &t) { s_VidType = t; }
    QString vidSize() const { return s_VidSize; }
    void setVidSize(const QString &s) { s_VidSize = s; }
    double vidTime() const;
    bool showControls() const { return b_Controls; }
    void setShowControls(bool b) { b_Controls = b; }
    bool isVidSynced() const { return b_TimeSynced; }
    bool stopped() const { return b_Stop; }
    bool paused() const { return b_Pause; }
    bool muted() const { return mute; }
    bool playing() const { return !b_Pause && !b_Stop; }
    QString videoPlayer() const { return s_VideoPlayer; }
    QString displayState() const { return m_state; }
    QString playTimeText() const { return s_PlayTime; }
    QString durationText() const { return s_Duration; }
    QString message() const;

    void videoPlay(double position);
    void videoStop();
    void videoMute();
    void videoUnmute();
    void videoVolume(double volume);
    void videoSeek(double position);
    void videoPause(double position);
    void videoSize(const QString &size);
    void closePlayer();

    VODPlayer *vod_Playback;
    QWidget *bx_youTubeHolder;
    QLabel *lbl_playHead;
    QWidget *cv_Scrubber;
    kv3::components::ProgressBar *progressBar;
    ui::Slider *vidSlider;
    QLabel *lbl_duration;
    QWidget *vg_launchYTApp;
    QPushButton *btn_LaunchYouTube;
    QWidget *vg_fileNotSupported;
    QLabel *lbl_Message;
    YouTubePlayerAndroid *youTubePlayer() const { return ytp_Player; }
    ui::Callout *launchQuestion() const { return m_launchQuestion; }

protected:
    void onMeetingViewActivate() override;
    void onMeetingViewRemove() override;

private:
    void setDisplayState(const QString &state);
    void showMessage(const QString &text);
    void initVODPlayer(const QString &address);
    void initYouTube();
    void updateTimes();
    void launch();

    QString s_VidSource;
    QString s_VidType = QStringLiteral("standard");
    QString s_VideoPlayer;
    bool b_PlayOnce = false;
    bool b_Stop = false;
    bool b_Pause = false;
    bool mute = false;
    QString s_VidSize = QStringLiteral("Normal");
    bool b_TimeSynced = false;
    bool b_Controls = false;
    QString s_PlayTime, s_Duration;
    int i_VideoWidth = 480, i_VideoHeight = 360;
    int i_YouTubeWidth = 800, i_YouTubeHeight = 600;
    std::unique_ptr<VideoStreamURL> vsu_URL;
    QPointer<YouTubePlayerAndroid> ytp_Player;
    QString m_state = QStringLiteral("WVP");
    QStackedWidget *m_stack;
    QPointer<ui::Callout> m_launchQuestion;
};
