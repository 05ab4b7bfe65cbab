#pragma once
// The player of the desktop share: plays "VTLStream" on the meeting
// connection and keeps the stream by name so that it can be paused, resumed
// and stopped.
#include "rtmp/ClientObject.h"
#include "rtmp/Connection.h"
#include "rtmp/Stream.h"
#include "session/EventDispatcher.h"

#include <QHash>
#include <QPointer>

namespace session {

class VTLClient : public EventDispatcher, public rtmp::ClientObject {
    Q_OBJECT
public:
    static inline const QString kStreamName = QStringLiteral("VTLStream");

    explicit VTLClient(rtmp::Connection *connection, QObject *parent = nullptr);

    // Plays the share; a frame rate above 2 limits the received frames to
    // that many a second, 0 to 2 set no limit. The stream replaces an
    // earlier one under the name (which stays open: the caller may hold it).
    rtmp::Stream *playStream(double frameRate = 0);
    // Act on the stream kept under `name`; a name without one does nothing.
    void pauseStream(const QString &name);
    void resumeStream(const QString &name);
    void stopStream(const QString &name);
    rtmp::Stream *keptStream(const QString &name) const { return m_streams.value(name); }

    void onMetaData_handler(const amf::Value &record);
    bool invoke(const QString &name, const QList<amf::Value> &args, amf::Value *result) override;

    QPointer<rtmp::Connection> nc_Connect;

private:
    QHash<QString, QPointer<rtmp::Stream>> m_streams;
};

} // namespace session
