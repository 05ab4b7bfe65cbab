#pragma once
// A status notice of a connection, a stream or a shared object: the info record
// that the server sends (or the client makes up for local events), with its
// code ("NetConnection.Connect.Success", "NetStream.Play.Start", ...), level
// ("status" or "error") and description at hand.
#include "amf/AmfValue.h"

#include <QString>

namespace rtmp {

// Status codes the layer raises or passes on.
namespace code {
inline constexpr const char *ConnectSuccess = "NetConnection.Connect.Success";
inline constexpr const char *ConnectFailed = "NetConnection.Connect.Failed";
inline constexpr const char *ConnectRejected = "NetConnection.Connect.Rejected";
inline constexpr const char *ConnectClosed = "NetConnection.Connect.Closed";
inline constexpr const char *CallFailed = "NetConnection.Call.Failed";
inline constexpr const char *PublishStart = "NetStream.Publish.Start";
inline constexpr const char *PublishBadName = "NetStream.Publish.BadName";
inline constexpr const char *UnpublishSuccess = "NetStream.Unpublish.Success";
inline constexpr const char *PlayReset = "NetStream.Play.Reset";
inline constexpr const char *PlayStart = "NetStream.Play.Start";
inline constexpr const char *PlayStop = "NetStream.Play.Stop";
inline constexpr const char *PlayStreamNotFound = "NetStream.Play.StreamNotFound";
inline constexpr const char *PlayUnpublishNotify = "NetStream.Play.UnpublishNotify";
inline constexpr const char *PlayPublishNotify = "NetStream.Play.PublishNotify";
inline constexpr const char *PauseNotify = "NetStream.Pause.Notify";
inline constexpr const char *UnpauseNotify = "NetStream.Unpause.Notify";
inline constexpr const char *SeekNotify = "NetStream.Seek.Notify";
inline constexpr const char *SeekFailed = "NetStream.Seek.Failed";
inline constexpr const char *StreamFailed = "NetStream.Failed";
} // namespace code

struct StatusEvent {
    amf::Value info; // the whole info record as received

    QString code() const { return info["code"].toString(); }
    QString level() const { return info["level"].toString(); }
    QString description() const { return info["description"].toString(); }
    // The application record of a rejection ("NetConnection.Connect.Rejected"),
    // carrying `message`; undefined when the server sent none.
    const amf::Value &application() const { return info["application"]; }
    bool isError() const { return level() == QLatin1String("error"); }

    static StatusEvent make(const QString &code, const QString &level, const QString &description = {});
    QString toString() const { return info.debugString(); }
};

} // namespace rtmp
