/*
 * Plays a meeting's web video in one of two players behind a common set of commands. The first
 * activation reads source and type from the endpoint, picks the player and records its name in
 * s_VideoPlayer; the commands then branch on that name, and with no player chosen they change
 * flags at most. Signals from the VOD player drive the time labels, slider, progress bar, title
 * and messages, while the other player reports only errors here. closePlayer() tears both players
 * down on removal and on destruction.
 */
#include "WVP.h"

#include "session/FMSEndpoint.h"
#include "shell/brevaxis/overlays/QuestionPopup.h"
#include "shell/kv3/components/ProgressBar.h"
#include "ui/Callout.h"
#include "ui/Slider.h"
#include "ui/SystemBrowser.h"
#include "video/player/VODMediaPlayer.h"
#include "video/player/VODNetLoader.h"
#include "video/player/VODPlayer.h"
#include "video/player/VideoStreamURL.h"
#include "video/player/YouTubePlayerAndroid.h"
#include "video/VideoSurface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {
QLabel *label(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}
} // namespace

WVP::WVP() : MeetingView(QString::fromLatin1(CLASS_NAME))
{
    setTitle(QString::fromLatin1(TITLE));
    auto *main = new QVBoxLayout(content);
    main->setObjectName(QStringLiteral("Main_grp"));
    m_stack = new QStackedWidget(content);
    vod_Playback = new VODPlayer;
    vod_Playback->setMinimumSize(i_VideoWidth, i_VideoHeight);
    bx_youTubeHolder = new QWidget;
    bx_youTubeHolder->setObjectName(QStringLiteral("bx_youTubeHolder"));
    // The stack takes ownership of both pages, and the first one added is shown until
    // setDisplayState() switches.
    m_stack->addWidget(vod_Playback);
    m_stack->addWidget(bx_youTubeHolder);
    main->addWidget(m_stack, 1);

    auto *times = new QHBoxLayout;
    lbl_playHead = label(content, "lbl_playHead");
    cv_Scrubber = new QWidget(content);
    cv_Scrubber->setObjectName(QStringLiteral("cv_Scrubber"));
    auto *scrub = new QVBoxLayout(cv_Scrubber);
    scrub->setContentsMargins(0, 0, 0, 0);
    progressBar = new kv3::components::ProgressBar(cv_Scrubber);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setFixedHeight(6);
    vidSlider = new ui::Slider(Qt::Horizontal, cv_Scrubber);
    vidSlider->setObjectName(QStringLiteral("vidSlider"));
    scrub->addWidget(progressBar);
    scrub->addWidget(vidSlider);
    lbl_duration = label(content, "lbl_duration");
    times->addWidget(lbl_playHead);
    times->addWidget(cv_Scrubber, 1);
    times->addWidget(lbl_duration);
    main->addLayout(times);

    lbl_Message = label(content, "lbl_Message");
    lbl_Message->setAlignment(Qt::AlignCenter);
    lbl_Message->setWordWrap(true);
    lbl_Message->hide();
    main->addWidget(lbl_Message);

    vg_launchYTApp = new QWidget(content);
    vg_launchYTApp->setObjectName(QStringLiteral("vg_launchYTApp"));
    auto *launchRow = new QHBoxLayout(vg_launchYTApp);
    btn_LaunchYouTube = new QPushButton(tr("Open in browser"), vg_launchYTApp);
    btn_LaunchYouTube->setObjectName(QStringLiteral("btn_LaunchYouTube"));
    launchRow->addWidget(btn_LaunchYouTube, 0, Qt::AlignHCenter);
    main->addWidget(vg_launchYTApp);
    connect(btn_LaunchYouTube, &QPushButton::clicked, this, &WVP::launch);

    vg_fileNotSupported = label(content, "vg_fileNotSupported");
    static_cast<QLabel *>(vg_fileNotSupported)->setText(tr("This file type is not supported."));
    vg_fileNotSupported->hide();
    main->addWidget(vg_fileNotSupported);
}

WVP::~WVP()
{
    closePlayer();
}

// Drops the fraction and never splits off hours: 75.9 gives "1:15" and 3725 gives "62:05".
// Negative, infinite and NaN times give "0:00".
QString WVP::formatTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return QStringLiteral("0:00");
    const qint64 whole = qint64(seconds);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString WVP::message() const
{
    // isHidden() is the label's own flag, so a message is reported even while the screen around it
    // is not visible.
    return lbl_Message->isVisible() || !lbl_Message->isHidden() ? lbl_Message->text() : QString();
}

void WVP::showMessage(const QString &text)
{
    // One message at a time: the first failure is what the user needs.
    if (!lbl_Message->isHidden())
        return;
    lbl_Message->setText(text);
    lbl_Message->show();
}

void WVP::setDisplayState(const QString &state)
{
    if (m_state == state)
        return;
    m_state = state;
    // Any state other than "Youtube" shows the VOD page. The scrubber goes for "Youtube", since
    // updateTimes() moves it from the VOD player alone.
    const bool youtube = state == QLatin1String("Youtube");
    m_stack->setCurrentWidget(youtube ? bx_youTubeHolder : static_cast<QWidget *>(vod_Playback));
    cv_Scrubber->setVisible(!youtube);
}

double WVP::vidTime() const
{
    if (s_VideoPlayer == QLatin1String(PLAYER_VOD)) {
        VODMediaPlayer *p = vod_Playback->player();
        return p && p->timeBased() ? p->currentTime() : 0;
    }
    if (s_VideoPlayer == QLatin1String(PLAYER_YOUTUBE) && ytp_Player)
        return ytp_Player->getCurrentTime();
    return 0;
}

void WVP::onMeetingViewActivate()
{
    MeetingView::onMeetingViewActivate();
    FMSEndpoint *ep = endpoint();
    if (!ep)
        return;
    s_VidSource = ep->getWVPSource();
    s_VidType = ep->getWVPType();
    // Coming back to the screen re-reads source and type but does not start the playback again.
    if (b_PlayOnce)
        return;
    if (s_VidType == QLatin1String("youtube")) {
        vg_launchYTApp->hide(); // no normaliser here: the button would do nothing
        setDisplayState(QStringLiteral("Youtube"));
        b_TimeSynced = true;
        initYouTube();
    } else if (s_VidType == QLatin1String("standard")) {
        vsu_URL = std::make_unique<VideoStreamURL>();
        vsu_URL->parse(s_VidSource);
        // The corrected address replaces the raw one before it reaches the player, since
        // videoPlay() later compares it with the player's source.
        s_VidSource = vsu_URL->correctedURL;
        b_TimeSynced = false;
        // The browser opens web addresses only: the button shows for those.
        vg_launchYTApp->setVisible(VideoStreamURL::isBrowsable(s_VidSource));
        if (!VideoStreamURL::isPlayable(s_VidSource)) {
            showMessage(tr("This web video cannot be played: only http, https and media-server addresses are allowed."));
        } else {
            s_VideoPlayer = QString::fromLatin1(PLAYER_VOD);
            initVODPlayer(s_VidSource);
        }
    }
    // When neither player was chosen, these calls set the flags and do nothing else. A start in
    // pause clears the autoPlay that initVODPlayer() has just set if the player cannot pause yet.
    if (ep->getWVPPause())
        videoPause(0);
    else
        videoPlay(0);
    b_PlayOnce = true;
}

void WVP::initYouTube()
{
    // Parsed just to learn whether the address names a video; s_VideoPlayer is set only after this
    // check, so a refused address leaves the commands without a player.
    VideoStreamURL probe;
    probe.parse(s_VidSource);
    if (!probe.isYoutube) {
        showMessage(tr("This web video names no video of the video service."));
        return;
    }
    s_VideoPlayer = QString::fromLatin1(PLAYER_YOUTUBE);
    i_YouTubeWidth = width();
    i_YouTubeHeight = height() - (btn_Menu ? btn_Menu->height() : 0);
    ytp_Player = new YouTubePlayerAndroid(this);
    // Connected before loadPlayer(), so that a failure during loading is reported too.
    connect(ytp_Player, &YouTubePlayerAndroid::playerEvent, this, [this](const YouTubePlayerEvent &e) {
        if (e.type == YouTubePlayerEvent::ERROR)
            showMessage(tr("The video service reported an error (%1).").arg(e.data));
    });
    connect(ytp_Player, &YouTubePlayerAndroid::loadFailed, this,
            [this](const QString &why) { showMessage(tr("The video service's player could not be loaded: %1").arg(why)); });
    // The holder may not be laid out yet, so a size of 0 is raised to 1.
    ytp_Player->loadPlayer(s_VidSource, bx_youTubeHolder, 0, 0, qMax(1, bx_youTubeHolder->width()),
                           qMax(1, bx_youTubeHolder->height()));
}

void WVP::initVODPlayer(const QString &address)
{
    if (FMSEndpoint *ep = endpoint())
        vod_Playback->setAudioOutput(ep->audioOutput());
    vod_Playback->setSource(address);
    // Read after setSource() and used without a null test, so this relies on a player being there
    // once a source is set.
    VODMediaPlayer *p = vod_Playback->player();
    // autoPlay covers a player that becomes ready later; the canPlay() test at the end covers one
    // that is ready now.
    p->autoPlay = true;
    // The lambdas may hold p as a bare pointer because p is also the sender, so the connections
    // end with it.
    connect(p, &VODMediaPlayer::bytesLoadedChanged, this, [this, p](qint64 loaded, qint64 total) {
        if (p->canLoad())
            progressBar->setProgress(double(loaded), double(total));
    });
    connect(p, &VODMediaPlayer::mediaSizeChanged, this, [this] { videoSize(s_VidSize); });
    connect(p, &VODMediaPlayer::durationChanged, this, &WVP::updateTimes);
    connect(p, &VODMediaPlayer::currentTimeChanged, this, &WVP::updateTimes);
    connect(p, &VODMediaPlayer::loadStateChanged, this, [this, p] {
        if (p->canPlay())
            p->loader()->setBufferTime(15000); // seeking within the buffer, 15 s ahead and back
        updateTimes();
    });
    connect(p, &VODMediaPlayer::bufferingChanged, this, [this](bool b) {
        setTitle(QString::fromLatin1(b ? TITLE_BUFFERING : TITLE));
    });
    connect(p, &VODMediaPlayer::failed, this, &WVP::showMessage);
    connect(p, &VODMediaPlayer::warning, this, &WVP::showMessage);
    // For an MP3 updateTimes() takes the length from mp3Duration(), so a change of it has to
    // refresh the times as well.
    connect(vod_Playback->netLoader(), &VODNetLoader::mp3DurationChanged, this, &WVP::updateTimes);
    if (p->canPlay())
        p->play();
    videoSize(s_VidSize);
}

void WVP::updateTimes()
{
    VODMediaPlayer *p = vod_Playback->player();
    if (!p || !p->timeBased())
        return;
    const double now = p->currentTime();
    s_PlayTime = formatTime(now);
    const double total = vod_Playback->isMP3() ? vod_Playback->mp3Duration() : p->duration();
    s_Duration = formatTime(total);
    lbl_playHead->setText(s_PlayTime);
    lbl_duration->setText(s_Duration);
    // An unknown length (NaN, infinite or not positive) gives the slider an empty range. The range
    // is set before the value, so the value is placed on the current scale.
    vidSlider->setRange(0, std::isfinite(total) && total > 0 ? total : 0);
    vidSlider->setRealValue(now);
}

// For the video-service player this sets just the flags; its wrapper starts the video by itself
// once ready.
void WVP::videoPlay(double position)
{
    b_Stop = false;
    b_Pause = false;
    if (s_VideoPlayer == QLatin1String(PLAYER_VOD)) {
        VODMediaPlayer *p = vod_Playback->player();
        // A changed source or a missing player starts anew; the position is not used on this path.
        if (!p || vod_Playback->source() != s_VidSource)
            return initVODPlayer(s_VidSource);
        // Leaving slow motion counts as the whole command: there is no seek, and the position is
        // ignored.
        if (vod_Playback->slow()) {
            vod_Playback->stopSlowMotion();
            return;
        }
        if (p->canSeek())
            p->seek(position);
        if (p->canPlay())
            p->play();
        videoSize(s_VidSize);
    }
}

void WVP::videoStop()
{
    b_Stop = true;
    b_Pause = false;
    if (s_VideoPlayer == QLatin1String(PLAYER_VOD)) {
        vod_Playback->stopSlowMotion();
        if (VODMediaPlayer *p = vod_Playback->player(); p && p->canPlay())
            p->stop();
    } else if (ytp_Player) {
        ytp_Player->stop();
    }
}

void WVP::videoMute()
{
    mute = true;
    if (s_VideoPlayer == QLatin1String(PLAYER_VOD)) {
        if (VODMediaPlayer *p = vod_Playback->player())
            p->setVolume(0);
    } else if (ytp_Player) {
        ytp_Player->mute();
    }
}

void WVP::videoUnmute()
{
    mute = false;
    if (s_VideoPlayer == QLatin1String(PLAYER_VOD)) {
        if (VODMediaPlayer *p = vod_Playback->player())
            p->setVolume(0.95);
    } else if (ytp_Player) {
        ytp_Player->unMute();
    }
}

void WVP::videoVolume(double volume)
{
    if (s_VideoPlayer == QLatin1String(PLAYER_VOD)) {
        // Values above 1 are read as percent: 50 becomes 0.5, while 0.5 and 1 stay as they are.
        // The other player gets the number unchanged.
        if (VODMediaPlayer *p = vod_Playback->player())
            p->setVolume(volume > 1 ? volume / 100.0 : volume);
    } else if (ytp_Player) {
        ytp_Player->setVolume(volume);
    }
}

void WVP::videoSeek(double position)
{
    b_Stop = false;
    if (s_VideoPlayer == QLatin1String(PLAYER_VOD)) {
        if (VODMediaPlayer *p = vod_Playback->player(); p && p->canSeek())
            p->seek(position);
        videoSize(s_VidSize);
    } else if (ytp_Player) {
        // Only this player is also told to play after a seek.
        ytp_Player->seekTo(position);
        ytp_Player->play();
    }
}

void WVP::videoPause(double position)
{
    b_Stop = false;
    b_Pause = true;
    if (s_VideoPlayer == QLatin1String(PLAYER_VOD)) {
        VODMediaPlayer *p = vod_Playback->player();
        if (!p)
            return;
        // Seeks first, so that the picture rests at the given position.
        if (p->canSeek())
            p->seek(position);
        if (p->canPause())
            p->pause();
        else
            p->autoPlay = false; // not ready yet: it stays paused when it is
    } else if (ytp_Player) {
        ytp_Player->pause();
    }
}

void WVP::videoSize(const QString &)
{
    // The container takes the player component's size, whatever the name.
    if (VideoSurface *c = vod_Playback->container())
        c->setGeometry(vod_Playback->rect());
}

// Runs on removal and again in the destructor, so each step has to stand a call after the players
// are gone. The wrapper is shut down before it is deleted.
void WVP::closePlayer()
{
    if (ytp_Player) {
        ytp_Player->destroy();
        delete ytp_Player;
    }
    if (VODMediaPlayer *p = vod_Playback->player(); p && p->canPlay() && p->playing())
        p->stop();
    vod_Playback->destroy();
}

void WVP::onMeetingViewRemove()
{
    closePlayer();
    MeetingView::onMeetingViewRemove();
}

void WVP::launch()
{
    if (!vsu_URL)
        return;
    const QUrl url(vsu_URL->correctedURL);
    if (!VideoStreamURL::isBrowsable(vsu_URL->correctedURL)) {
        showMessage(tr("Only web addresses (http or https) open in the browser."));
        return;
    }
    // A second click while the question is open must not put up another.
    if (m_launchQuestion && m_launchQuestion->isOpen())
        return;
    m_launchQuestion = new ui::Callout;
    m_launchQuestion->setObjectName(QStringLiteral("co_LaunchQuestion"));
    auto *question = new brevaxis::overlays::QuestionPopup;
    question->lbl_Message->setTextFormat(Qt::PlainText);
    question->lbl_Message->setText(tr("Open this video from %1 in your browser?").arg(url.host()));
    question->setCaller(m_launchQuestion);
    m_launchQuestion->setContent(question);
    // url is captured by value, since the answer comes after launch() has returned. Closing the
    // question in any other way than with "Yes" opens nothing.
    connect(m_launchQuestion, &ui::Popup::closed, this, [url](bool commit, const amf::Value &data) {
        if (commit && data.toString() == u"Yes")
            ui::SystemBrowser::open(url);
    });
    m_launchQuestion->open(btn_LaunchYouTube, false);
}
