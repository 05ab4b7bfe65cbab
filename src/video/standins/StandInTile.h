#pragma once
// The plain video tile of the webcam stand-ins: a stream's decoded pictures,
// scaled to fit, over black, with a caption at the bottom left. Removed with
// the stand-ins when the video subsystem's tiles land.
#include <QPointer>
#include <QWidget>

namespace media {
class Video;
}

class StandInTile : public QWidget {
public:
    StandInTile(const QString &caption, media::Video *video, QWidget *parent);
    QString caption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_caption;
    QPointer<media::Video> m_video;
};
