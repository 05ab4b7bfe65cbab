#pragma once
// Bounds-checked big-endian reads over a byte view, shared by the AMF readers.
// Every read checks the remaining length first; a short read returns false and
// leaves the position where it was.
#include "TextArena.h"

#include <QByteArrayView>
#include <QtEndian>
#include <QString>
#include <cstring>

namespace amf {

class ByteInput {
public:
    explicit ByteInput(QByteArrayView data, qsizetype pos = 0) : m_data(data), m_pos(pos) {}

    qsizetype pos() const { return m_pos; }
    void setPos(qsizetype pos) { m_pos = pos; }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos >= m_data.size(); }
    QByteArrayView data() const { return m_data; }
    // The next unread byte, for reads that have checked remaining() first.
    const quint8 *cursor() const { return reinterpret_cast<const quint8 *>(m_data.data()) + m_pos; }
    void skip(qsizetype n) { m_pos += n; }

    bool u8(quint8 *out)
    {
        if (remaining() < 1) return false;
        *out = quint8(m_data[m_pos++]);
        return true;
    }
    bool u16(quint16 *out)
    {
        if (remaining() < 2) return false;
        *out = quint16((byteAt(0) << 8) | byteAt(1));
        m_pos += 2;
        return true;
    }
    bool u32(quint32 *out)
    {
        if (remaining() < 4) return false;
        *out = (quint32(byteAt(0)) << 24) | (quint32(byteAt(1)) << 16) | (quint32(byteAt(2)) << 8) | quint32(byteAt(3));
        m_pos += 4;
        return true;
    }
    bool f64(double *out)
    {
        if (remaining() < 8) return false;
        quint64 bits;
        std::memcpy(&bits, m_data.data() + m_pos, 8);
        bits = qFromBigEndian(bits);
        std::memcpy(out, &bits, 8);
        m_pos += 8;
        return true;
    }
    // A view of the next n bytes; false if fewer remain.
    bool take(qsizetype n, QByteArrayView *out)
    {
        if (n < 0 || remaining() < n) return false;
        *out = m_data.sliced(m_pos, n);
        m_pos += n;
        return true;
    }
    bool utf8(qsizetype n, QString *out)
    {
        QByteArrayView v;
        const qsizetype left = remaining();
        if (!take(n, &v)) return false;
        *out = m_texts.fromUtf8(v, left);
        return true;
    }

    // Where utf8() makes its texts.
    const TextArena &texts() const { return m_texts; }
    TextArena &texts() { return m_texts; }

private:
    quint32 byteAt(qsizetype i) const { return quint8(m_data[m_pos + i]); }

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    TextArena m_texts;
};

} // namespace amf
