#pragma once
// One RTMP message as the chunk stream carries it.
#include <QByteArray>
#include <QString>

namespace rtmp {

namespace msg {
enum Type : quint8 {
    SetChunkSize = 1,
    Abort = 2,
    Acknowledgement = 3,
    UserControl = 4,
    WindowAckSize = 5,
    SetPeerBandwidth = 6,
    Audio = 8,
    Video = 9,
    DataAmf3 = 15,
    SharedObjectAmf3 = 16,
    CommandAmf3 = 17,
    DataAmf0 = 18,
    SharedObjectAmf0 = 19,
    CommandAmf0 = 20,
    Aggregate = 22,
};

// User control event types.
enum Event : quint16 {
    StreamBegin = 0,
    StreamEof = 1,
    StreamDry = 2,
    SetBufferLength = 3,
    StreamIsRecorded = 4,
    PingRequest = 6,
    PingResponse = 7,
};
} // namespace msg

struct Message {
    quint32 csid = 2;       // chunk stream id
    quint8 type = 0;        // msg::Type
    quint32 timestamp = 0;  // absolute, milliseconds (wraps at 2^32)
    quint32 streamId = 0;   // message stream id
    QByteArray payload;

    QString toString() const;
    bool operator==(const Message &o) const = default;
};

} // namespace rtmp
