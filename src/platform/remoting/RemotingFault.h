#pragma once
// A fault of a remote call, as the gateway's error message carries it or as
// the client makes it for a call that never got an answer.
#include <QString>

namespace remoting {

struct RemotingFault {
    QString faultCode;
    QString faultString;
    QString faultDetail;

    QString toString() const
    {
        return QStringLiteral("fault{code=%1, string=%2, detail=%3}").arg(faultCode, faultString, faultDetail);
    }
};

// The fault string of a call whose transport failed (no connection, timeout,
// HTTP error); its detail begins with kConnectFailed.
inline constexpr const char *kSendFailed = "Send failed";
inline constexpr const char *kConnectFailed = "Channel.Connect.Failed";

} // namespace remoting
