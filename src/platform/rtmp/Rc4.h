#pragma once
// The RC4 stream cipher of the encrypted transport (rtmpe). Written here
// because current OpenSSL keeps RC4 in its legacy provider only.
#include <QByteArrayView>
#include <array>
#include <cstdint>

namespace rtmp {

class Rc4 {
public:
    explicit Rc4(QByteArrayView key);
    // En- or decrypts in place (the same operation).
    void apply(char *data, qsizetype size);
    // Advances the key stream by `size` bytes.
    void skip(qsizetype size);

private:
    std::array<std::uint8_t, 256> m_s{};
    std::uint8_t m_i = 0;
    std::uint8_t m_j = 0;
};

} // namespace rtmp
