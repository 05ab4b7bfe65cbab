#include "StandardMeetingPeers.h"

#include "ServerApplication.h"
#include "SkinFolder.h"

namespace demopeers {

StandardMeetingPeers::StandardMeetingPeers()
{
    meeting.name = QStringLiteral("Quarterly review");
    // As the scripted meeting's information says: guests hidden, the microphone for hosts.
    meeting.filterGuestList = true;
    meeting.restrictAudioToHost = true;
}

StandardMeetingPeers::~StandardMeetingPeers() = default;

base::Status StandardMeetingPeers::start(const testcert::TestCertificate &certificate, const amf::Value &fixture,
                                         const QString &fixtureDir)
{
    if (const base::Status s = gateway.listenLoopback(); !s)
        return base::fail(QStringLiteral("gateway: ") + s.error());
    if (const base::Status s = dataServer.listenTls(certificate); !s)
        return base::fail(QStringLiteral("data server: ") + s.error());
    if (!web.listen())
        return base::fail(QStringLiteral("web server: cannot listen"));
    if (!media.listen(0))
        return base::fail(QStringLiteral("media server: ") + media.errorString());

    meeting.accountDomain = account.domain;
    meeting.msPort = media.rtmpPort();
    testgateway::StandardFixtures::scriptSearch(dataServer, {meeting});
    testgateway::StandardFixtures::scriptGateway(gateway, account, {meeting}, [this](const QString &session) {
        if (scripted)
            scripted->trustHostSession(session);
    });
    if (meeting.security == u"reg") {
        testgateway::RegistrationMeeting r;
        r.meetingId = meeting.meetingId;
        r.accountDomain = meeting.accountDomain;
        r.name = meeting.name;
        r.scheduled = meeting.scheduled;
        r.logo.clear();
        r.checkPassword = meeting.requireRegPass;
        // The meeting's registrants are the service's own from the start.
        for (const testgateway::Registrant &g : meeting.registrants)
            r.registered.append({g.email, registrations->nextId++, g.answer.startsWith(u"Success"), g.password});
        registrations->meetings = {r};
        testgateway::RegistrationFixtures::scriptGateway(gateway, registrations);
    }
    testpeer::SkinFolder::add(web, QStringLiteral("/") + account.skinRelativeUrl);
    const QByteArray gatewayAddress = gateway.address().toUtf8();
    web.addHandler(QStringLiteral("/getamf.php"),
                   [gatewayAddress](const QHttpServerRequest &) { return QHttpServerResponse("text/plain", gatewayAddress); });

    const QString path = QStringLiteral("%1/%2").arg(meeting.msApplication).arg(meeting.meetingId);
    scripted = std::make_unique<mediaserver::ScriptedMeeting>(media.addApplication(path), fixture, fixtureDir);
    return {};
}

QString StandardMeetingPeers::hostMap() const
{
    return QStringLiteral("%1=%2,data.tellarion.com=%3").arg(account.domain, web.baseUrl().authority(), dataServer.domain());
}

QString StandardMeetingPeers::link() const
{
    return QStringLiteral("tellarion:%1/Join/id=%2").arg(account.domain).arg(meeting.meetingId);
}

QString StandardMeetingPeers::mediaAddress() const
{
    return QStringLiteral("rtmp://127.0.0.1:%1/%2/%3").arg(media.rtmpPort()).arg(meeting.msApplication).arg(meeting.meetingId);
}

} // namespace demopeers
