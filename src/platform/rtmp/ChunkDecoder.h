#pragma once
// The receiving half of the chunk stream: a pure decoder over bytes. Feed it
// what arrived (from the first unused byte on); each call returns one
// complete message, "need more" or an error, with the bytes it used. A chunk's
// payload is taken as it arrives and the start of a header is kept here, so
// "need more" has used every byte: a caller holds nothing back and copies
// nothing twice.
//
// It follows the peer's chunk size (Set Chunk Size is applied as it is
// returned) and Abort (the partial message of that chunk stream is dropped).
// Extended timestamps are read on type-3 chunks too; a peer that leaves them
// out of a continuation chunk is tolerated. A declared length above the cap
// and a length that changes in mid-message are errors before any payload is
// buffered. Partial messages grow as their chunks arrive (nothing is reserved
// from a declared length), and the bytes they hold across all chunk streams
// are capped too: a chunk that would take them past the cap is an error, so a
// peer that opens many chunk streams with long unfinished messages cannot make
// us hold more than that. A first header of type 1 on a chunk stream is taken with message
// stream 0 (its delta as the timestamp); types 2 and 3 there are errors.
#include "Message.h"

#include <QByteArrayView>
#include <QHash>

namespace rtmp {

class ChunkDecoder {
public:
    enum class Result { NeedMore, Message, Error };
    struct Step {
        Result result = Result::NeedMore;
        qsizetype used = 0;
        Message message;
        QString error;
    };

    // Defaults of the two caps. The header's length field holds at most
    // 0xFFFFFF, so a message cap must sit below that to mean anything.
    static constexpr quint32 kDefaultMaxMessageLength = 8u << 20;
    static constexpr quint64 kDefaultMaxHeldBytes = 32u << 20;

    explicit ChunkDecoder(quint32 maxMessageLength = kDefaultMaxMessageLength,
                          quint64 maxHeldBytes = kDefaultMaxHeldBytes)
        : m_maxLength(maxMessageLength), m_maxHeld(maxHeldBytes) {}

    Step decode(QByteArrayView data);

    quint32 chunkSize() const { return m_chunkSize; }
    void setChunkSize(quint32 size) { m_chunkSize = size; }
    quint64 bytesUsed() const { return m_total; }
    // Payload bytes of unfinished messages, over all chunk streams.
    quint64 heldBytes() const { return m_held; }

private:
    struct StreamState {
        bool seen = false;
        quint8 type = 0;
        quint32 length = 0;
        quint32 streamId = 0;
        quint32 timestamp = 0;  // of the last message started
        quint32 delta = 0;      // the last header's timestamp field (delta or absolute)
        bool extended = false;  // the last header's timestamp field was 0xFFFFFF
        quint32 extendedValue = 0;
        QByteArray partial;     // payload so far of a message in progress
        bool inProgress = false;
    };
    Step decodeSome(QByteArrayView data);
    Step fail(const QString &message, qsizetype offset);
    void finish(quint32 csid, StreamState &cur, Step &step, qsizetype pos);

    QHash<quint32, StreamState> m_streams;
    quint32 m_chunkSize = 128;
    quint32 m_maxLength;
    quint64 m_maxHeld;
    quint64 m_held = 0;
    quint64 m_total = 0;
    // A chunk whose header has been read and whose payload has not all
    // arrived: its chunk stream and the bytes still to come.
    quint32 m_chunkCsid = 0;
    quint32 m_chunkLeft = 0;
    // The start of a header that ended a call's data.
    static constexpr qsizetype kMaxHeader = 3 + 11 + 4;
    QByteArray m_head;
};

} // namespace rtmp
