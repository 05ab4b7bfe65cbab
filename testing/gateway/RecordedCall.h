#pragma once
// One request that reached the test gateway, kept for assertions.
#include "remoting/RemotingEnvelope.h"

#include <QByteArray>
#include <QString>

namespace testgateway {

struct RecordedCall {
    QString path;                      // request path ("/amfphp/gateway.php")
    bool secure = false;               // arrived over TLS
    QByteArray cookie;                 // the request's Cookie header ("" when none)
    QString session;                   // the web session the call belongs to ("s1", ...): its cookie's or a new one
    remoting::RemotingRequest request; // the decoded remoting message
    QString decodeError;               // why the body did not decode ("" when it did)

    QString toString() const
    {
        return QStringLiteral("%1 %2.%3(%4 args) cookie=%5%6")
            .arg(path, request.service, request.method)
            .arg(request.arguments.size())
            .arg(QString::fromLatin1(cookie), decodeError.isEmpty() ? QString() : QStringLiteral(" error=") + decodeError);
    }
};

} // namespace testgateway
