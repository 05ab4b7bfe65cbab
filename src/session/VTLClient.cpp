/*
 * Starts the share's stream on the meeting connection and steers it later by name through a table
 * of kept streams. The connection and the streams are held as QPointers, so one that has been
 * destroyed reads as null and is skipped. Playing and stopping change the table; pausing and
 * resuming only look it up.
 */
#include "session/VTLClient.h"

#include "session/SessionText.h"

namespace session {

VTLClient::VTLClient(rtmp::Connection *connection, QObject *parent) : EventDispatcher(parent), nc_Connect(connection) {}

rtmp::Stream *VTLClient::playStream(double frameRate)
{
    if (!nc_Connect)
        return nullptr;
    auto *stream = new rtmp::Stream(nc_Connect, nc_Connect);
    // Set before play(), so that the receiver is in place when playback starts.
    stream->setClient(this);
    stream->play(kStreamName);
    if (frameRate > 2)
        stream->setReceiveVideoFps(frameRate);
    m_streams.insert(kStreamName, stream);
    return stream;
}

void VTLClient::pauseStream(const QString &name)
{
    if (rtmp::Stream *s = m_streams.value(name))
        s->pause();
}

void VTLClient::resumeStream(const QString &name)
{
    if (rtmp::Stream *s = m_streams.value(name))
        s->resume();
}

void VTLClient::stopStream(const QString &name)
{
    // take() removes the entry before closing, so a later pause, resume or stop under this name
    // finds nothing.
    if (rtmp::Stream *s = m_streams.take(name))
        s->close();
}

void VTLClient::onMetaData_handler(const amf::Value &)
{
    trace(QStringLiteral("VTLClient onMetaData_handler"));
}

bool VTLClient::invoke(const QString &name, const QList<amf::Value> &args, amf::Value *)
{
    if (name != QLatin1String("onMetaData"))
        return false;
    // value(0) yields a default value when the call came without arguments, where indexing would
    // run past the end of the list.
    onMetaData_handler(args.value(0));
    return true;
}

} // namespace session
