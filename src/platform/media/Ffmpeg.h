#pragma once
// Small helpers over FFmpeg's C API: error texts, owning pointers and the
// picture scaler that every path between QImage, QVideoFrame and AVFrame
// shares. Only the media layer's sources include this.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <QImage>
#include <QString>
#include <memory>

namespace media::ff {

QString errorText(int code);

struct FrameFree {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct CodecFree {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;

FramePtr makeFrame();
// FFmpeg's own log keeps to errors: a stream joined between key frames or a
// rate-control note is no news; our own messages say what failed and where.
void quietLog();
// Copies `bytes` (with the padding decoders need) into the codec's extradata.
void setExtradata(AVCodecContext *codec, const QByteArray &bytes);
PacketPtr makePacket();

// Converts pictures between formats and sizes, keeping its context while
// they stay the same.
class Scaler {
public:
    Scaler() = default;
    ~Scaler();
    Scaler(const Scaler &) = delete;
    Scaler &operator=(const Scaler &) = delete;

    // Fills `dst` (its format, width and height set; buffers made here when
    // missing) from raw planes.
    bool scale(const uint8_t *const srcData[], const int srcStride[], AVPixelFormat srcFormat, int srcW, int srcH,
               AVFrame *dst);
    bool scale(const AVFrame *src, AVFrame *dst);
    // An RGB32 image of `src` at `size` (the source size when invalid).
    QImage toImage(const AVFrame *src, QSize size = {});
    // `image` into `dst` (format, width and height set).
    bool fromImage(const QImage &image, AVFrame *dst);

private:
    SwsContext *m_ctx = nullptr;
};

} // namespace media::ff
