#include "VideoSurface.h"

#include "media/Video.h"

#include <QPaintEngine>
#include <QPainter>

#include <cmath>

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

// The window's own pixels under `at` (surface coordinates), when the picture
// may be written there directly: the painter draws into a plain RGB32 image
// (the window's backing store; not a grab, an effect or a scaled screen), 1:1
// and opaque, and all of `at` is to be painted and lies inside that image.
// Anything else is drawn through the painter.
uchar *VideoSurface::windowPixels(QPainter &p, QRect at, qsizetype *bytesPerLine)
{
    QPaintEngine *engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || p.hasClipping() || p.opacity() < 1.0
        || p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    QPaintDevice *device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto *image = static_cast<QImage *>(device);
    if ((image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
        || !image->isDetached() || image->devicePixelRatio() != 1.0)
        return nullptr;
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return nullptr;
    const QRect onDevice = at.translated(int(t.dx()), int(t.dy()));
    if (!image->rect().contains(onDevice))
        return nullptr;
    const QRegion clip = engine->systemClip();
    if (!clip.isEmpty() && !(QRegion(onDevice) - clip).isEmpty())
        return nullptr;
    *bytesPerLine = image->bytesPerLine();
    // Detached, so bits() copies nothing.
    return image->bits() + qsizetype(onDevice.y()) * image->bytesPerLine() + qsizetype(onDevice.x()) * 4;
}

void VideoSurface::paintEvent(QPaintEvent *)
{
    // The video object converts the picture at the size it is drawn at,
    // straight into the window's pixels where it may (no picture of its own,
    // no copy), else into a picture of that size (cached until its next
    // picture) that is drawn 1:1; a picture it could not make at that size
    // is scaled as it is drawn.
    const QRectF target = pictureRect();
    if (target.width() < 1 || target.height() < 1)
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize drawn(qRound(target.width() * dpr), qRound(target.height() * dpr));
    QPainter p(this);
    if (dpr == 1.0) {
        const QRect at(QPoint(qRound(target.x()), qRound(target.y())), drawn);
        qsizetype bytesPerLine = 0;
        if (uchar *pixels = windowPixels(p, at, &bytesPerLine); pixels && m_video->paintInto(pixels, bytesPerLine, drawn)) {
            ++m_painted;
            ++m_paintedStraight;
            return;
        }
    }
    const QImage picture = m_video->lastImage(drawn);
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
