#include "TextArena.h"

namespace amf {

qsizetype TextArena::decode(QByteArrayView utf8, char16_t *out)
{
    const auto *p = reinterpret_cast<const quint8 *>(utf8.data());
    const quint8 *end = p + utf8.size();
    char16_t *o = out;
    while (p != end) {
        const quint8 b = *p;
        if (b < 0x80) {
            *o++ = b;
            ++p;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF) {
            if (end - p < 2 || (p[1] & 0xC0) != 0x80) return -1;
            *o++ = char16_t((b & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
            continue;
        }
        if (b >= 0xE0 && b <= 0xEF) {
            if (end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return -1;
            const char16_t c = char16_t((b & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
            // Overlong forms, surrogates, a byte-order mark and the
            // noncharacters are left to Qt's own rules.
            if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFEFF || (c >= 0xFDD0 && c <= 0xFDEF) ||
                c >= 0xFFFE) {
                return -1;
            }
            *o++ = c;
            p += 3;
            continue;
        }
        return -1; // four-byte forms and stray bytes
    }
    return o - out;
}

QString TextArena::fromUtf8(QByteArrayView utf8)
{
    const qsizetype n = utf8.size();
    if (n == 0 || n > kMaxShared) {
        return QString::fromUtf8(utf8);
    }
    // n bytes never make more than n UTF-16 units; one more for the zero.
    if (m_block.isNull() || kBlockChars - m_used < n + 1) {
        m_block = QString(kBlockChars, Qt::Uninitialized);
        m_used = 0;
    }
    QString::DataPointer &block = m_block.data_ptr();
    char16_t *at = block.data() + m_used;
    const qsizetype len = decode(utf8, at);
    if (len < 0) {
        return QString::fromUtf8(utf8);
    }
    at[len] = 0;
    m_used += len + 1;
    block.d_ptr()->ref();
    return QString(QString::DataPointer(block.d_ptr(), at, len));
}

} // namespace amf
