#pragma once
// An FLV file read as it arrives (a progressive download): a pure reader fed
// bytes, giving the tags that are complete. The header ("FLV", version 1,
// its data offset) comes first; each tag's declared size is checked against
// `maxTagBytes` before its body is waited for, so a broken size is an error
// naming the offset, never a large buffer.
#include "FlvTag.h"
#include "base/Expected.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace rtmp {

class FlvReader {
public:
    explicit FlvReader(qsizetype maxTagBytes = 8 * 1024 * 1024) : m_max(maxTagBytes) {}

    base::Expected<QList<FlvTag>> feed(QByteArrayView bytes);
    bool headerRead() const { return m_state != State::Header; }
    // Bytes taken so far.
    qint64 offset() const { return m_offset; }
    // Bytes held of an unfinished tag.
    qsizetype pending() const { return m_pending.size(); }

private:
    enum class State { Header, Skip, Tags };
    State m_state = State::Header;
    QByteArray m_pending;
    qint64 m_offset = 0;
    qint64 m_skip = 0;
    qsizetype m_max;
};

} // namespace rtmp
