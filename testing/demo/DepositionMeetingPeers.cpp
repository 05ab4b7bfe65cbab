/*
 * Brings up the servers for one deposition and scripts them to agree on the same meeting. The
 * constructor fixes the meeting's identity; start() first gets the servers listening, then stores
 * the exhibit, scripts both gateways and the login, and finally attaches the scripted meeting to
 * the media server. hostMap() and mediaAddress() read the servers' addresses and ports, so they
 * are for use after a successful start(). The first failing step ends start() with its message,
 * and servers already listening stay up until the object goes.
 */
#include "DepositionMeetingPeers.h"

#include "DemoExhibit.h"
#include "PeerStart.h"
#include "ServerApplication.h"

namespace demopeers {

DepositionMeetingPeers::DepositionMeetingPeers()
{
    meeting.key = QStringLiteral("demo-key-4711");
    meeting.meetingId = 101;
    meeting.meetingName = QStringLiteral("Deposition of Walt Witness");
    meeting.inviteName = QStringLiteral("Dana Defense"); // the scripted deposition's host
    // Her group, named as the scripted deposition's chat groups name it.
    meeting.chatGroup = 1;
    meeting.chatGroupName = QStringLiteral("Defense");
}

DepositionMeetingPeers::~DepositionMeetingPeers() = default;

base::Status DepositionMeetingPeers::start(const testcert::TestCertificate &certificate, const amf::Value &fixture,
                                           const QString &fixtureDir)
{
    // Comes first because the media port and the server addresses used below exist only once the
    // servers listen.
    if (const base::Status s = startPeers(gateway, dashboard, QStringLiteral("dashboard"), certificate, web, media,
                                          QStringLiteral("/skins/acme/"));
        !s)
        return s;
    if (const base::Status s = files.listen(certificate); !s)
        return base::fail(QStringLiteral("file storage: ") + s.error());
    // Fails when the fixture names another file hash than the stored one, so a mismatch stops the
    // start instead of surfacing later as a missing exhibit.
    const auto exhibit = DemoExhibit::add(files, fixture);
    if (!exhibit)
        return base::fail(exhibit.error());
    // The port has to be in the meeting before the meeting is handed to the gateway scripts below.
    meeting.msPort = media.rtmpPort();
    testgateway::DepositionFixtures::scriptGateway(gateway, {meeting});
    testgateway::DepositionFixtures::scriptDashboard(dashboard, {meeting}, QStringLiteral("acme.example"));
    credentials = std::make_unique<testgateway::CredentialFixture>(dashboard);
    // The two invitations differ only in name, time and key; the account and case details are
    // shared.
    auto invitation = [](const QString &name, const QString &when, const QString &key) {
        return amf::Value::record({{"Meet_Name", name}, {"Meet_ScheduledDateTime", when}, {"Invite_ClientKey", key},
                                   {"shared", true}, {"submitted", false}, {"DCG_ID", 0.0},
                                   {"Acc_AccountName", "Acme Reporting"}, {"Acc_Domain", "acme.example"},
                                   {"Case_Name", "Smith v. Jones"}, {"Meet_DepoWitness", "Walt Witness"}});
    };
    // Only the first invitation carries this meeting's key; "old-key" belongs to no meeting
    // scripted here.
    credentials->addAccount(QStringLiteral("dana@example.com"),
                            {QStringLiteral("demo"), false,
                             {invitation(meeting.meetingName, QStringLiteral("2026-12-28 14:00:00"), meeting.key),
                              invitation(QStringLiteral("Earlier deposition"), QStringLiteral("2026-11-02 09:30:00"), QStringLiteral("old-key"))},
                             {}});

    // Must match the path in mediaAddress(): with meeting id 101 it is the application name
    // followed by "/101".
    const QString path = QStringLiteral("%1/%2").arg(meeting.msApplication).arg(meeting.meetingId);
    scripted = std::make_unique<mediaserver::ScriptedMeeting>(media.addApplication(path), fixture, fixtureDir);
    // The exhibit steps' page pictures are the account's file storage's,
    // which the host map points at the file peer.
    scripted->setExhibitImageHost(QStringLiteral("https://acme.example"));
    return {};
}

QString DepositionMeetingPeers::hostMap() const
{
    return QStringLiteral("acme.example=%1,https://acme.example=%2,dashboard.tellarion.com=%3")
        .arg(web.baseUrl().authority(), files.domain(), dashboard.domain());
}

QString DepositionMeetingPeers::link() const
{
    // With the constructor's key this gives "tellarion:acme.example/depo/key=demo-key-4711".
    return QStringLiteral("tellarion:acme.example/depo/key=%1").arg(meeting.key);
}

QString DepositionMeetingPeers::mediaAddress() const
{
    // Application and meeting id form the same path under which start() added the scripted
    // meeting.
    return QStringLiteral("rtmp://127.0.0.1:%1/%2/%3").arg(media.rtmpPort()).arg(meeting.msApplication).arg(meeting.meetingId);
}

} // namespace demopeers
