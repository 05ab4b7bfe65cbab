#pragma once
// Encodes a camera's pictures to Sorenson H.263 video tags (libavcodec's
// "flv" encoder). A key frame every keyFrameInterval frames; the bit rate
// follows the bandwidth limit when one is set, else the picture quality is
// fixed. Encodes only while a stream listens to tag(); the first picture
// after that is a key frame.
#include "EncoderSource.h"

#include <QImage>
#include <memory>

namespace media {

class VideoEncoder : public EncoderSource {
    Q_OBJECT
public:
    explicit VideoEncoder(QObject *parent = nullptr);
    ~VideoEncoder() override;

    // Bytes per second, 0 for no limit; quality 1 (lowest) to 100, 0 to let
    // it vary (a middle quality when there is no limit either).
    void setQuality(int bandwidthBytesPerSecond, int quality);
    void setKeyFrameInterval(int frames);
    void setFrameRate(double fps);
    int bandwidth() const { return m_bandwidth; }
    int quality() const { return m_quality; }
    int keyFrameInterval() const { return m_keyInterval; }
    // The encoder's fixed quantiser for a quality (2 best .. 31 worst).
    static int quantiserFor(int quality);

    void encode(const QImage &image, qint64 timestampMs);
    quint64 framesEncoded() const { return m_frames; }

protected:
    void onListened(bool listened) override;

private:
    struct Context;
    bool open(QSize size);
    std::unique_ptr<Context> m_ctx;
    int m_bandwidth = 0;
    int m_quality = 0;
    int m_keyInterval = 15;
    double m_fps = 15;
    qint64 m_sinceKey = 0;
    bool m_forceKey = true;
    quint64 m_frames = 0;
};

} // namespace media
