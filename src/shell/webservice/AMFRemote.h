#pragma once
// The one client through which the app calls the web service: remote method
// calls over HTTP(S) to a gateway address, each on a fresh channel of the
// shared remoting client (so the gateway hosts' session cookies carry over).
//
// call() goes to the given endpoint, or to the global address AMFEndpoint()
// when the endpoint is ""; with neither it sends nothing and nothing follows.
// A result reaches the call's handler; a fault never does. Every fault of a
// call whose method is not "logError" becomes one AMFErrorEvent ("amf_error")
// on the shared broadcaster (FaultMessage), and, unless it is "Send failed" or
// a refused method, is reported with meeting.Main.logError("meeting", the
// fault string, "fault") to the global address. A fault of any "logError"
// call is announced with an empty message and criticalError set, and nothing
// more.
//
// Everything is static: an AMFRemote object holds nothing of its own, so the
// listener operations can be called on the class or on any instance.
#include "AMFCallToken.h"
#include "AMFErrorEvent.h"
#include "AMFResultEvent.h"
#include "amf/AmfValue.h"
#include "ui/EventTarget.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class WebServiceHost;

namespace remoting {
class RemotingClient;
}

class AMFRemote {
public:
    using ResultHandler = std::function<void(const AMFResultEvent &)>;
    using ListenerId = ui::EventTarget<AMFErrorEvent>::ListenerId;

    static constexpr const char *kDestination = "amfphp";
    static constexpr const char *kChannelId = "ctamf";

    // The global gateway address; unset ("") at start.
    // Whether calls to `address` go over TLS: its scheme is https (letter
    // case aside); an "https" elsewhere in the address does not count.
    static bool isSecure(const QString &address);
    static QString AMFEndpoint();
    static void setAMFEndpoint(const QString &address);

    // Sends `method` of `service` with `arguments` in order; returns the call
    // token, or null when nothing was sent (no endpoint, no global address).
    static AMFCallTokenPtr call(const QString &endpoint, const QString &service, const QString &method,
                                ResultHandler handler, const QList<amf::Value> &arguments = {});

    // The shared broadcaster of "amf_error" notices.
    static ListenerId addEventListener(const QString &type, const QObject *context,
                                       ui::EventTarget<AMFErrorEvent>::Handler listener);
    static void removeEventListener(ListenerId id);
    static void removeEventListeners(const QObject *context, const QString &type = {});
    static bool dispatchEvent(const AMFErrorEvent &event);
    static bool hasEventListener(const QString &type);
    static bool willTrigger(const QString &type) { return hasEventListener(type); }

    // The application's resource texts and search cache; null restores the built-in host.
    static void setHost(WebServiceHost *host);
    static WebServiceHost &host();
    // The remoting client the calls go through; null restores the shared one.
    static void setClient(remoting::RemotingClient *client);
    static remoting::RemotingClient &client();
};
