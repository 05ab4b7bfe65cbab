#pragma once
// A media-server address: "rtmp[s|t|e]://host[:port]/app[/instance][?query]".
// The application part is everything after the host's "/" (an edge address
// "rtmp://edge:1935/?rtmp://origin/app/42" has the application
// "?rtmp://origin/app/42"), and the whole address is the tcUrl.
#include "base/Expected.h"

#include <QString>

namespace rtmp {

enum class Transport {
    Tcp,        // rtmp://
    Tls,        // rtmps://  (certificate verified)
    Tunnel,     // rtmpt://  (HTTP tunnel)
    Encrypted,  // rtmpe://  (DH handshake, RC4)
};

QString schemeOf(Transport t);       // "rtmp", "rtmps", "rtmpt", "rtmpe"
quint16 defaultPort(Transport t);    // 1935, 443, 80, 1935

struct RtmpUrl {
    Transport transport = Transport::Tcp;
    QString scheme;        // as written, lower case
    QString host;
    quint16 port = 0;      // the explicit port, else the scheme's default
    QString app;           // application path (may hold "/" and a query)
    QString tcUrl;         // the address as given

    static base::Expected<RtmpUrl> parse(const QString &url);
    QString toString() const;
};

} // namespace rtmp
