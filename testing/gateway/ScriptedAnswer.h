#pragma once
// What the test gateway does with one call of a scripted method: answer with
// a result or a fault (after an optional delay on the app clock), drop the
// connection, answer with bytes that are not a remoting packet, answer with
// an HTTP error status, send the client elsewhere (307 with a Location), or
// never answer at all.
#include "amf/AmfValue.h"
#include "remoting/RemotingFault.h"

#include <QByteArray>

namespace testgateway {

struct ScriptedAnswer {
    enum class Kind { Result, Fault, Drop, Garbage, HttpError, Redirect, Hang };

    Kind kind = Kind::Result;
    amf::Value result;
    remoting::RemotingFault fault;
    QByteArray body;     // Garbage: the bytes sent as the answer
    int httpStatus = 500; // HttpError
    QByteArray location;  // Redirect: where to
    int delayMs = 0;     // Result, Fault, Garbage, HttpError

    static ScriptedAnswer value(amf::Value v)
    {
        ScriptedAnswer a;
        a.result = std::move(v);
        return a;
    }
    static ScriptedAnswer faultOf(const QString &code, const QString &string, const QString &detail)
    {
        ScriptedAnswer a;
        a.kind = Kind::Fault;
        a.fault = {code, string, detail};
        return a;
    }
    // A fault as the gateway raises it when a service method throws.
    static ScriptedAnswer runtimeFault(const QString &string)
    {
        return faultOf(QStringLiteral("AMFPHP_RUNTIME_ERROR"), string, QStringLiteral("gateway.php #Request"));
    }
    static ScriptedAnswer of(Kind kind)
    {
        ScriptedAnswer a;
        a.kind = kind;
        if (kind == Kind::Garbage)
            a.body = QByteArrayLiteral("<html><body>Fatal error: gateway.php line 12</body></html>");
        return a;
    }
    static ScriptedAnswer redirectTo(const QString &address)
    {
        ScriptedAnswer a;
        a.kind = Kind::Redirect;
        a.httpStatus = 307;
        a.location = address.toUtf8();
        return a;
    }
    ScriptedAnswer after(int ms) const
    {
        ScriptedAnswer a = *this;
        a.delayMs = ms;
        return a;
    }
};

} // namespace testgateway
