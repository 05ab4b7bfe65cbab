#pragma once
// Decodes the video tags of one stream (Sorenson H.263, H.264 after its
// sequence header, VP6 with its adjustment byte, VP6 alpha, screen video 1
// and 2) into pictures. A bad tag gives error() and is skipped; the decoder
// stays usable for the next key frame. A picture whose header declares a
// size past VideoPictureLimit is refused before any decoding, with one
// error for a run of such pictures.
#include "rtmp/FlvTag.h"

#include <QObject>
#include <QSize>
#include <memory>

struct AVFrame;

namespace media {

class VideoDecoder : public QObject {
    Q_OBJECT
public:
    explicit VideoDecoder(QObject *parent = nullptr);
    ~VideoDecoder() override;

    // Decodes one tag; decoded pictures come out of `picture` before it
    // returns. False (with error()) when the tag was bad.
    bool decode(const rtmp::FlvTag &tag);
    int codec() const { return m_codec; }
    quint64 pictures() const { return m_pictures; }
    quint64 errors() const { return m_errors; }

signals:
    // The frame is the decoder's and valid only during the signal.
    void picture(const AVFrame *frame, qint64 timestampMs);
    void error(const QString &message);

private:
    struct Context;
    bool fail(const QString &message);
    bool open(int codec, const QByteArray &extradata);
    std::unique_ptr<Context> m_ctx;
    int m_codec = -1;
    int m_vp6Adjustment = -1;
    bool m_haveAvcConfig = false;
    QSize m_refused; // the size last refused, until a picture passes
    quint64 m_pictures = 0;
    quint64 m_errors = 0;
};

} // namespace media
