#include "VideoSurface.h"

#include "media/Video.h"

#include <QPainter>

VideoSurface::VideoSurface(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("v_Main"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void VideoSurface::setVideo(media::Video *video)
{
    if (video == m_video)
        return;
    disconnect(m_frames);
    m_video = video;
    if (video)
        m_frames = connect(video, &media::Video::frameShown, this, [this] {
            updateOpaque();
            update();
        });
    updateOpaque();
    update();
}

void VideoSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateOpaque();
}

void VideoSurface::updateOpaque()
{
    // A picture that covers the whole surface hides what is under it: that
    // is not painted again for every picture. With margins it shows through.
    const QRectF target = pictureRect();
    const bool covers = target.width() >= 1 && qRound(target.x()) == 0 && qRound(target.y()) == 0
        && qRound(target.width()) == width() && qRound(target.height()) == height();
    if (covers != testAttribute(Qt::WA_OpaquePaintEvent))
        setAttribute(Qt::WA_OpaquePaintEvent, covers);
}

QRectF VideoSurface::pictureRect() const
{
    if (!m_video)
        return {};
    const QSize picture = m_video->frameSize();
    if (picture.width() <= 0 || picture.height() <= 0 || width() <= 0 || height() <= 0)
        return {};
    const double scale = std::min(double(width()) / picture.width(), double(height()) / picture.height());
    const double w = picture.width() * scale, h = picture.height() * scale;
    return {(width() - w) / 2, (height() - h) / 2, w, h};
}

void VideoSurface::paintEvent(QPaintEvent *)
{
    // The video object converts the picture once at the size it is drawn
    // at (cached until its next picture), so drawing it is a plain copy; a
    // picture it could not make at that size is scaled as it is drawn.
    const QRectF target = pictureRect();
    if (target.width() < 1 || target.height() < 1)
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize drawn(qRound(target.width() * dpr), qRound(target.height() * dpr));
    const QImage picture = m_video->lastImage(drawn);
    QPainter p(this);
    if (picture.isNull()) {
        // Opaque, yet nothing to draw (a picture that would not convert).
        if (testAttribute(Qt::WA_OpaquePaintEvent))
            p.fillRect(rect(), Qt::black);
        return;
    }
    if (picture.size() == drawn && dpr == 1.0)
        p.drawImage(QPoint(qRound(target.x()), qRound(target.y())), picture);
    else
        p.drawImage(target, picture);
    ++m_painted;
}
