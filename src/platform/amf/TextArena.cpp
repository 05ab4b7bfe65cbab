#include "TextArena.h"

#include <algorithm>
#include <bit>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace amf {

qsizetype TextArena::decode(QByteArrayView utf8, char16_t *out, bool wide)
{
    const auto *p = reinterpret_cast<const quint8 *>(utf8.data());
    const quint8 *begin = p;
    const quint8 *end = p + utf8.size();
    char16_t *o = out;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const auto put16 = [zero](char16_t *at, __m128i v) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(at), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(at + 8), _mm_unpackhi_epi8(v, zero));
    };
    // A short text in one step when it is ASCII: the sixteen bytes from its
    // start are read and sixteen characters written, those past its end
    // being of no account.
    if (wide && end - p < 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        if (!(_mm_movemask_epi8(v) & ((1 << (end - p)) - 1))) {
            put16(o, v);
            return end - p;
        }
    }
#endif
    while (p != end) {
        // Runs of ASCII sixteen or eight bytes at a time.
#ifdef __SSE2__
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            // Written whole even when a byte is not ASCII (a byte never makes
            // more than one character, so o + 16 is within the room for the
            // text): the characters before that byte are right, and the rest
            // is written over.
            put16(o, v);
            if (const int mask = _mm_movemask_epi8(v)) {
                const int ascii = std::countr_zero(unsigned(mask));
                p += ascii;
                o += ascii;
                break;
            }
            p += 16;
            o += 16;
        }
        // The tail of a text of sixteen bytes or more: the sixteen that end
        // it in one step when all are ASCII (those before p are then ASCII
        // too, one character each, and are written again as they were).
        if (p != end && end - p < 16 && end - begin >= 16) {
            const quint8 *w = end - 16;
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(w));
            if (!_mm_movemask_epi8(v)) {
                put16(o - (p - w), v);
                o += end - p;
                break;
            }
        }
#endif
        while (end - p >= 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            if (w & 0x8080808080808080ull) break;
            for (int i = 0; i < 8; ++i) o[i] = p[i];
            p += 8;
            o += 8;
        }
        if (p == end) break;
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

QString TextArena::fromUtf8(QByteArrayView utf8, qsizetype bytesLeft)
{
    const qsizetype n = utf8.size();
    if (n == 0 || n > kMaxShared) {
        return QString::fromUtf8(utf8);
    }
    // n bytes never make more than n UTF-16 units; one more for the zero.
    if (m_block.isNull() || m_block.size() - m_used < n + 1) {
        if (!m_block.isNull()) {
            returnSpareRefs();
            m_full.append(std::move(m_block));
        }
        m_block = QString(std::clamp(bytesLeft + 1, n + 1, kBlockChars), Qt::Uninitialized);
        m_used = 0;
        // One reference for every text the block can hold (each takes two
        // characters at least, its zero included), taken in one step.
        m_spareRefs = int(m_block.size() / 2 + 1);
        m_block.data_ptr().d_ptr()->ref_.fetchAndAddRelaxed(m_spareRefs);
    }
    QString::DataPointer &block = m_block.data_ptr();
    char16_t *at = block.data() + m_used;
    const qsizetype len = decode(utf8, at, bytesLeft >= 16 && block.size - m_used >= 16);
    if (len < 0) {
        return QString::fromUtf8(utf8);
    }
    at[len] = 0;
    m_used += len + 1;
    // Spare references run out only when references to earlier texts of
    // the block took them (textAt()).
    if (m_spareRefs > 0) {
        --m_spareRefs;
    } else {
        block.d_ptr()->ref();
    }
    return QString(QString::DataPointer(block.d_ptr(), at, len));
}

TextArena::~TextArena()
{
    returnSpareRefs();
}

void TextArena::returnSpareRefs()
{
    // The block itself is still held (m_block), so this never drops the last reference.
    if (m_spareRefs > 0) m_block.data_ptr().d_ptr()->ref_.fetchAndSubOrdered(m_spareRefs);
    m_spareRefs = 0;
}

} // namespace amf
