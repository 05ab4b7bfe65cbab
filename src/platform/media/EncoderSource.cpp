#include "EncoderSource.h"

#include <QMetaMethod>

namespace media {

void EncoderSource::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&rtmp::TagSource::tag) && m_listeners++ == 0) {
        onListened(true);
        emit listenedChanged(true);
    }
}

void EncoderSource::disconnectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&rtmp::TagSource::tag) && m_listeners > 0 && --m_listeners == 0) {
        onListened(false);
        emit listenedChanged(false);
    }
}

} // namespace media
