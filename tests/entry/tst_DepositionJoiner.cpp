// The deposition joiner's reading of the validation and the properties: the
// recording right, the chat group's rights (group 0, another group, none
// named), the trimmed default rights, the standard-meeting road, and the
// request record; the camera (by position) and microphone handed to the
// endpoint, with the microphone's gain.
#include "DepositionFixtures.h"
#include "TestGateway.h"
#include "entry/DepositionJoiner.h"
#include "entry/MeetingProperties.h"
#include "media/AudioInput.h"
#include "media/CameraDevices.h"
#include "media/VideoInput.h"
#include "media/MicrophoneDevices.h"
#include "session/FMSEndpoint.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/webservice/AMFRemote.h"
#include "ui/MainWindow.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

using testgateway::DepositionMeeting;
using testgateway::ScriptedAnswer;
using App = meetingApp_Tellarion_Android;
// Lets amf::Value serve as a column type in the data tables below.
Q_DECLARE_METATYPE(amf::Value)

class TestDepositionJoiner : public QObject {
    Q_OBJECT
private slots:
    void readingRules_data()
    {
        // The two flags are not opposites: a missing value and the text "2" are neither zero nor
        // one, so callers cannot derive one reading from the other.
        QTest::addColumn<amf::Value>("value");
        QTest::addColumn<bool>("zero");
        QTest::addColumn<bool>("one");
        QTest::addRow("number 0") << amf::Value(0) << true << false;
        QTest::addRow("text 0") << amf::Value("0") << true << false;
        // Empty text reads as zero just like "0", while the missing value two rows down does not.
        QTest::addRow("empty text") << amf::Value("") << true << false;
        QTest::addRow("false") << amf::Value(false) << true << false;
        QTest::addRow("missing") << amf::Value() << false << false;
        QTest::addRow("number 1") << amf::Value(1) << false << true;
        QTest::addRow("text 1") << amf::Value("1") << false << true;
        QTest::addRow("true") << amf::Value(true) << false << true;
        QTest::addRow("text 2") << amf::Value("2") << false << false;
    }
    void readingRules()
    {
        QFETCH(amf::Value, value);
        QFETCH(bool, zero);
        QFETCH(bool, one);
        QCOMPARE(entry::MeetingProperties::readsAsZero(value), zero);
        QCOMPARE(entry::MeetingProperties::equalsOne(value), one);
    }

    void rightsAreTrimmed()
    {
        // The blanks stand on both sides of commas: "ReceiveVideo " and " ReceiveVideo" must both
        // match after trimming.
        const amf::Value rights("ReceiveAudio, ReceiveVideo ,VidLayout");
        QVERIFY(entry::MeetingProperties::grants(rights, "ReceiveVideo"));
        QVERIFY(entry::MeetingProperties::grants(rights, "VidLayout"));
        // Whole names are compared: "Receive" begins two of the listed rights but is none of them.
        QVERIFY(!entry::MeetingProperties::grants(rights, "Receive"));
        // A missing list grants nothing.
        QVERIFY(!entry::MeetingProperties::grants(amf::Value(), "ReceiveAudio"));
    }

    void endpointFields_data()
    {
        // Minus one is a marker for the test only; it becomes withChatId = false further down and
        // never reaches the gateway as a group number.
        QTest::addColumn<int>("chatGroup"); // -1: the validation names none
        QTest::addColumn<int>("enableDepo");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("record");
        QTest::addColumn<bool>("exhibit");
        QTest::addColumn<bool>("groupChat");
        QTest::addColumn<bool>("steno");
        QTest::addColumn<QString>("groupName");
        // Group 0 is the one row with recording and exhibits, and the one deposition row without
        // the stenographer's text.
        QTest::addRow("stream managers") << 0 << 1 << "Deposition" << true << true << false << false << "Stream Managers";
        QTest::addRow("a chat group") << 3 << 1 << "Deposition" << false << false << true << true << "Witnesses";
        QTest::addRow("no chat group named") << -1 << 1 << "Deposition" << false << false << false << true << "";
        // The chat group is named here too, yet with Meet_EnableDepo at 0 no group right and no
        // group name may reach the endpoint.
        QTest::addRow("standard meeting") << 3 << 0 << "Standard" << false << false << false << false << "";
    }
    // Runs the joiner against a scripted gateway, without the first screen, and compares the
    // fields of the endpoint it creates with the row.
    void endpointFields()
    {
        QFETCH(int, chatGroup);
        QFETCH(int, enableDepo);
        QFETCH(QString, type);
        QFETCH(bool, record);
        QFETCH(bool, exhibit);
        QFETCH(bool, groupChat);
        QFETCH(bool, steno);
        QFETCH(QString, groupName);
        QTemporaryDir dir;
        testgateway::TestGateway gateway;
        QVERIFY(gateway.listenLoopback().ok());
        DepositionMeeting m;
        m.key = QStringLiteral("k-1");
        m.meetingId = 55;
        m.meetingName = QStringLiteral("Doe v. Roe");
        m.chatGroup = chatGroup < 0 ? 0 : chatGroup;
        m.withChatId = chatGroup >= 0;
        testgateway::DepositionFixtures::scriptGateway(gateway, {m});
        amf::Value props = testgateway::DepositionFixtures::properties(m);
        // Only this copy is changed, so the validation still describes the unchanged meeting while
        // the properties decide between deposition and standard meeting.
        props.set(QStringLiteral("Meet_EnableDepo"), enableDepo);
        // A request that differs from the expected one is answered with a fault, so no endpoint
        // appears and the wait below times out.
        gateway.handle("meeting.Guest", "getMeetingProperties", [props, m](const remoting::RemotingRequest &r) {
            const QString wrong = testgateway::DepositionFixtures::checkPropertiesRequest(r.arguments.value(0), m, false);
            return wrong.isEmpty() ? ScriptedAnswer::value(props) : ScriptedAnswer::faultOf("E", wrong, "#Request");
        });
        // A plain view stands in under the name, so that pushFirstView does not build the real
        // first screen.
        ui::ViewRegistry::instance().add(QStringLiteral("Welcome"), [] { return new ui::View(QStringLiteral("Welcome")); });
        App::Options o;
        o.dataRoot = dir.path();
        o.showWindow = false;
        App app(o);
        app.navigator()->pushFirstView();
        QStringList heard;
        QObject listener;
        // EXIT_APP is watched although it is not expected: a joiner that gave up would add it to
        // `heard` and break the exact comparison below.
        for (const char *type : {ApplicationEvent::AUTOJOIN_STARTED, ApplicationEvent::FMS_ENDPOINT_CREATED, ApplicationEvent::EXIT_APP})
            app.addEventListener(QString::fromLatin1(type), &listener, [&heard](const ApplicationEvent &e) { heard << e.type(); });
        // Set by hand, so this test needs no address lookup.
        AMFRemote::setAMFEndpoint(gateway.address());
        app.o_accountSettings = amf::Value::record({{"Acc_MSClientToServer", 400}});
        app.o_userSettings.set(QStringLiteral("domain"), QStringLiteral("acme.example"));
        auto *joiner = new entry::DepositionJoiner(app, QStringLiteral("Ann"), m.key);
        // The account's 400 set above gives a camera bandwidth of 300, known before join() is
        // called.
        QCOMPARE(joiner->cameraBandwidth(), 300.0);
        joiner->join();
        QTRY_VERIFY_WITH_TIMEOUT(app.o_MediaServer, 10000);
        // The order counts: the start is announced before the endpoint exists, and the endpoint's
        // event comes once it does.
        QCOMPARE(heard, (QStringList{"AutojoinStarted", "FMSEndpointCreated"}));
        const FMSEndpoint &ep = *app.o_MediaServer;
        QCOMPARE(ep.meetingType, type);
        QCOMPARE(ep.meetingName, QStringLiteral("Doe v. Roe"));
        QCOMPARE(ep.userName, QStringLiteral("Ann"));
        QCOMPARE(ep.userEmail, QStringLiteral("ann@witness.example"));
        QCOMPARE(ep.canRecord, record);
        QCOMPARE(ep.canExhibit, exhibit);
        QCOMPARE(ep.canGroupChat, groupChat);
        QCOMPARE(bool(ep.canReceiveSteno), steno);
        QCOMPARE(ep.chatGroupName, groupName);
        // Marks a deposition whose validation named no group. Group 0 is a named group and leaves
        // the flag off, and so does a standard meeting.
        QCOMPARE(ep.noChatGroup, type == u"Deposition" && chatGroup < 0);
        // The key is kept for depositions only; a standard meeting leaves it empty.
        QCOMPARE(ep.dsKey, type == u"Deposition" ? m.key : QString());
        // The exhibits' file storage is the account's.
        QCOMPARE(ep.domainName, QStringLiteral("acme.example"));
        // "ReceiveAudio, ReceiveVideo": the second right counts although a blank precedes it.
        QVERIFY(ep.canReceiveAudio);
        QVERIFY(ep.canReceiveVideo);
        // No media server belongs to this test, so the endpoint has begun to connect and is not
        // expected to get further here.
        QCOMPARE(ep.state(), FMSEndpoint::State::Trying);
        // The address is shared by the process and would otherwise carry over into the next row.
        AMFRemote::setAMFEndpoint({});
    }

    void devicesHandedOver_data()
    {
        // One camera is written as kind, name and position, with semicolons between cameras; the
        // empty text stands for no camera at all.
        QTest::addColumn<QString>("cameras");
        QTest::addColumn<amf::Value>("useFront");
        QTest::addColumn<QString>("microphone");
        QTest::addColumn<amf::Value>("storedGain");
        QTest::addColumn<QString>("camera"); // "" for none
        QTest::addColumn<int>("gain");       // -1 for no microphone
        const QString both = QStringLiteral("pattern:Rear:back;pattern:Face:front");
        // Nothing is stored for the gain here, so the default of 15 applies.
        QTest::addRow("front asked") << both << amf::Value(true) << "tone" << amf::Value() << "Face" << 15;
        QTest::addRow("back asked") << both << amf::Value(false) << "tone:1000" << amf::Value(70) << "Rear" << 70;
        // Only a real boolean true picks the front camera; the text "true" does not. A stored gain
        // of 0 is a valid choice and is not replaced by 15.
        QTest::addRow("not a flag: back") << both << amf::Value("true") << "tone" << amf::Value(0) << "Rear" << 0;
        // Asking for the back camera with only a front one present yields that one instead of
        // none, and the text "80" is read as the number 80.
        QTest::addRow("none at the position: default; a gain kept as text") << "pattern:Only:front" << amf::Value(false)
                                                                            << "tone" << amf::Value("80") << "Only" << 80;
        QTest::addRow("a gain text that is no number: the default") << both << amf::Value(true) << "tone"
                                                                    << amf::Value("loud") << "Face" << 15;
        // The stored gain of 40 has no effect without a microphone.
        QTest::addRow("no camera, no microphone") << "" << amf::Value(true) << "none" << amf::Value(40) << "" << -1;
    }
    // Calls setUpEndpoint directly on an endpoint made by hand, so the choice of devices is tested
    // without a gateway or a media server.
    void devicesHandedOver()
    {
        QFETCH(QString, cameras);
        QFETCH(amf::Value, useFront);
        QFETCH(QString, microphone);
        QFETCH(amf::Value, storedGain);
        QFETCH(QString, camera);
        QFETCH(int, gain);
        // The synthetic devices are set before the joiner looks for any, so the result does not
        // depend on the machine's own hardware.
        media::CameraDevices::setSynthetic(media::CameraDevices::parse(cameras));
        media::MicrophoneDevices::setSynthetic(microphone);
        QTemporaryDir dir;
        ui::ViewRegistry::instance().add(QStringLiteral("Welcome"), [] { return new ui::View(QStringLiteral("Welcome")); });
        App::Options o;
        o.dataRoot = dir.path();
        o.showWindow = false;
        App app(o);
        app.o_accountSettings = amf::Value::record({{"Acc_MSClientToServer", 400}});
        app.o_userSettings.set(QStringLiteral("usefrontcamera"), useFront);
        // An undefined column means the setting is left out altogether, which is the case that
        // must fall back to the default gain.
        if (!storedGain.isUndefined())
            app.o_userSettings.set(QStringLiteral("gain"), storedGain);
        DepositionMeeting m;
        m.meetingId = 55;
        const amf::Value props = testgateway::DepositionFixtures::properties(m);
        app.o_MediaServer = new FMSEndpoint(&app, props, &app);
        auto *joiner = new entry::DepositionJoiner(app, QStringLiteral("Ann"), m.key);
        joiner->setUpEndpoint(props);
        // Deleted before the checks on purpose: devices that belonged to the joiner would be gone
        // by now.
        delete joiner;
        FMSEndpoint &ep = *app.o_MediaServer;
        auto *cam = qobject_cast<media::VideoInput *>(ep.userCamera.data());
        QCOMPARE(bool(ep.hasVideo), !camera.isEmpty());
        QCOMPARE(cam ? cam->name() : QString(), camera);
        // Without a camera the bandwidth is 0; with one it is the 300 derived from the account's
        // 400.
        QCOMPARE(ep.camBandwidth, camera.isEmpty() ? 0.0 : 300.0);
        auto *mic = qobject_cast<media::AudioInput *>(ep.userMicrophone.data());
        QCOMPARE(bool(ep.hasMic), gain >= 0);
        QCOMPARE(mic ? mic->gain() : -1, gain);
        // Both belong to the endpoint and go with it.
        QCOMPARE(cam ? cam->parent() : &ep, &ep);
        // Where a device is absent the endpoint is compared with itself, so these two checks count
        // only for rows that have one.
        QCOMPARE(mic ? mic->parent() : &ep, &ep);
        // The synthetic lists outlive this test's objects and are removed so that later tests do
        // not inherit them.
        media::CameraDevices::setSynthetic(std::nullopt);
        media::MicrophoneDevices::setSynthetic(std::nullopt);
    }
};

QTEST_MAIN(TestDepositionJoiner)
#include "tst_DepositionJoiner.moc"
