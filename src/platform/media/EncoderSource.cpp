#include "EncoderSource.h"

#include <QMetaMethod>

namespace media {

void EncoderSource::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&rtmp::TagSource::tag) && m_listeners++ == 0 && !m_announced) {
        m_announced = true;
        onListened(true);
        emit listenedChanged(true);
    }
}

void EncoderSource::disconnectNotify(const QMetaMethod &signal)
{
    if (signal != QMetaMethod::fromSignal(&rtmp::TagSource::tag) || m_listeners == 0 || --m_listeners > 0)
        return;
    // Qt holds the connection lock here: the news goes out on the next turn
    // of the event loop, unless a listener came back by then.
    QMetaObject::invokeMethod(this, [this] {
        if (m_listeners > 0 || !m_announced)
            return;
        m_announced = false;
        onListened(false);
        emit listenedChanged(false);
    }, Qt::QueuedConnection);
}

} // namespace media
