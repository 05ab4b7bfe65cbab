#pragma once
// A tag source that knows whether any stream listens to it, so that an
// encoder works (and its device runs) only while it is attached.
#include "rtmp/TagSource.h"

namespace media {

class EncoderSource : public rtmp::TagSource {
    Q_OBJECT
public:
    using rtmp::TagSource::TagSource;
    bool isListened() const { return m_listeners > 0; }

signals:
    void listenedChanged(bool listened);
    void error(const QString &message);

protected:
    // Runs when the first listener comes (before listenedChanged) and after
    // the last one went.
    virtual void onListened(bool listened) { Q_UNUSED(listened); }
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    int m_listeners = 0;
    bool m_announced = false;
};

} // namespace media
