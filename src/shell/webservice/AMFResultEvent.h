#pragma once
// The result notice that a web-service result handler receives, type "result":
// the decoded return value exactly as the service sent it, the call's token
// and the identifier of the answer message.
#include "AMFCallToken.h"
#include "amf/AmfValue.h"

#include <QString>

class AMFResultEvent {
public:
    static constexpr const char *RESULT = "result";

    AMFResultEvent(amf::Value result, AMFCallTokenPtr token, QString messageId)
        : result(std::move(result)), token(std::move(token)), messageId(std::move(messageId))
    {
    }

    QString type() const { return QString::fromLatin1(RESULT); }

    amf::Value result;
    AMFCallTokenPtr token; // null for a notice that no call token stands behind
    QString messageId;
};
