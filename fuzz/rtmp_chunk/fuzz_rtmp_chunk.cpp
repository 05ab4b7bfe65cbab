// Feeds arbitrary bytes to the chunk decoder in pieces, the way a socket does,
// and hands each message that comes out to the reader of its type, as the
// connection would: control values and user control events, commands and
// data messages (AMF0 and AMF3), shared-object messages, audio and video tags,
// and aggregates split into their tags. The bytes held in unfinished
// messages never pass the cap.
#include "rtmp/Aggregate.h"
#include "rtmp/ChunkDecoder.h"
#include "rtmp/Command.h"
#include "rtmp/Control.h"
#include "rtmp/FlvTag.h"
#include "rtmp/SoMessage.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr quint32 kMaxMessage = 1 << 20;
constexpr quint64 kMaxHeld = 4 << 20;

void readTag(rtmp::FlvTag::Type type, quint32 timestamp, const QByteArray &body)
{
    const rtmp::FlvTag tag{type, timestamp, body};
    (void)rtmp::FlvTag::codecName(tag.type, tag.codecId());
    (void)tag.isKeyFrame();
    (void)tag.toString();
}

void read(const rtmp::Message &m)
{
    using namespace rtmp;
    switch (m.type) {
    case msg::SetChunkSize:
    case msg::Abort:
    case msg::Acknowledgement:
    case msg::WindowAckSize:
    case msg::SetPeerBandwidth:
        (void)Control::readValue(m);
        break;
    case msg::UserControl:
        (void)Control::readUserControl(m);
        break;
    case msg::CommandAmf0:
    case msg::CommandAmf3:
        if (auto c = Command::fromMessage(m)) {
            (void)c->toString();
            if (!Command::fromMessage(c->toMessage(m.type == msg::CommandAmf3, m.streamId)))
                __builtin_trap(); // what was read must write and read again
        }
        break;
    case msg::DataAmf0:
    case msg::DataAmf3:
        if (auto d = Command::fromDataMessage(m))
            (void)Command::dataMessage(d->name, d->args, m.type == msg::DataAmf3, m.streamId);
        break;
    case msg::SharedObjectAmf0:
    case msg::SharedObjectAmf3:
        if (auto so = SoMessage::decode(m)) {
            (void)so->toString();
            if (!SoMessage::decode(so->encode(m.type == msg::SharedObjectAmf3), m.type == msg::SharedObjectAmf3))
                __builtin_trap();
        }
        break;
    case msg::Audio:
        readTag(FlvTag::Audio, m.timestamp, m.payload);
        break;
    case msg::Video:
        readTag(FlvTag::Video, m.timestamp, m.payload);
        break;
    case msg::Aggregate:
        if (auto tags = Aggregate::split(m.payload, m.timestamp)) {
            for (const FlvTag &t : *tags)
                readTag(t.type, t.timestamp, t.data);
        }
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype piece = 1 + data[0] % 64;
    const QByteArray all(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    rtmp::ChunkDecoder dec(kMaxMessage, kMaxHeld);
    QByteArray pending;
    for (qsizetype at = 0; at < all.size(); at += piece) {
        pending.append(all.mid(at, piece));
        while (true) {
            auto s = dec.decode(pending);
            if (s.result == rtmp::ChunkDecoder::Result::Error)
                return 0;
            if (s.used > pending.size() || dec.heldBytes() > kMaxHeld)
                __builtin_trap();
            pending.remove(0, s.used);
            if (s.result == rtmp::ChunkDecoder::Result::NeedMore) {
                // The decoder keeps a split header or chunk itself.
                if (!pending.isEmpty())
                    __builtin_trap();
                break;
            }
            if (s.message.payload.size() > qsizetype(kMaxMessage))
                __builtin_trap();
            read(s.message);
        }
    }
    return 0;
}
