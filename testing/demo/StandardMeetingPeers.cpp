#include "StandardMeetingPeers.h"

#include "PeerStart.h"
#include "ServerApplication.h"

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
    if (const base::Status s = startPeers(gateway, dataServer, QStringLiteral("data server"), certificate, web, media,
                                          QStringLiteral("/") + account.skinRelativeUrl);
        !s)
        return s;
    meeting.accountDomain = account.domain;
    meeting.msPort = media.rtmpPort();
    testgateway::StandardFixtures::scriptSearch(dataServer, {meeting});
    testgateway::StandardFixtures::scriptGateway(gateway, account, {meeting}, [this](const QString &session) {
        if (scripted)
            scripted->trustHostSession(session);
    });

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
