#pragma once
// One participant's video tile: a black box showing the device camera (the
// client's own tile) or a participant's incoming video, fitted to the
// stream's aspect ratio, with the name over its top edge. The name shows for
// 3 s when the tile is put on display and for 1.5 s after a tap (a tap within
// a running display restarts that display's own time), then it is cut to
// one line, or hidden while names auto-hide; its style marks whether the
// participant sends audio. A tap announces "WebcamSelected" with the user id.
//
// The layout engine places it in reals (LayoutTile); the widget's geometry is
// those reals rounded. A tile or a stream ratio with a zero side shows no
// picture until both are positive.
#include "LayoutTile.h"
#include "media/Video.h"
#include "clock/Clock.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <QLabel>
#include "VideoSurface.h"

namespace media {
class Video;
class VideoInput;
} // namespace media

class UserVideoMobile : public QWidget, public LayoutTile {
    Q_OBJECT
public:
    static inline const QString STYLE_VOIP_ON = QStringLiteral("userNameVOIP_On");
    static inline const QString STYLE_VOIP_OFF = QStringLiteral("userNameVOIP_Off");
    static constexpr int BUILT_DISPLAY_MS = 3000;
    static constexpr int TAP_DISPLAY_MS = 1500;

    explicit UserVideoMobile(QWidget *parent = nullptr);
    ~UserVideoMobile() override;

    QString userID;
    bool autoHideUserName = true;

    QString aspectRatio() const { return s_AspectRatio; }
    void setAspectRatio(const QString &ratio);
    double aspectRatioWidth() const;
    double aspectRatioHeight() const;
    double overlayHeight() const override;
    QString userName() const { return s_UserName; }
    void setUserName(const QString &name);
    void showGlow();
    void hideGlow();
    // The camera's live picture as the local preview; nullptr detaches it.
    void attachCamera(media::VideoInput *camera);
    // The video object shown from now on (not owned).
    void attachVideo(media::Video *video);
    void clear() {}

    // What tests and the screens read.
    bool isBuilt() const { return m_built; }
    media::Video *video() const { return m_pending; }
    VideoSurface *surface() const { return v_Main; }
    QLabel *nameLabel() const { return lbl_UserName; }
    QString nameStyle() const { return m_style; }
    bool nameOnDisplay() const { return t_Timer.isActive(); }
    // The fitted surface in the tile's coordinates, unrounded.
    QRectF videoRect() const { return m_videoRect; }
    // Runs the tap (what a click does).
    void tap() { vid_clickHandler(); }

    // LayoutTile.
    double tileX() const override { return m_x; }
    double tileY() const override { return m_y; }
    double tileWidth() const override { return m_w; }
    double tileHeight() const override { return m_h; }
    void setTilePosition(double x, double y) override;
    void setTileSize(double width, double height) override;
    bool tileVisible() const override { return !isHidden(); }
    void setTileVisible(bool visible) override { setVisible(visible); }

signals:
    void webcamSelected(const QString &userID);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void onCC();
    void addedToDisplay();
    void vid_clickHandler();
    void flashOverlay(int ms);
    void hideOverlay();
    void updateVideoSize();
    void applyGeometry();
    void placeLabel();
    void setStyle(const QString &style);

    QString s_UserName;
    QString s_AspectRatio = QStringLiteral("4:3");
    QPointer<QLabel> lbl_UserName;
    clk::Timer t_Timer;
    int m_timerDelay = 0;
    bool m_timerExists = false;
    QWidget *ui_Main;
    VideoSurface *v_Main;
    QPointer<media::Video> m_pending; // the video object shown, or to show once built
    QPointer<media::Video> m_cameraVideo; // made here for the camera preview
    QString m_style = STYLE_VOIP_OFF;
    bool m_built = false, m_buildScheduled = false, m_pressed = false, m_oneLine = false;
    double m_x = 0, m_y = 0, m_w = 320, m_h = 240;
    QRectF m_videoRect;
};
