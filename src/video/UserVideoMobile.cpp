#include "UserVideoMobile.h"

#include "UserVideoEvent.h"
#include "VideoLayoutManagerMobile.h"
#include "VideoSurface.h"
#include "media/MediaFactory.h"
#include "media/MediaModule.h"
#include "media/Video.h"
#include "media/VideoInput.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {
QString labelSheet(const QString &style)
{
    // Sending audio: a green band; otherwise a dark translucent one.
    return style == UserVideoMobile::STYLE_VOIP_ON
               ? QStringLiteral("QLabel { color: white; background: rgba(20, 150, 60, 210); font-weight: bold; }")
               : QStringLiteral("QLabel { color: white; background: rgba(0, 0, 0, 140); }");
}
} // namespace

UserVideoMobile::UserVideoMobile(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("videoTile"));
    ui_Main = new QWidget(this);
    ui_Main->setObjectName(QStringLiteral("ui_Main"));
    ui_Main->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui_Main->hide();
    v_Main = new VideoSurface(ui_Main);
    resize(320, 240);
    if (parent)
        addedToDisplay(); // made inside its container: added at once
}

UserVideoMobile::~UserVideoMobile() = default;

double UserVideoMobile::aspectRatioWidth() const
{
    return VideoLayoutManagerMobile::ratioParts(s_AspectRatio).first;
}

double UserVideoMobile::aspectRatioHeight() const
{
    return VideoLayoutManagerMobile::ratioParts(s_AspectRatio).second;
}

void UserVideoMobile::setAspectRatio(const QString &ratio)
{
    s_AspectRatio = ratio;
    updateVideoSize();
}

double UserVideoMobile::overlayHeight() const
{
    if (autoHideUserName || !lbl_UserName)
        return 0;
    return lbl_UserName->height();
}

void UserVideoMobile::setUserName(const QString &name)
{
    s_UserName = name;
    if (lbl_UserName) {
        lbl_UserName->setText(name);
        placeLabel();
    }
}

void UserVideoMobile::setStyle(const QString &style)
{
    // Before the first label only the first label's style stands.
    if (!lbl_UserName)
        return;
    m_style = style;
    lbl_UserName->setStyleSheet(labelSheet(style));
    lbl_UserName->setProperty("styleName", style);
}

void UserVideoMobile::showGlow()
{
    setStyle(STYLE_VOIP_ON);
}

void UserVideoMobile::hideGlow()
{
    setStyle(STYLE_VOIP_OFF);
}

void UserVideoMobile::attachCamera(media::VideoInput *camera)
{
    if (!camera) {
        if (m_cameraVideo)
            m_cameraVideo->attachCamera(nullptr);
        return;
    }
    if (!m_cameraVideo) {
        media::MediaFactory *factory = media::MediaModule::factory();
        if (!factory)
            return; // no media layer: the tile stays black
        m_cameraVideo = factory->makeVideo(this);
    }
    m_cameraVideo->attachCamera(camera);
    attachVideo(m_cameraVideo);
}

void UserVideoMobile::attachVideo(media::Video *video)
{
    m_pending = video;
    if (m_built) {
        v_Main->setVideo(video);
        updateVideoSize();
    }
}

void UserVideoMobile::setTilePosition(double x, double y)
{
    m_x = x, m_y = y;
    applyGeometry();
}

void UserVideoMobile::setTileSize(double width, double height)
{
    const bool changed = width != m_w || height != m_h;
    m_w = width, m_h = height;
    applyGeometry();
    if (changed) {
        ui_Main->setGeometry(rect());
        placeLabel();
        updateVideoSize();
    }
}

void UserVideoMobile::applyGeometry()
{
    // Fractions round to the nearest pixel edge, so touching tiles still touch.
    const int left = int(std::lround(m_x)), top = int(std::lround(m_y));
    const int right = int(std::lround(m_x + std::max(0.0, m_w))), bottom = int(std::lround(m_y + std::max(0.0, m_h)));
    setGeometry(left, top, right - left, bottom - top);
}

bool UserVideoMobile::event(QEvent *e)
{
    if (e->type() == QEvent::ParentChange && parentWidget())
        addedToDisplay();
    return QWidget::event(e);
}

void UserVideoMobile::addedToDisplay()
{
    flashOverlay(BUILT_DISPLAY_MS);
    if (!m_built && !m_buildScheduled) {
        m_buildScheduled = true;
        clk::Clock::instance().defer([this] { onCC(); }, this);
    }
}

void UserVideoMobile::onCC()
{
    m_built = true;
    // The black box is this widget's own paint, over all of it: what lies
    // beneath needs no painting when a picture changes. The holder above it
    // fills the tile with the surface inside, full size until the next fitting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    ui_Main->setGeometry(rect());
    ui_Main->show();
    v_Main->setVideo(m_pending);
    v_Main->setGeometry(ui_Main->rect());
    if (lbl_UserName)
        lbl_UserName->raise();
    updateVideoSize();
    update();
    flashOverlay(BUILT_DISPLAY_MS);
}

void UserVideoMobile::paintEvent(QPaintEvent *)
{
    if (m_built)
        QPainter(this).fillRect(rect(), Qt::black);
}

void UserVideoMobile::mousePressEvent(QMouseEvent *e)
{
    m_pressed = e->button() == Qt::LeftButton;
}

void UserVideoMobile::mouseReleaseEvent(QMouseEvent *e)
{
    const bool tapped = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_pressed = false;
    if (tapped)
        vid_clickHandler();
}

void UserVideoMobile::vid_clickHandler()
{
    UserVideoEvent ev(UserVideoEvent::WEBCAM_SELECTED, userID);
    QPointer<UserVideoMobile> self(this);
    emit webcamSelected(userID);
    // Bubbles up the parents until one accepts it.
    for (QObject *o = this; o; o = o->parent()) {
        ev.ignore();
        QCoreApplication::sendEvent(o, &ev);
        if (ev.isAccepted() || !self)
            break;
    }
    if (self)
        flashOverlay(TAP_DISPLAY_MS);
}

void UserVideoMobile::flashOverlay(int ms)
{
    // A timer that exists keeps its own delay.
    if (!m_timerExists) {
        m_timerExists = true;
        m_timerDelay = ms;
    }
    t_Timer = clk::Clock::instance().singleShot(m_timerDelay, [this] { hideOverlay(); }, this);
    delete lbl_UserName;
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("lbl_UserName"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setContentsMargins(3, 3, 0, 3);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setText(s_UserName);
    lbl_UserName = label;
    m_oneLine = false;
    setStyle(m_style);
    placeLabel();
    label->show();
    label->raise();
}

void UserVideoMobile::hideOverlay()
{
    t_Timer.stop();
    m_timerExists = false;
    if (!lbl_UserName)
        return;
    m_oneLine = true;
    lbl_UserName->setWordWrap(false);
    placeLabel();
    if (autoHideUserName)
        lbl_UserName->hide();
}

void UserVideoMobile::placeLabel()
{
    if (!lbl_UserName)
        return;
    const int w = std::max(0, width());
    QLabel *label = lbl_UserName;
    if (m_oneLine) {
        // One line, cut with an ellipsis where it does not fit.
        const QMargins m = label->contentsMargins();
        const int room = std::max(0, w - m.left() - m.right());
        label->setText(label->fontMetrics().elidedText(s_UserName, Qt::ElideRight, room));
        label->setGeometry(0, 0, w, label->sizeHint().height());
    } else {
        label->setText(s_UserName);
        label->setGeometry(0, 0, w, std::max(label->heightForWidth(w), label->sizeHint().height()));
    }
}

void UserVideoMobile::updateVideoSize()
{
    // The surface keeps the stream's ratio s inside the tile's real shape t:
    // full height when the tile is wider than the stream, else full width,
    // centred across the other way; unrounded.
    const auto [sw, sh] = VideoLayoutManagerMobile::ratioParts(s_AspectRatio);
    if (!(m_w > 0 && m_h > 0 && sw > 0 && sh > 0)) {
        m_videoRect = QRectF();
        v_Main->hide();
        return;
    }
    const double t = m_w / m_h, s = sw / sh;
    if (t > s) {
        const double w = m_h * s;
        m_videoRect = QRectF((m_w - w) / 2, 0, w, m_h);
    } else {
        const double h = m_w * (sh / sw);
        m_videoRect = QRectF(0, (m_h - h) / 2, m_w, h);
    }
    v_Main->setGeometry(m_videoRect.toRect());
    v_Main->show();
}
