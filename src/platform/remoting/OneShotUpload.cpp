/*
 * Serves a byte array through QIODevice's read path, with m_at marking how much has been handed
 * out.
 */
#include "OneShotUpload.h"

#include <cstring>

namespace remoting {

OneShotUpload::OneShotUpload(QByteArray body, QObject *parent) : QIODevice(parent), m_body(std::move(body))
{
    open(QIODevice::ReadOnly);
}

qint64 OneShotUpload::bytesAvailable() const
{
    return m_body.size() - m_at + QIODevice::bytesAvailable();
}

qint64 OneShotUpload::readData(char *data, qint64 maxSize)
{
    const qint64 n = qMin(maxSize, m_body.size() - m_at);
    // -1 tells QIODevice that the body has ended; 0 answers a zero-length read while bytes remain.
    if (n <= 0)
        return m_at >= m_body.size() ? -1 : 0;
    std::memcpy(data, m_body.constData() + m_at, size_t(n));
    m_at += n;
    return n;
}

} // namespace remoting
