/*
 * Reads the picture size that a video payload declares in its own headers, without decoding it,
 * and judges a size against a pixel limit. declaredPictureSize() picks the reader for the codec;
 * the result is a size, an error text, or neither when the payload declares no size. Sorenson and
 * H.264 headers are read bit by bit through BitReader, whose overrun flag has to be checked before
 * the values are used. The limit is a process-wide atomic, filled from the settings at first use.
 */
#include "PictureSize.h"

#include "base/CountSetting.h"

#include <atomic>

namespace media {

namespace {

std::atomic<qint64> g_videoPixels{0}; // 0: not read from the settings yet

int byteAt(QByteArrayView b, qsizetype i)
{
    // Through unsigned char, as a plain char of 0x80 or more may be negative and would spoil the
    // shifts and masks.
    return static_cast<unsigned char>(b[i]);
}

// Reads bits most significant first; past the end it reads zeros and says so.
class BitReader {
public:
    explicit BitReader(QByteArrayView bytes) : m_bytes(bytes) {}
    quint32 bits(int n)
    {
        quint32 v = 0;
        for (int i = 0; i < n; ++i) {
            const qsizetype byte = m_pos >> 3;
            int bit = 0;
            if (byte < m_bytes.size())
                bit = (byteAt(m_bytes, byte) >> (7 - (m_pos & 7))) & 1;
            else
                m_overrun = true;
            // The position moves on past the end too, so callers can read a run of fields and test
            // overrun() once afterwards.
            ++m_pos;
            v = (v << 1) | quint32(bit);
        }
        return v;
    }
    bool bit() { return bits(1) != 0; }
    // Exp-Golomb, unsigned; more than 31 leading zeros is a broken set.
    quint32 ue()
    {
        // Counts zeros up to the first 1, then reads that many bits more: 00101 has two zeros,
        // then 01, giving 3 + 1 = 4. The bound of 31 keeps the shift within 32 bits, and the
        // overrun test ends the loop when the data runs out.
        int zeros = 0;
        while (!bit()) {
            if (++zeros > 31 || m_overrun) {
                m_overrun = true;
                return 0;
            }
        }
        return zeros == 0 ? 0 : (1u << zeros) - 1 + bits(zeros);
    }
    qint32 se()
    {
        // Odd codes are positive and even ones negative: 1, 2, 3, 4 give 1, -1, 2, -2. ue() gives
        // at most 2^32 - 2, so k + 1 does not wrap.
        const quint32 k = ue();
        return (k & 1) ? qint32((k + 1) / 2) : -qint32(k / 2);
    }
    bool overrun() const { return m_overrun; }

private:
    QByteArrayView m_bytes;
    qint64 m_pos = 0;
    bool m_overrun = false;
};

DeclaredSize failed(const QString &text)
{
    return {QSize(), text};
}

DeclaredSize sorensonSize(QByteArrayView p)
{
    BitReader r(p);
    if (p.size() < 4)
        return failed(QStringLiteral("Sorenson picture header of %1 bytes, needs at least 4").arg(p.size()));
    // The start code is sixteen zeros and a one.
    if (r.bits(17) != 1)
        return failed(QStringLiteral("Sorenson picture start code missing"));
    r.bits(5 + 8); // version, temporal reference
    static constexpr int fixed[][2] = {{352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}};
    const quint32 code = r.bits(3);
    QSize s;
    // Codes 0 and 1 carry the width and height in the header, in 8 or 16 bits each; codes 2 to 6
    // index the table, so 2 is 352x288.
    if (code == 0 || code == 1) {
        const int bits = code == 0 ? 8 : 16;
        const int w = int(r.bits(bits));
        const int h = int(r.bits(bits));
        s = QSize(w, h);
    } else if (code <= 6) {
        s = QSize(fixed[code - 2][0], fixed[code - 2][1]);
    } else {
        return failed(QStringLiteral("Sorenson picture size code 7 reserved"));
    }
    // Still needed after the check for 4 bytes: those hold 32 bits, while the fields up to the
    // size code alone take 33.
    if (r.overrun())
        return failed(QStringLiteral("Sorenson picture header cut short"));
    return {s, {}};
}

DeclaredSize vp6Size(QByteArrayView p)
{
    if (p.isEmpty())
        return failed(QStringLiteral("VP6 frame header missing"));
    if (byteAt(p, 0) & 0x80)
        return {}; // an inter frame keeps the key frame's size
    // A key frame: the version byte, a coefficient offset when the
    // coefficients are separate or the filter header is absent, then the
    // stored macroblock rows and columns.
    if (p.size() < 2)
        return failed(QStringLiteral("VP6 key frame header cut short"));
    const bool separated = byteAt(p, 0) & 1;
    const bool filterHeader = byteAt(p, 1) & 0x06;
    const qsizetype at = (separated || !filterHeader) ? 4 : 2;
    if (p.size() < at + 2)
        return failed(QStringLiteral("VP6 key frame header of %1 bytes, needs %2").arg(p.size()).arg(at + 2));
    // Rows come before columns, and a macroblock is 16 pixels a side: the bytes 15 and 20 give
    // 320x240.
    return {QSize(16 * byteAt(p, at + 1), 16 * byteAt(p, at)), {}};
}

DeclaredSize screenVideoSize(QByteArrayView p)
{
    if (p.size() < 4)
        return failed(QStringLiteral("screen video header of %1 bytes, needs 4").arg(p.size()));
    // The size is in the low 12 bits of each pair and the upper four are masked off: 0x11 0x40
    // gives 0x140, a width of 320.
    const int w = ((byteAt(p, 0) & 0x0f) << 8) | byteAt(p, 1);
    const int h = ((byteAt(p, 2) & 0x0f) << 8) | byteAt(p, 3);
    return {QSize(w, h), {}};
}

// The NAL unit without its emulation prevention bytes (00 00 03 -> 00 00).
QByteArray unescapeNal(QByteArrayView nal)
{
    QByteArray out;
    out.reserve(nal.size());
    int zeros = 0;
    for (qsizetype i = 0; i < nal.size(); ++i) {
        const char c = nal[i];
        if (zeros >= 2 && c == 3) {
            // Counting starts again after a dropped byte, so 00 00 03 00 00 03 loses both of its
            // 03 bytes.
            zeros = 0;
            continue;
        }
        zeros = c == 0 ? zeros + 1 : 0;
        out.append(c);
    }
    return out;
}

// Moves the reader past one list; the values serve only to tell how many codes follow. Once `next`
// becomes 0 the rest of the list is not coded, so a first delta of -8 gives (8 - 8 + 256) % 256 =
// 0 and no more bits are read.
void skipScalingList(BitReader &r, int size)
{
    int last = 8, next = 8;
    for (int j = 0; j < size && !r.overrun(); ++j) {
        if (next != 0)
            next = (last + r.se() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

DeclaredSize avcConfigSize(QByteArrayView record)
{
    // checkAvcConfig has vouched for the lengths: the first set sits at 6.
    if (record.size() < 8)
        return failed(QStringLiteral("H.264 sequence header too short for a parameter set"));
    // The set's length is 16 bits, high byte first, and the set itself starts right after it at 8.
    const int len = (byteAt(record, 6) << 8) | byteAt(record, 7);
    if (len > record.size() - 8)
        return failed(QStringLiteral("H.264 sequence parameter set of %1 bytes, %2 left").arg(len).arg(record.size() - 8));
    return avcSpsSize(record.sliced(8, len));
}

} // namespace

// Walks the H.264 sequence parameter set in order, since most fields have variable length: even
// those of no interest must be read, or the width and height would be taken from the wrong bits.
DeclaredSize avcSpsSize(QByteArrayView nal)
{
    if (nal.size() < 4 || (byteAt(nal, 0) & 0x1f) != 7)
        return failed(QStringLiteral("H.264 sequence parameter set missing"));
    // The escape bytes have to go before the bits are read, or each would shift the fields behind
    // it by 8 bits. BitReader only views the bytes, so `rbsp` must live as long as `r`.
    const QByteArray rbsp = unescapeNal(nal.sliced(1));
    BitReader r(rbsp);
    const quint32 profile = r.bits(8);
    r.bits(16); // constraint flags, level
    r.ue();     // set id
    // 4:2:0 is what holds for the profiles that do not code a chroma format; those listed below
    // do.
    int chroma = 1;
    switch (profile) {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86: case 118: case 128: case 138: case 139:
    case 134: case 135:
        chroma = int(r.ue());
        if (chroma > 3)
            return failed(QStringLiteral("H.264 chroma format %1 unknown").arg(chroma));
        if (chroma == 3)
            r.bit(); // separate colour planes
        r.ue();
        r.ue(); // bit depths
        r.bit(); // transform bypass
        if (r.bit()) {
            // Eight lists, or twelve for 4:4:4. The first six are for 4x4 blocks with 16 entries,
            // the others for 8x8 blocks with 64.
            for (int i = 0; i < (chroma != 3 ? 8 : 12) && !r.overrun(); ++i)
                if (r.bit())
                    skipScalingList(r, i < 6 ? 16 : 64);
        }
        break;
    default:
        break;
    }
    r.ue(); // log2 of the largest frame number
    const quint32 pocType = r.ue();
    if (pocType == 0) {
        r.ue();
    } else if (pocType == 1) {
        r.bit();
        r.se();
        r.se();
        const quint32 cycle = r.ue();
        // The bound keeps a damaged count from driving a very long loop.
        if (cycle > 255)
            return failed(QStringLiteral("H.264 picture order cycle of %1 frames").arg(cycle));
        for (quint32 i = 0; i < cycle && !r.overrun(); ++i)
            r.se();
    } else if (pocType > 2) {
        return failed(QStringLiteral("H.264 picture order type %1 unknown").arg(pocType));
    }
    r.ue();  // reference frames
    r.bit(); // gaps allowed
    // Widened to 64 bits before adding and multiplying, as a coded value can come close to 2^32.
    const quint64 mbWide = quint64(r.ue()) + 1;
    const quint64 mapHigh = quint64(r.ue()) + 1;
    const bool framesOnly = r.bit();
    if (!framesOnly)
        r.bit();
    r.bit(); // direct 8x8 inference
    quint64 cropL = 0, cropR = 0, cropT = 0, cropB = 0;
    if (r.bit()) {
        cropL = r.ue();
        cropR = r.ue();
        cropT = r.ue();
        cropB = r.ue();
    }
    if (r.overrun())
        return failed(QStringLiteral("H.264 sequence parameter set cut short"));
    const quint64 unitX = chroma == 1 || chroma == 2 ? 2 : 1;
    // Crop offsets count in chroma samples, and in pairs of rows when fields are allowed. For
    // 1920x1080 in frames only, 120 by 68 macroblocks make 1920x1088, and a bottom crop of 4 times
    // 2 takes off the last 8 rows.
    const quint64 unitY = (chroma == 1 ? 2 : 1) * (framesOnly ? 1 : 2);
    const quint64 w = mbWide * 16;
    const quint64 h = mapHigh * 16 * (framesOnly ? 1 : 2);
    const quint64 cw = (cropL + cropR) * unitX, ch = (cropT + cropB) * unitY;
    // A crop that would leave nothing is ignored. Sides are capped at 2^20 so that they fit an
    // int.
    if (w > 1u << 20 || h > 1u << 20 || cw >= w || ch >= h)
        return {QSize(int(std::min<quint64>(w, 1u << 20)), int(std::min<quint64>(h, 1u << 20))), {}};
    return {QSize(int(w - cw), int(h - ch)), {}};
}

DeclaredSize declaredPictureSize(const VideoTagHeader &h, QByteArrayView payload)
{
    switch (h.codec) {
    case VideoTagHeader::Sorenson:
        return sorensonSize(payload);
    case VideoTagHeader::Vp6:
        return vp6Size(payload);
    case VideoTagHeader::Vp6Alpha:
        // Three bytes stand before the VP6 frame here. A shorter payload becomes an empty view,
        // which vp6Size() reports as a missing header.
        return vp6Size(payload.size() >= 3 ? payload.sliced(3) : QByteArrayView());
    case VideoTagHeader::ScreenVideo:
    case VideoTagHeader::ScreenVideo2:
        return screenVideoSize(payload);
    case VideoTagHeader::Avc:
        if (h.avcPacketType == VideoTagHeader::SequenceHeader)
            return avcConfigSize(payload);
        // Only the sequence header is read for a size; other H.264 packets give neither size nor
        // error.
        return {};
    default:
        return {};
    }
}

qint64 VideoPictureLimit::pixels()
{
    qint64 v = g_videoPixels.load();
    if (v == 0) { // read once
        v = base::countSetting(QStringLiteral("media/maxVideoPixels"), kDefaultPixels);
        g_videoPixels.store(v);
    }
    return v;
}

void VideoPictureLimit::setPixels(qint64 pixels)
{
    // Zero or less selects the default; a stored 0 would mean "not read yet" and bring the setting
    // back.
    g_videoPixels.store(pixels > 0 ? pixels : kDefaultPixels);
}

QString VideoPictureLimit::refusal(QSize size)
{
    // A default QSize is -1x-1 and is refused here, so a payload that declared no size has to be
    // told apart before this call.
    if (size.width() <= 0 || size.height() <= 0)
        return QStringLiteral("video: picture of %1x%2 refused, it has no area").arg(size.width()).arg(size.height());
    // The product is taken in 64 bits, so large sides cannot overflow it; a picture of exactly the
    // limit passes.
    if (size.width() > kMaxSide || size.height() > kMaxSide || qint64(size.width()) * size.height() > pixels())
        return QStringLiteral("video: picture of %1x%2 refused, past the limit of %3 pixels")
            .arg(size.width()).arg(size.height()).arg(pixels());
    return {};
}

} // namespace media
