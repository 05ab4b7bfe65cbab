/*
 * Reads the short codec headers at the start of FLV video and audio tag bodies and checks the
 * H.264 and AAC configuration records they may carry. The parsers return a header by value and put
 * the first problem found into its error text; fields read before that stay filled in. The two
 * config checkers return an empty string when they find no problem, and the parsers prefix any
 * other result with the tag's kind. Payload bytes are not copied: payloadOffset tells the caller
 * where they begin in the body.
 */
#include "FlvMediaHeader.h"

namespace media {

QString VideoTagHeader::toString() const
{
    // The error text goes in last, so a percent marker inside it cannot be replaced by a later
    // arg().
    return QStringLiteral("video{codec %1 frame %2 avc %3 cts %4 vp6 %5 at %6%7}")
        .arg(codec).arg(frameType).arg(avcPacketType).arg(compositionTimeMs).arg(vp6Adjustment).arg(payloadOffset)
        .arg(ok() ? QString() : QStringLiteral(" error: ") + error);
}

QString AudioTagHeader::toString() const
{
    return QStringLiteral("audio{format %1 %2 Hz %3 ch %4 bit aac %5 at %6%7}")
        .arg(format).arg(sampleRate).arg(channels).arg(bits).arg(aacPacketType).arg(payloadOffset)
        .arg(ok() ? QString() : QStringLiteral(" error: ") + error);
}

namespace {
quint8 byteAt(QByteArrayView b, qsizetype i)
{
    // The cast keeps bytes of 0x80 and above from turning negative in shifts and comparisons.
    // There is no range check in release builds, so callers test the size first.
    return quint8(b[i]);
}
} // namespace

VideoTagHeader parseVideoTag(QByteArrayView body)
{
    VideoTagHeader h;
    if (body.isEmpty()) {
        h.error = QStringLiteral("video tag: empty body");
        return h;
    }
    // The high four bits are the frame type, the low four the codec: 0x17 gives type 1 and codec
    // 7.
    h.frameType = byteAt(body, 0) >> 4;
    h.codec = byteAt(body, 0) & 0x0f;
    h.payloadOffset = 1;
    if (h.frameType < 1 || h.frameType > 5) {
        h.error = QStringLiteral("video tag: frame type %1 unknown").arg(h.frameType);
        return h;
    }
    switch (h.codec) {
    case VideoTagHeader::Sorenson:
    case VideoTagHeader::ScreenVideo:
    case VideoTagHeader::ScreenVideo2:
        break;
    case VideoTagHeader::Vp6:
    case VideoTagHeader::Vp6Alpha:
        // A command frame has no codec header to read, so the offset stays at 1.
        if (h.isCommand())
            break;
        if (body.size() < 2) {
            h.error = QStringLiteral("video tag: VP6 adjustment byte missing at offset 1");
            return h;
        }
        h.vp6Adjustment = byteAt(body, 1);
        h.payloadOffset = 2;
        if (h.codec == VideoTagHeader::Vp6Alpha) {
            if (body.size() < 5) {
                h.error = QStringLiteral("video tag: VP6 alpha offset missing at offset 2");
                return h;
            }
            // A big-endian 24-bit number counted from byte 5. An offset of 256 thus needs a body
            // of at least 261 bytes.
            const int alphaOffset = (byteAt(body, 2) << 16) | (byteAt(body, 3) << 8) | byteAt(body, 4);
            if (alphaOffset > body.size() - 5) {
                h.error = QStringLiteral("video tag: VP6 alpha offset %1 past the body's %2 bytes")
                              .arg(alphaOffset).arg(body.size() - 5);
                return h;
            }
            h.payloadOffset = 2; // the decoder takes the offset and both planes
        }
        break;
    case VideoTagHeader::Avc: {
        if (h.isCommand())
            break;
        if (body.size() < 5) {
            h.error = QStringLiteral("video tag: H.264 header needs 5 bytes, has %1").arg(body.size());
            return h;
        }
        h.avcPacketType = byteAt(body, 1);
        int cts = (byteAt(body, 2) << 16) | (byteAt(body, 3) << 8) | byteAt(body, 4);
        // The composition time is a signed 24-bit number, so the sign is extended by hand: FF FF
        // D8 is 16777176, less 16777216 gives -40.
        if (cts & 0x800000)
            cts -= 0x1000000;
        h.compositionTimeMs = cts;
        h.payloadOffset = 5;
        if (h.avcPacketType > 2) {
            h.error = QStringLiteral("video tag: H.264 packet type %1 unknown").arg(h.avcPacketType);
            return h;
        }
        // Only the sequence header holds a configuration record; the content of other packets is
        // not looked at here.
        if (h.avcPacketType == VideoTagHeader::SequenceHeader) {
            const QString e = checkAvcConfig(body.sliced(5));
            if (!e.isEmpty())
                h.error = QStringLiteral("video tag: H.264 sequence header: ") + e;
        }
        break;
    }
    default:
        h.error = QStringLiteral("video tag: codec id %1 unknown").arg(h.codec);
        return h;
    }
    return h;
}

QString checkAvcConfig(QByteArrayView r)
{
    // Seven bytes cover the fixed fields and both set counts, so the reads at offsets 0 and 5
    // below stay in range.
    if (r.size() < 7)
        return QStringLiteral("record of %1 bytes, needs at least 7").arg(r.size());
    if (byteAt(r, 0) != 1)
        return QStringLiteral("version %1 at offset 0, expected 1").arg(byteAt(r, 0));
    qsizetype at = 5;
    // Only the low five bits hold the count: 0xE1 means one set.
    const int sps = byteAt(r, at++) & 0x1f;
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass walks the sequence parameter sets, the second the picture parameter sets,
        // whose count byte comes right after the last of the first. -1 marks a record that ends
        // before that byte. A picture set count of 0 is accepted, and bytes after the last set are
        // ignored.
        const int count = pass == 0 ? sps : (at < r.size() ? byteAt(r, at++) : -1);
        if (count < 0)
            return QStringLiteral("picture parameter set count missing at offset %1").arg(at);
        if (pass == 0 && count == 0)
            return QStringLiteral("no sequence parameter set");
        for (int i = 0; i < count; ++i) {
            if (at + 2 > r.size())
                return QStringLiteral("parameter set length missing at offset %1").arg(at);
            const int len = (byteAt(r, at) << 8) | byteAt(r, at + 1);
            at += 2;
            // `at` already stands behind the two length bytes, so the length is compared with what
            // really remains: 00 19 asks for 25 bytes and fails when 20 are left.
            if (len == 0 || len > r.size() - at)
                return QStringLiteral("parameter set of %1 bytes at offset %2, %3 left").arg(len).arg(at).arg(r.size() - at);
            at += len;
        }
    }
    return {};
}

QString checkAacConfig(QByteArrayView c)
{
    if (c.size() < 2)
        return QStringLiteral("config of %1 bytes, needs at least 2").arg(c.size());
    // Fields of 5, 4 and 4 bits run across the byte border: 12 10 gives object type 2, rate index
    // 4 and 2 channels.
    const int object = byteAt(c, 0) >> 3;
    const int rateIndex = ((byteAt(c, 0) & 7) << 1) | (byteAt(c, 1) >> 7);
    const int channels = (byteAt(c, 1) >> 3) & 0x0f;
    // 31 is the escape value for longer object types, which this check does not follow.
    if (object == 0 || object == 31)
        return QStringLiteral("object type %1 not supported").arg(object);
    // Index 15, which announces an explicit rate, is refused here along with the reserved 13 and
    // 14.
    if (rateIndex > 12)
        return QStringLiteral("sample rate index %1 unknown").arg(rateIndex);
    if (channels == 0 || channels > 7)
        return QStringLiteral("channel configuration %1 not supported").arg(channels);
    return {};
}

AudioTagHeader parseAudioTag(QByteArrayView body)
{
    AudioTagHeader h;
    if (body.isEmpty()) {
        h.error = QStringLiteral("audio tag: empty body");
        return h;
    }
    // One byte holds format, rate, sample size and channels: 0x2F gives format 2, 44100 Hz, 16
    // bit, stereo.
    const quint8 b = byteAt(body, 0);
    h.format = b >> 4;
    static const int rates[] = {5512, 11025, 22050, 44100};
    h.sampleRate = rates[(b >> 2) & 3];
    h.bits = (b & 2) ? 16 : 8;
    h.channels = (b & 1) ? 2 : 1;
    h.payloadOffset = 1;
    switch (h.format) {
    case AudioTagHeader::PcmNative:
    case AudioTagHeader::PcmLittle:
    case AudioTagHeader::Adpcm:
    case AudioTagHeader::Mp3:
    case AudioTagHeader::Nelly:
        break;
    case AudioTagHeader::Nelly16k:
        // Formats with a fixed rate override what the header bits said, as those bits cannot
        // express 8000 or 16000 Hz.
        h.sampleRate = 16000, h.channels = 1;
        break;
    case AudioTagHeader::Nelly8k:
    case AudioTagHeader::G711A:
    case AudioTagHeader::G711U:
        h.sampleRate = 8000, h.channels = 1;
        break;
    case AudioTagHeader::Mp3_8k:
        // The channel count still comes from the header bit here.
        h.sampleRate = 8000;
        break;
    case AudioTagHeader::Speex:
        h.sampleRate = 16000, h.channels = 1, h.bits = 16;
        break;
    case AudioTagHeader::Aac:
        if (body.size() < 2) {
            h.error = QStringLiteral("audio tag: AAC packet type missing at offset 1");
            return h;
        }
        // For AAC the rate and channels stay as the first byte gave them; the config record is
        // checked but not copied into the header.
        h.aacPacketType = byteAt(body, 1);
        h.payloadOffset = 2;
        if (h.aacPacketType > 1) {
            h.error = QStringLiteral("audio tag: AAC packet type %1 unknown").arg(h.aacPacketType);
            return h;
        }
        if (h.aacPacketType == 0) {
            const QString e = checkAacConfig(body.sliced(2));
            if (!e.isEmpty())
                h.error = QStringLiteral("audio tag: AAC sequence header: ") + e;
        }
        break;
    default:
        h.error = QStringLiteral("audio tag: sound format %1 unknown").arg(h.format);
        return h;
    }
    return h;
}

} // namespace media
