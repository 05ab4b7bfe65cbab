/*
 * Drives a meeting endpoint against a media server held by the rig and reads the outcome back from
 * captured log lines, server callbacks and a journal. The constructor installs the virtual clock,
 * opens the listeners and fills the address remap; make() then builds the endpoint, and
 * runAttempt() moves the clock on and waits for the answer. Attempts and status codes are parsed
 * out of the trace, so the wording of those trace lines matters here. The clock and the connection
 * settings belong to the whole process, so only one rig can be in use at a time, and the
 * destructor undoes both.
 */
#include "EndpointRig.h"

#include "MeetingProperties.h"
#include "ServerApplication.h"
#include "ServerClient.h"
#include "TestCertificate.h"
#include "device/KeepAwake.h"
#include "rtmp/ConnectionSettings.h"
#include "session/DepoEvent.h"
#include "session/MeetingEvent.h"

#include <QRegularExpression>
#include <QtTest>

using namespace session;

namespace {

struct Position {
    const char *protocol;
    quint16 port;
};
// Port 80 occurs under both rtmp and rtmpt, so neither protocol nor port identifies a row alone;
// accept() matches on the two joined by a space.
constexpr Position kPositions[] = {{"rtmp", 1935}, {"rtmp", 80}, {"rtmpt", 80}, {"rtmpe", 1935}, {"rtmps", 443}};

} // namespace

void RecordingHost::announceApplicationEvent(const QString &type)
{
    // Recorded before onLeave runs, so a callback that tears the endpoint down or checks the lists
    // already finds this notice.
    heard << type;
    if (journal)
        *journal << QStringLiteral("host:") + type;
    if (type == QLatin1String("ExitApp") && onLeave)
        onLeave();
}

void RecordingHost::connectionFailed()
{
    heard << QStringLiteral("connectionFailed");
    if (journal)
        *journal << QStringLiteral("host:connectionFailed");
    // Unlike an application event, where only "ExitApp" leaves the meeting, a failed connection
    // does so without a condition.
    if (onLeave)
        onLeave();
}

EndpointRig::EndpointRig()
{
    clk::Clock::install(&clock);
    host.journal = &journal;

    // Listening on port 0 lets the system pick a free port. Closing the probe at once leaves a
    // number with no listener behind it, which is what makes a connection there be refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    m_closedPort = probe.serverPort();
    probe.close();
    m_silent.listen(QHostAddress::LocalHost, 0); // connections wait there unanswered

    // A failure here only warns, so the tests still run and fail at their connects. The authority
    // is registered only once all three listeners are up.
    const auto cert = testcert::TestCertificate::make();
    if (!cert)
        qWarning("test media server: %s", qPrintable(cert.error()));
    else if (!server.listen() || !server.listenTunnel() || !server.listenTls(cert->server, cert->serverKey))
        qWarning("test media server: %s", qPrintable(server.errorString()));
    else
        rtmp::ConnectionSettings::defaults().extraCaCertificates = {cert->authority};
    app = &server.addApplication(QStringLiteral("meet/42"));
    edgeApp = &server.addApplication(QStringLiteral("?rtmp://ms.example.net/meet/42"));
    // Both applications feed the same counter and call list, so these do not tell which of the two
    // was reached.
    for (auto *a : {app, edgeApp}) {
        QObject::connect(a, &mediaserver::ServerApplication::clientConnected, a, [this] { ++connects; });
        QObject::connect(a, &mediaserver::ServerApplication::callReceived, a,
                         [this](mediaserver::ServerClient *, const QString &name, const QList<amf::Value> &args) {
                             calls.append({name, args});
                         });
    }
    accept({QStringLiteral("rtmp 1935")});
}

EndpointRig::~EndpointRig()
{
    // The endpoint has to go while the virtual clock is still installed; left to member
    // destruction it would go after the clock was taken out.
    endpoint.reset();
    rtmp::ConnectionSettings::defaults().remap.clear();
    rtmp::ConnectionSettings::defaults().extraCaCertificates.clear();
    clk::Clock::install(nullptr);
}

// Rebuilds the remap from nothing, so each call replaces the previous set. With {"rtmpt 80"},
// rtmpt on 80 goes to the tunnel port while rtmp on 80 and the other three rows are refused. A
// string that matches no row has no effect.
void EndpointRig::accept(const QSet<QString> &positions, bool silentOthers)
{
    rtmp::AddressRemap &remap = rtmp::ConnectionSettings::defaults().remap;
    remap.clear();
    for (const Position &p : kPositions) {
        const QString protocol = QString::fromLatin1(p.protocol);
        quint16 target = silentOthers ? m_silent.serverPort() : m_closedPort;
        if (positions.contains(protocol + u' ' + QString::number(p.port))) {
            // Only rtmpt and rtmps have listeners of their own; rtmpe shares the plain rtmp port.
            if (protocol == QLatin1String("rtmpt"))
                target = server.tunnelPort();
            else if (protocol == QLatin1String("rtmps"))
                target = server.tlsPort();
            else
                target = server.rtmpPort();
        }
        // TLS is checked against the name the remap gives: the test
        // certificate is made out to "localhost".
        remap.add(protocol, p.port, QStringLiteral("localhost"), target);
    }
}

amf::Value EndpointRig::properties(const QString &protocol, const QString &port, bool edge)
{
    return meetingProperties(protocol, port, edge);
}

FMSEndpoint &EndpointRig::make(const amf::Value &props, const QString &meetingType)
{
    // The new endpoint is complete before the assignment destroys the earlier one, so references
    // returned by a former make() dangle from here on.
    endpoint = factory ? factory(&host, props) : std::make_unique<FMSEndpoint>(&host, props);
    endpoint->setRuntimeFacts({"Tellarion", "4.1", "Debian GNU/Linux 12", "Qt", "6.4.2", false});
    endpoint->meetingType = meetingType;
    endpoint->meetingID = 42;
    // Static, so the context does not end a listener while the endpoint lives.
    static QObject journalContext;
    QStringList types = MeetingEvent::allTypes();
    for (const QString &type : types)
        endpoint->listen<MeetingEvent>(type, &journalContext, [this](const MeetingEvent &e) {
            journal << QStringLiteral("event:") + e.type() + u':' + e.data;
        });
    return *endpoint;
}

// Needs a connect or retry already pending. Exactly one new attempt must appear: with one earlier
// attempt, the count must go from 1 to 2, and the wait then lasts until two status codes are
// logged.
bool EndpointRig::runAttempt()
{
    const int before = attempts().size();
    clock.advance(FMSEndpoint::kFirstRetryWaitMs);
    const int now = attempts().size();
    if (now != before + 1)
        return false;
    return QTest::qWaitFor([&] { return statusCodes().size() >= now; }, 10000);
}

bool EndpointRig::connectFirst(const QString &meetingType)
{
    FMSEndpoint &e = make(properties(QStringLiteral("rtmp"), QStringLiteral("1935")), meetingType);
    e.userName = QStringLiteral("Ann");
    e.connect();
    if (!runAttempt() || !e.connected())
        return false;
    // The endpoint can count itself connected before the server's client list shows it, hence the
    // second wait.
    return QTest::qWaitFor([&] { return serverClient() != nullptr; }, 5000);
}

bool EndpointRig::deliverInitialData(const amf::Value &userList)
{
    mediaserver::ServerClient *client = serverClient();
    if (!client)
        return false;
    bool delivered = false;
    // The arguments are positional: the user list comes first, the user id fifth. The reply
    // callback is what shows that the endpoint has handled the call.
    client->call("receiveInitMeetVars",
                 {userList, amf::Value::record(), amf::Value::record(), amf::Value::record(), "u-1", amf::Value::list(),
                  true, true, false, ""},
                 [&](const rtmp::Command &) { delivered = true; });
    return QTest::qWaitFor([&] { return delivered; }, 10000);
}

QStringList EndpointRig::attempts() const
{
    static const QRegularExpression re(QStringLiteral("^FMSEndpoint initiating outbound connection to: (\\w*)://[^:/]+:(\\d+)/"));
    QStringList out;
    for (const QString &line : TraceCapture::lines())
        if (const auto m = re.match(line); m.hasMatch())
            out << m.captured(1) + u' ' + m.captured(2);
    return out;
}

QStringList EndpointRig::statusCodes() const
{
    const QString prefix = QStringLiteral("FMSEndpoint public connectHandler event.info.code: ");
    QStringList out;
    for (const QString &line : TraceCapture::lines())
        if (line.startsWith(prefix))
            out << line.mid(prefix.size());
    return out;
}

bool EndpointRig::logged(const QString &text) const
{
    return TraceCapture::contains(text);
}

// Takes the newest client, looking in the plain application before the edge one; null until a
// client has connected.
mediaserver::ServerClient *EndpointRig::serverClient() const
{
    for (auto *a : {app, edgeApp})
        if (!a->clients().isEmpty())
            return a->clients().constLast();
    return nullptr;
}

QStringList EndpointRig::callNames() const
{
    QStringList names;
    for (const auto &c : calls)
        names << c.first;
    return names;
}
