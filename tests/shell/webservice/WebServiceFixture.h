#pragma once
// What the web-service tests share: a loopback gateway, a remoting client of
// the test's own (fresh cookies), a recording application host and a virtual
// clock, all installed for one test function and removed after it.
#include "TestGateway.h"
#include "clock/Clock.h"
#include "remoting/RemotingClient.h"
#include "shell/webservice/AMFRemote.h"
#include "shell/webservice/WebServiceHost.h"

#include <QStringList>
#include <QTcpServer>
#include <memory>

// Resource texts name their key, so a test sees which text was chosen.
class RecordingHost : public WebServiceHost {
public:
    QString resourceText(const QString &bundle, const QString &key) const override
    {
        asked << bundle + u':' + key;
        return u'<' + key + u'>';
    }
    amf::Value &searchCache() override { return cache; }

    mutable QStringList asked;
    amf::Value cache = amf::Value::list();
};

struct WebServiceFixture {
    clk::VirtualClock clock;
    RecordingHost host;
    testgateway::TestGateway gateway;
    std::unique_ptr<remoting::RemotingClient> client = std::make_unique<remoting::RemotingClient>();
    QList<AMFErrorEvent> notices;
    QObject listener;

    WebServiceFixture()
    {
        clk::Clock::install(&clock);
        AMFRemote::setHost(&host);
        AMFRemote::setClient(client.get());
        AMFRemote::setAMFEndpoint({});
        AMFRemote::addEventListener(QString::fromLatin1(AMFErrorEvent::AMF_ERROR), &listener,
                                    [this](const AMFErrorEvent &e) { notices << e; });
    }
    ~WebServiceFixture()
    {
        AMFRemote::removeEventListeners(&listener);
        AMFRemote::setAMFEndpoint({});
        client.reset();
        AMFRemote::setClient(nullptr);
        AMFRemote::setHost(nullptr);
        clk::Clock::install(nullptr);
    }
    bool listen() { return gateway.listenLoopback().ok(); }

    // A gateway address on loopback where nothing listens.
    static QString deadAddress()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1/amfphp/gateway.php").arg(port);
    }
};
