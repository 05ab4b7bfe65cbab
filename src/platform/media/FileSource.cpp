/*
 * Plays a video file as a timed sequence of images. start() opens the file if needed and sets a
 * repeating timer; each tick() works out how many frames are due and calls nextFrame() for them,
 * which feeds packets to the decoder until a picture comes out. The frame counter m_frames gives
 * both the pacing and the timestamps. stop() halts only the timer, so the next start() goes on
 * from the same place.
 */
#include "FileSource.h"

#include "Ffmpeg.h"

namespace media {

struct FileSource::Decoder {
    AVFormatContext *format = nullptr;
    ff::CodecPtr codec;
    int streamIndex = -1;
    ff::PacketPtr packet = ff::makePacket();
    ff::FramePtr frame = ff::makeFrame();
    ff::Scaler scaler;
    bool draining = false;
    // Closing accepts a null format, so open() can return at any step and leave the cleanup to
    // this destructor.
    ~Decoder() { avformat_close_input(&format); }
};

FileSource::FileSource(const QString &path, QObject *parent) : FrameSource(parent), m_path(path) {}

FileSource::~FileSource() = default;

bool FileSource::open()
{
    auto d = std::make_unique<Decoder>();
    const QByteArray path = m_path.toUtf8();
    int rc = avformat_open_input(&d->format, path.constData(), nullptr, nullptr);
    if (rc < 0) {
        // Both texts go into one arg() call, so a "%1" inside the path is not taken for a marker.
        emit error(QStringLiteral("video file %1: cannot open: %2").arg(m_path, ff::errorText(rc)));
        return false;
    }
    if ((rc = avformat_find_stream_info(d->format, nullptr)) < 0) {
        emit error(QStringLiteral("video file %1: no stream information: %2").arg(m_path, ff::errorText(rc)));
        return false;
    }
    const AVCodec *codec = nullptr;
    d->streamIndex = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (d->streamIndex < 0 || !codec) {
        emit error(QStringLiteral("video file %1: no video stream that can be decoded").arg(m_path));
        return false;
    }
    AVStream *st = d->format->streams[d->streamIndex];
    d->codec.reset(avcodec_alloc_context3(codec));
    if (avcodec_parameters_to_context(d->codec.get(), st->codecpar) < 0
        || (rc = avcodec_open2(d->codec.get(), codec, nullptr)) < 0) {
        emit error(QStringLiteral("video file %1: cannot open its %2 decoder").arg(m_path, QString::fromUtf8(codec->name)));
        return false;
    }
    const AVRational rate = av_guess_frame_rate(d->format, st, nullptr);
    // The fallback of 25 keeps the rate above zero, since start() and nextFrame() divide by it.
    m_fileRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
    // The decoder is stored only when every step has succeeded; after a failure the next start()
    // opens the file afresh.
    m_decoder = std::move(d);
    return true;
}

void FileSource::start()
{
    if (isRunning())
        return;
    if (!m_decoder && !open())
        return;
    // Start is moved back by the time already played: with 50 frames out at 25 fps, by 2000 ms, so
    // frame 50 is due at once.
    m_startMs = clk::Clock::instance().nowMs() - qint64(double(m_frames) * 1000.0 / m_fileRate);
    const int interval = std::max(1, int(1000.0 / m_fileRate));
    m_timer = clk::Clock::instance().repeating(interval, [this] { tick(); }, this);
}

void FileSource::stop()
{
    m_timer.stop();
}

void FileSource::tick()
{
    // Paced by the clock (see PatternSource::tick): every frame due by now
    // goes out with its own time; after a long stall at most a short burst.
    const qint64 elapsed = clk::Clock::instance().nowMs() - m_startMs;
    // The added 1 makes frame 0 due at time 0. At 25 fps, 100 ms gives 2 + 1 = 3 frames, those of
    // 0, 40 and 80 ms.
    const qint64 due = std::max<qint64>(0, qint64(double(elapsed) * m_fileRate / 1000.0)) + 1;
    const qint64 burst = qint64(std::max(2.0, m_fileRate / 2));
    // The timer is checked on each round because a receiver of frame() may call stop().
    for (qint64 made = 0; m_frames < due && made < burst && m_timer.isActive(); ++made) {
        if (!nextFrame())
            return;
    }
    if (m_frames < due - burst)
        m_frames = due - burst; // frames missed in a stall are skipped, their times kept
}

bool FileSource::nextFrame()
{
    Decoder &d = *m_decoder;
    for (;;) {
        const int rc = avcodec_receive_frame(d.codec.get(), d.frame.get());
        if (rc == 0) {
            const QSize size = m_mode.isNull() ? QSize(d.frame->width, d.frame->height) : QSize(m_mode.width, m_mode.height);
            const QImage image = d.scaler.toImage(d.frame.get(), size);
            // The time comes from the frame count, not from the file's timestamps. The count moves
            // on before the emit, and also when the image is null.
            const qint64 ts = qint64(m_frames * 1000.0 / m_fileRate);
            ++m_frames;
            av_frame_unref(d.frame.get());
            if (!image.isNull())
                emit frame(image, ts);
            return true;
        }
        if (rc == AVERROR_EOF) {
            m_timer.stop();
            emit finished();
            return false;
        }
        if (rc != AVERROR(EAGAIN)) {
            m_timer.stop();
            emit error(QStringLiteral("video file %1: decoding failed: %2").arg(m_path, ff::errorText(rc)));
            return false;
        }
        // A drained decoder that still asks for input has nothing left; without this check the
        // loop would not end.
        if (d.draining) {
            m_timer.stop();
            emit finished();
            return false;
        }
        const int read = av_read_frame(d.format, d.packet.get());
        if (read < 0) {
            // The null packet makes the decoder release the frames it still holds back. A failed
            // read is handled like the end of the file.
            d.draining = true;
            avcodec_send_packet(d.codec.get(), nullptr);
            continue;
        }
        if (d.packet->stream_index == d.streamIndex)
            avcodec_send_packet(d.codec.get(), d.packet.get());
        // Packets of other streams are released too, before the next read reuses the packet.
        av_packet_unref(d.packet.get());
    }
}

} // namespace media
