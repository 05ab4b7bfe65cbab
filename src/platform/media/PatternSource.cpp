#include "PatternSource.h"

#include <QPainter>

namespace media {

namespace {
constexpr int kBits = 16;

int blockWidth(int width)
{
    return std::max(1, width / (kBits + 2));
}
int blockHeight(int height)
{
    return std::max(4, height / 8);
}
} // namespace

PatternSource::PatternSource(QObject *parent) : FrameSource(parent) {}

void PatternSource::setMode(const CaptureMode &mode)
{
    const bool running = isRunning();
    m_mode = mode;
    if (running) {
        m_timer.stop();
        start();
    }
}

void PatternSource::start()
{
    if (isRunning())
        return;
    m_startMs = clk::Clock::instance().nowMs() - (m_count > 0 ? qint64(m_count * 1000 / std::max(1.0, m_mode.fps)) : 0);
    const int interval = std::max(1, int(1000.0 / std::max(1.0, m_mode.fps)));
    m_timer = clk::Clock::instance().repeating(interval, [this] { tick(); }, this);
    tick();
}

void PatternSource::stop()
{
    m_timer.stop();
}

void PatternSource::tick()
{
    // Paced by the clock, not by the timer's whole-millisecond interval: every
    // frame due by now is made, stamped with its own time, so a late or
    // rounded timer never lets the pictures drift from the clock. After a
    // long stall the frames missed are skipped, not sent in a burst.
    const double fps = std::max(1.0, m_mode.fps);
    const qint64 elapsed = clk::Clock::instance().nowMs() - m_startMs;
    const quint32 due = quint32(std::max<qint64>(0, qint64(double(elapsed) * fps / 1000.0))) + 1;
    const quint32 burst = quint32(std::max(2.0, fps / 2));
    if (due > m_count + burst)
        m_count = due - 1;
    while (m_count < due) {
        const QImage image = render(m_count, QSize(m_mode.width, m_mode.height));
        const qint64 ts = qint64(m_count * 1000.0 / fps);
        ++m_count;
        emit frame(image, ts);
        if (!isRunning())
            return; // a listener stopped the source
    }
}

QImage PatternSource::render(quint32 n, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    static const QRgb bars[] = {0xffc0c0c0, 0xffc0c000, 0xff00c0c0, 0xff00c000,
                                0xffc000c0, 0xffc00000, 0xff0000c0, 0xff202020};
    const int w = size.width(), h = size.height();
    QPainter p(&image);
    const int barW = std::max(1, w / 8);
    const int shift = int(n * 4 % uint(std::max(1, w)));
    for (int i = -1; i < 9; ++i)
        p.fillRect(i * barW + shift % barW, 0, barW, h, QColor::fromRgb(bars[(i + 8 + int(n * 4 / uint(barW))) % 8]));
    const int bw = blockWidth(w), bh = blockHeight(h);
    p.fillRect(0, 0, w, bh + 2, Qt::gray);
    for (int b = 0; b < kBits; ++b) {
        const bool one = (n >> (kBits - 1 - b)) & 1;
        p.fillRect(bw * (b + 1), 1, bw, bh, one ? Qt::white : Qt::black);
    }
    return image;
}

int PatternSource::readCounter(const QImage &image)
{
    if (image.isNull())
        return -1;
    const int w = image.width(), h = image.height();
    const int bw = blockWidth(w), bh = blockHeight(h);
    if (bw < 2 || bh + 2 > h)
        return -1;
    // The grey strip behind the blocks says this is a pattern picture.
    const int strip = qGray(image.pixel(bw / 2, 1 + bh / 2));
    if (strip < 80 || strip > 176)
        return -1;
    int n = 0;
    for (int b = 0; b < kBits; ++b) {
        const QRgb c = image.pixel(bw * (b + 1) + bw / 2, 1 + bh / 2);
        const int grey = qGray(c);
        if (grey > 80 && grey < 176)
            return -1; // neither black nor white: not a counter block
        n = (n << 1) | (grey >= 128 ? 1 : 0);
    }
    return n;
}

} // namespace media
