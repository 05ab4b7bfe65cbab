/*
 * Splits each number into bytes by shifting, highest first, so the output does not depend on the
 * host's byte order. The buffer is borrowed and must outlive this object.
 */
#pragma once
// Big-endian appends to a byte buffer, shared by the AMF writers.
#include <QByteArray>
#include <cstring>

namespace amf {

class ByteOutput {
public:
    explicit ByteOutput(QByteArray *out) : m_out(out) {}

    void u8(quint8 v) { m_out->append(char(v)); }
    void u16(quint16 v)
    {
        const char b[2] = {char(v >> 8), char(v)};
        m_out->append(b, 2);
    }
    void u32(quint32 v)
    {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        m_out->append(b, 4);
    }
    void f64(double d)
    {
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        char b[8];
        // Filled from the last byte back: 1.0 (bits 0x3FF0000000000000) becomes 3F F0 and six zero
        // bytes.
        for (int i = 7; i >= 0; --i) {
            b[i] = char(bits);
            bits >>= 8;
        }
        m_out->append(b, 8);
    }
    void raw(const QByteArray &b) { m_out->append(b); }
    QByteArray &buffer() { return *m_out; }

private:
    QByteArray *m_out;
};

} // namespace amf
