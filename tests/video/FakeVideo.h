#pragma once
// A video object fed by hand: each show() is a decoded picture, of any size
// (none, a sliver, one that changes mid-stream).
#include "media/Video.h"

class FakeVideo : public media::Video {
public:
    void attachStream(rtmp::Stream *) override {}
    rtmp::Stream *stream() const override { return nullptr; }
    void attachCamera(media::VideoInput *) override {}
    media::VideoInput *camera() const override { return nullptr; }
    bool decode(const rtmp::FlvTag &) override { return false; }
    quint64 framesShown() const override { return m_frames; }
    QSize frameSize() const override { return m_image.size(); }
    QImage lastImage() const override { return m_image; }
    void show(const QImage &image)
    {
        m_image = image;
        ++m_frames;
        emit frameShown(image.size(), qint64(m_frames) * 66);
    }
    static QImage card(QSize size, QColor colour)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        return img;
    }

private:
    QImage m_image;
    quint64 m_frames = 0;
};
