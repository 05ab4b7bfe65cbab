// The unmodified app, started offscreen with a launch link that carries a
// meeting id, against the peers of a standard meeting on loopback (the data
// server's search, the account's gateway and web server, the scripted
// meeting on the media server). The test drives the app through its test
// driver as a person would and reads back what it shows, and what the peers
// saw.
#include "AppProcess.h"
#include "StandardMeetingPeers.h"

#include <QImage>
#include <QtTest>

namespace {
using apptest::AppRun;
using apptest::Home;

const QString kFixtures = QStringLiteral(TELL_SOURCE_DIR "/testing/mediaserver/fixtures");

// The demo meeting without its timed events: the test itself decides when
// the server acts.
amf::Value meetingFixture()
{
    auto fixture = mediaserver::ScriptedMeeting::loadFixture(kFixtures + QStringLiteral("/standard-demo.json"));
    if (!fixture)
        return {};
    fixture->remove(QStringLiteral("events"));
    return *fixture;
}

struct Run {
    std::optional<testcert::TestCertificate> certificate;
    demopeers::StandardMeetingPeers peers;
    Home home;
    AppRun app;

    bool start()
    {
        auto made = testcert::TestCertificate::make();
        if (!made)
            return false;
        certificate = *made;
        const amf::Value fixture = meetingFixture();
        return fixture.isRecord() && peers.start(*certificate, fixture, kFixtures).ok()
               && home.prepare(peers.hostMap(), certificate->authority.toPem());
    }
    QStringList callNames(const testgateway::TestGateway &gateway) const
    {
        QStringList names;
        for (const testgateway::RecordedCall &c : gateway.calls())
            names << c.request.method;
        return names;
    }
};

#define DRIVE(run, command, expected)                                                                                          \
    do {                                                                                                                       \
        const QString answer_ = (run).app.drive(command);                                                                       \
        QVERIFY2(answer_ == (expected), qPrintable(QStringLiteral("%1 -> \"%2\"\n").arg(command, answer_)                     \
                                                  + QString::fromUtf8((run).app.tail())));                                      \
    } while (false)

} // namespace

class TestStandardEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void linkWithAMeetingIdFindsTheMeeting()
    {
        Run run;
        QVERIFY(run.start());
        run.app.start(run.home, {run.peers.link()}, true);
        DRIVE(run, "wait MeetingLoading 40000", "shown MeetingLoading");
        // The search ran on the data server, over TLS, with the link's domain and id.
        QTRY_VERIFY_WITH_TIMEOUT(!run.peers.dataServer.callsOf("appFindMeetingsByDomain").isEmpty(), 20000);
        const testgateway::RecordedCall search = run.peers.dataServer.callsOf("appFindMeetingsByDomain").first();
        QVERIFY(search.secure);
        QCOMPARE(search.request.arguments.value(0).toString(), QStringLiteral("acme.example"));
        QCOMPARE(search.request.arguments.value(1).toString(), QStringLiteral("4242"));
        run.app.stop();
    }
};

QTEST_MAIN(TestStandardEndToEnd)
#include "tst_StandardEndToEnd.moc"
