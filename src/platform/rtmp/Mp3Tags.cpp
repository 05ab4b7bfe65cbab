#include "Mp3Tags.h"

namespace rtmp {

namespace {

struct FrameHeader {
    int length = 0;
    int samples = 0;
    int rate = 0;
    bool stereo = false;
};

// A layer III frame header at `p` (4 bytes), or a zero length.
FrameHeader readHeader(const quint8 *p)
{
    FrameHeader h;
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return h;
    const int version = (p[1] >> 3) & 3; // 0: 2.5, 2: 2, 3: 1
    const int layer = (p[1] >> 1) & 3;   // 1: layer III
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return h;
    static const int kbps1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kbps2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int rates[] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    h.rate = rates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int bitrate = (mpeg1 ? kbps1 : kbps2)[bitrateIndex] * 1000;
    const int padding = (p[2] >> 1) & 1;
    h.samples = mpeg1 ? 1152 : 576;
    h.length = (mpeg1 ? 144 : 72) * bitrate / h.rate + padding;
    h.stereo = (p[3] >> 6) != 3;
    return h;
}

quint8 tagHeaderByte(const FrameHeader &h)
{
    const int rateCode = h.rate >= 44100 ? 3 : h.rate >= 22050 ? 2 : 1;
    return quint8(0x20 | (rateCode << 2) | 0x02 | (h.stereo ? 1 : 0));
}

} // namespace

base::Expected<QList<FlvTag>> Mp3Tags::feed(QByteArrayView bytes)
{
    m_pending.append(bytes.data(), bytes.size());
    QList<FlvTag> out;
    qsizetype pos = 0;
    auto consume = [&](qsizetype n) {
        pos += n;
    };
    if (m_id3Left < 0) {
        if (m_pending.size() < 10)
            return out;
        m_id3Left = 0;
        if (m_pending.startsWith("ID3")) {
            const auto *p = reinterpret_cast<const quint8 *>(m_pending.constData());
            if ((p[6] | p[7] | p[8] | p[9]) & 0x80)
                return base::fail(QStringLiteral("MP3: ID3 tag size is not sync-safe at offset 6"));
            m_id3Left = 10 + ((qint64(p[6]) << 21) | (p[7] << 14) | (p[8] << 7) | p[9]) + ((p[5] & 0x10) ? 10 : 0);
        }
    }
    while (true) {
        if (m_id3Left > 0) {
            const qsizetype skip = qsizetype(qMin<qint64>(m_id3Left, m_pending.size() - pos));
            consume(skip);
            m_id3Left -= skip;
            if (m_id3Left > 0)
                break;
        }
        if (m_pending.size() - pos < 4)
            break;
        const auto *p = reinterpret_cast<const quint8 *>(m_pending.constData()) + pos;
        const FrameHeader h = readHeader(p);
        if (h.length < 4) {
            consume(1);
            if (++m_junk > kMaxJunk)
                return base::fail(QStringLiteral("MP3: no frame header in %1 bytes before offset %2").arg(kMaxJunk).arg(m_offset + pos));
            continue;
        }
        if (m_pending.size() - pos < h.length)
            break;
        m_junk = 0;
        FlvTag tag;
        tag.type = FlvTag::Audio;
        tag.timestamp = quint32(m_ms);
        tag.data.reserve(h.length + 1);
        tag.data.append(char(tagHeaderByte(h)));
        tag.data.append(reinterpret_cast<const char *>(p), h.length);
        out.append(std::move(tag));
        m_ms += 1000.0 * h.samples / h.rate;
        ++m_frames;
        consume(h.length);
    }
    m_pending.remove(0, pos);
    m_offset += pos;
    return out;
}

base::Expected<QList<FlvTag>> Mp3Tags::parse(QByteArrayView data)
{
    Mp3Tags reader;
    auto tags = reader.feed(data);
    if (tags && tags->isEmpty())
        return base::fail(QStringLiteral("MP3: no audio frame in %1 bytes").arg(data.size()));
    return tags;
}

} // namespace rtmp
