#pragma once
// The sending half of the chunk stream: turns messages into chunks at the
// current chunk size, compressing headers (types 1-3) where the previous
// message on the same chunk stream allows, with extended timestamps as needed.
#include "Message.h"

#include <QByteArray>
#include <QHash>

namespace rtmp {

class ChunkEncoder {
public:
    // Appends the chunks of `m` to `out`.
    void encode(const Message &m, QByteArray &out);
    QByteArray encode(const Message &m)
    {
        QByteArray out;
        encode(m, out);
        return out;
    }
    // Chunk size for messages encoded from now on (1 .. 0x7FFFFFFF). The
    // caller sends the Set Chunk Size message first.
    void setChunkSize(quint32 size) { m_chunkSize = size; }
    quint32 chunkSize() const { return m_chunkSize; }
    // Forgets the header state of a chunk stream (after an Abort we send).
    void reset(quint32 csid) { m_streams.remove(csid); }

    static void writeBasicHeader(QByteArray &out, quint8 fmt, quint32 csid);

private:
    struct StreamState {
        quint8 type = 0;
        quint32 length = 0;
        quint32 streamId = 0;
        quint32 timestamp = 0;
        quint32 delta = 0;
        bool hasDelta = false;
    };
    QHash<quint32, StreamState> m_streams;
    quint32 m_chunkSize = 128;
};

} // namespace rtmp
