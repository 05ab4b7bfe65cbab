#pragma once
// What a server-side connection writes its bytes to: a socket (rtmp, rtmpe,
// rtmps) or a tunnel session's outbox (rtmpt).
#include <QByteArray>
#include <QString>

namespace mediaserver {

class ByteLink {
public:
    virtual ~ByteLink() = default;
    virtual void write(const QByteArray &bytes) = 0;
    // Ends the link once what was written has gone out.
    virtual void close() = 0;
    virtual QString transport() const = 0; // "rtmp", "rtmps", "rtmpt"
};

} // namespace mediaserver
