/*
 * Sends web-service calls through a remoting client and sorts the replies: a good reply goes to
 * the caller's handler, a fault goes to the shared broadcaster. The endpoint, broadcaster, host
 * and client sit in one process-wide state that every static method reaches through state(). A
 * fault may also start a second call that reports it, and faults of such reports are handled apart
 * so that reporting cannot loop.
 */
#include "AMFRemote.h"

#include "HostMap.h"

#include "FaultMessage.h"
#include "WebServiceHost.h"
#include "remoting/RemotingClient.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcWebService, "tell.webservice")

namespace {

struct State {
    QString endpoint;
    ui::EventTarget<AMFErrorEvent> broadcaster;
    BuiltInWebServiceHost builtInHost;
    WebServiceHost *host = nullptr;
    // The guarded pointer turns null when the client is destroyed, and client() then falls back to
    // the shared one.
    QPointer<remoting::RemotingClient> client;
    bool clientSet = false;
};

State &state()
{
    // Created on first use and never deleted, so no destructor runs on it at exit while other
    // objects may still use it.
    static State *s = new State; // lives for the whole run
    return *s;
}

void onFault(const QString &method, const remoting::RemotingFault &fault)
{
    // This branch returns before any report is made; otherwise a failing gateway would make each
    // failed report send another.
    if (method == u"logError") {
        qCWarning(lcWebService, "error report failed: %s", qPrintable(fault.toString()));
        AMFErrorEvent critical;
        critical.criticalError = true;
        AMFRemote::dispatchEvent(critical);
        return;
    }
    const FaultMessage message = FaultMessage::translate(fault, AMFRemote::host());
    // The empty endpoint sends the report to the global address, even when the faulted call went
    // elsewhere. With no global address the report is dropped, and the notice below is still
    // announced.
    if (message.report)
        AMFRemote::call({}, QStringLiteral("meeting.Main"), QStringLiteral("logError"), [](const AMFResultEvent &) {},
                        {QStringLiteral("meeting"), fault.faultString, QStringLiteral("fault")});
    AMFRemote::dispatchEvent(message.event);
}

} // namespace

QString AMFRemote::AMFEndpoint()
{
    return state().endpoint;
}

void AMFRemote::setAMFEndpoint(const QString &address)
{
    state().endpoint = address;
}

bool AMFRemote::isSecure(const QString &address)
{
    return QUrl(address.trimmed()).scheme().compare(u"https", Qt::CaseInsensitive) == 0;
}

AMFCallTokenPtr AMFRemote::call(const QString &endpoint, const QString &service, const QString &method,
                                ResultHandler handler, const QList<amf::Value> &arguments)
{
    const QString address = endpoint.isEmpty() ? state().endpoint : endpoint;
    if (address.isEmpty())
        return nullptr;

    remoting::RemotingCall c;
    // The gateway is the mapped address, but the secure flag on the next line comes from the
    // address before mapping.
    c.gateway = HostMap::shared().mapAddress(address);
    c.secure = isSecure(address);
    c.destination = QString::fromLatin1(kDestination);
    c.channelId = QString::fromLatin1(kChannelId);
    c.service = service;
    c.method = method;
    c.arguments = arguments;

    // The reply callback and the caller share this token, so it lives until the callback is gone,
    // and fields the caller sets after call() returns are seen by a handler that runs later.
    auto token = std::make_shared<AMFCallToken>();
    client().call(c, [token, method, handler = std::move(handler)](const remoting::RemotingReply &reply) {
        if (!reply.ok) {
            onFault(method, reply.fault);
            return;
        }
        // An empty handler is allowed; the result is then dropped.
        if (handler)
            handler(AMFResultEvent(reply.result, token, reply.messageId));
    });
    return token;
}

AMFRemote::ListenerId AMFRemote::addEventListener(const QString &type, const QObject *context,
                                                  ui::EventTarget<AMFErrorEvent>::Handler listener)
{
    return state().broadcaster.addEventListener(type, context, std::move(listener));
}

void AMFRemote::removeEventListener(ListenerId id)
{
    state().broadcaster.removeEventListener(id);
}

void AMFRemote::removeEventListeners(const QObject *context, const QString &type)
{
    state().broadcaster.removeEventListeners(context, type);
}

bool AMFRemote::dispatchEvent(const AMFErrorEvent &event)
{
    // The result is true whether or not anyone listens.
    state().broadcaster.dispatchEvent(event);
    return true;
}

bool AMFRemote::hasEventListener(const QString &type)
{
    return state().broadcaster.hasEventListener(type);
}

void AMFRemote::setHost(WebServiceHost *host)
{
    state().host = host;
}

WebServiceHost &AMFRemote::host()
{
    State &s = state();
    return s.host ? *s.host : s.builtInHost;
}

void AMFRemote::setClient(remoting::RemotingClient *client)
{
    state().client = client;
    state().clientSet = client != nullptr;
}

remoting::RemotingClient &AMFRemote::client()
{
    State &s = state();
    if (s.clientSet && s.client)
        return *s.client;
    return remoting::RemotingClient::shared();
}
