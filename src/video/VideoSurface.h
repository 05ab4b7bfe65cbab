#pragma once
// The video surface of a tile: paints the last picture of a media video
// object (a played stream's decoded pictures, or a camera's as the local
// preview) scaled into its own rectangle with the picture's proportions kept,
// centred; nothing while there is no picture or either has a zero side. The
// picture is the video object's one conversion for display, made at the size
// it is drawn at and written straight into the window's pixels where nothing
// stands in the way (else drawn 1:1 from a picture of that size). While the picture covers the whole surface, the
// surface is opaque, so what is under it is not painted for every picture.
#include <QPointer>
#include <QWidget>

class QPainter;

namespace media {
class Video;
}

class VideoSurface : public QWidget {
    Q_OBJECT
public:
    explicit VideoSurface(QWidget *parent = nullptr);

    // The video object shown (not owned); nullptr shows nothing.
    void setVideo(media::Video *video);
    media::Video *video() const { return m_video; }
    // Where the picture goes inside the surface, in its coordinates; empty
    // when nothing is drawn.
    QRectF pictureRect() const;
    quint64 paintedFrames() const { return m_painted; }
    // Of those, the pictures written straight into the window's pixels.
    quint64 paintedStraight() const { return m_paintedStraight; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateOpaque();
    static uchar *windowPixels(QPainter &p, QRect at, qsizetype *bytesPerLine);
    QPointer<media::Video> m_video;
    QMetaObject::Connection m_frames;
    quint64 m_painted = 0;
    quint64 m_paintedStraight = 0;
};
