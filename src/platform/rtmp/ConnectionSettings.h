#pragma once
// Settings of the RTMP layer: what the connect command object says about the
// client, limits, TLS trust and the address remap.
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QString>

namespace rtmp {

// Maps a protocol and port to another host and port, so that every position of
// a fallback order ("rtmps" on 443, "rtmpt" on 80, ...) can be pointed at a
// loopback test server. The TLS peer name checked stays the host the remap
// names.
struct AddressRemap {
    struct Target {
        QString host;
        quint16 port = 0;
    };
    // protocol is a scheme without "://" ("rtmp", "rtmps", "rtmpt", "rtmpe");
    // port 0 matches every port of that protocol.
    void add(const QString &protocol, quint16 port, const QString &host, quint16 newPort);
    void clear() { m_map.clear(); }
    bool isEmpty() const { return m_map.isEmpty(); }
    // The target for (protocol, port), or the address unchanged.
    Target resolve(const QString &protocol, const QString &host, quint16 port) const;

private:
    QHash<QString, Target> m_map; // "protocol:port"
};

struct ConnectionSettings {
    QString flashVer = QStringLiteral("LNX 11,2,202,644");
    QString swfUrl;
    QString pageUrl;
    double capabilities = 239;
    double audioCodecs = 3575;
    double videoCodecs = 252;
    double videoFunction = 1;
    int objectEncoding = 3;                 // AMF3 commands after connect
    quint32 maxMessageLength = 8u << 20;    // declared lengths above are errors (the field holds 0xFFFFFF at most)
    quint64 maxHeldBytes = 32u << 20;       // unfinished messages over all chunk streams; past it the connection drops
    quint32 outChunkSize = 4096;            // our chunk size, announced after the handshake
    quint32 windowAckSize = 2500000;
    int connectTimeoutMs = 15000;           // socket + handshake + connect answer
    int tunnelIdlePollMs = 500;             // rtmpt: slowest poll interval when idle
    bool digestHandshake = true;            // send the digest form of C1
    QList<QSslCertificate> extraCaCertificates; // trusted beside the system's (test CA)
    AddressRemap remap;

    // The process-wide defaults that new connections copy (a test points its
    // remap and CA here once, so that objects that make their own connections
    // reach the test server).
    static ConnectionSettings &defaults();
};

} // namespace rtmp
