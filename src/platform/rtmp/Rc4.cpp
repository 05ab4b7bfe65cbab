#include "Rc4.h"

#include <utility>

namespace rtmp {

Rc4::Rc4(QByteArrayView key)
{
    for (int i = 0; i < 256; ++i)
        m_s[i] = std::uint8_t(i);
    std::uint8_t j = 0;
    const qsizetype n = key.size();
    for (int i = 0; i < 256 && n > 0; ++i) {
        j = std::uint8_t(j + m_s[i] + std::uint8_t(key[i % n]));
        std::swap(m_s[i], m_s[j]);
    }
}

void Rc4::apply(char *data, qsizetype size)
{
    for (qsizetype k = 0; k < size; ++k) {
        m_i = std::uint8_t(m_i + 1);
        m_j = std::uint8_t(m_j + m_s[m_i]);
        std::swap(m_s[m_i], m_s[m_j]);
        data[k] = char(std::uint8_t(data[k]) ^ m_s[std::uint8_t(m_s[m_i] + m_s[m_j])]);
    }
}

void Rc4::skip(qsizetype size)
{
    for (qsizetype k = 0; k < size; ++k) {
        m_i = std::uint8_t(m_i + 1);
        m_j = std::uint8_t(m_j + m_s[m_i]);
        std::swap(m_s[m_i], m_s[m_j]);
    }
}

} // namespace rtmp
