/*
 * Shows a stream's last decoded picture centred in the widget and repaints when the video reports
 * a shown frame.
 */
#include "StandInTile.h"

#include "media/Video.h"

#include <QPainter>

StandInTile::StandInTile(const QString &caption, media::Video *video, QWidget *parent)
    : QWidget(parent), m_caption(caption), m_video(video)
{
    setObjectName(QStringLiteral("videoTile"));
    setMinimumSize(160, 120);
    if (video)
        connect(video, &media::Video::frameShown, this, [this] { update(); });
}

void StandInTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x10, 0x10, 0x10));
    if (m_video) {
        const QImage img = m_video->lastImage();
        if (!img.isNull()) {
            // The fit keeps the aspect ratio: a 640x480 picture in a 320x180 tile becomes 240x180,
            // drawn at x = (320 - 240) / 2 = 40 and y = 0.
            const QSize s = img.size().scaled(size(), Qt::KeepAspectRatio);
            p.drawImage(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s), img);
        }
    }
    p.setPen(Qt::white);
    p.drawText(rect().adjusted(6, 6, -6, -6), Qt::AlignLeft | Qt::AlignBottom, m_caption);
}
