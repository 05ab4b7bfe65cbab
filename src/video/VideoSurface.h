#pragma once
// The video surface of a tile: paints the last picture of a media video
// object (a played stream's decoded pictures, or a camera's as the local
// preview) scaled into its own rectangle with the picture's proportions kept,
// centred; nothing while there is no picture or either has a zero side. The
// picture is the video object's one conversion for display, made at the size
// it is drawn at: drawing it copies it into the window once. While the picture covers the whole surface, the
// surface is opaque, so what is under it is not painted for every picture.
#include <QPointer>
#include <QWidget>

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

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateOpaque();
    QPointer<media::Video> m_video;
    QMetaObject::Connection m_frames;
    quint64 m_painted = 0;
};
