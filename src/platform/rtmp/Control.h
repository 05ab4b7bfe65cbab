#pragma once
// Protocol control and user control messages: Set Chunk Size, Abort,
// Acknowledgement, Window Acknowledgement Size, Set Peer Bandwidth and the
// user control events (stream begin/EOF/dry, buffer length, ping). Pure
// functions from values to messages and back; both sides use them.
#include "Message.h"
#include "base/Expected.h"

namespace rtmp {

struct UserControl {
    quint16 event = 0;  // msg::Event
    quint32 value = 0;  // stream id, or the ping timestamp
    quint32 extra = 0;  // buffer length (ms) of SetBufferLength
    QString toString() const;
    bool operator==(const UserControl &o) const = default;
};

class Control {
public:
    enum LimitType : quint8 { Hard = 0, Soft = 1, Dynamic = 2 };

    static Message setChunkSize(quint32 size);
    static Message abort(quint32 csid);
    static Message acknowledgement(quint32 bytesReceived);
    static Message windowAckSize(quint32 size);
    static Message peerBandwidth(quint32 size, LimitType limit);
    static Message userControl(const UserControl &event);

    // The 32-bit value that opens a protocol control payload (chunk size,
    // aborted chunk stream, acknowledged bytes, window size, bandwidth).
    static base::Expected<quint32> readValue(const Message &m);
    static base::Expected<UserControl> readUserControl(const Message &m);
};

} // namespace rtmp
