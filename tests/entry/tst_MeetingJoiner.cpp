// The standard-meeting joiner against the loopback gateway: the order of its
// calls with and without an e-mail or the host flag, the refusals, the
// attempts that go no further (an unknown registration answer, a fault), the
// request record, and the endpoint's standard-meeting fields and devices.
#include "DepositionFixtures.h"
#include "TestGateway.h"
#include "entry/MeetingJoiner.h"
#include "media/AudioInput.h"
#include "media/CameraDevices.h"
#include "media/MediaModule.h"
#include "media/MicrophoneDevices.h"
#include "media/VideoInput.h"
#include "session/FMSEndpoint.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "remoting/RemotingClient.h"
#include "shell/webservice/AMFRemote.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using testgateway::ScriptedAnswer;
using App = meetingApp_Tellarion_Android;
// Runs the joiner against a scripted gateway inside a real app object and compares what the
// gateway and the app recorded. A test builds a Rig, scripts the answers, starts join() and spins
// the event loop until the joiner has deleted itself, an endpoint exists or stopped has fired. The
// recorded calls, the app's events, the view stack and the endpoint's fields then tell how the
// join ended. The gateway address, the view registry and the device overrides are process-wide, so
// Rig and SyntheticDevices set them up per test. The metatype lets amf::Value travel through the
// data columns.
Q_DECLARE_METATYPE(amf::Value)

namespace {
// Gives the method names in the order the gateway recorded them, without service or arguments.
// Comparing the whole list catches a missing call, an extra one and a changed order alike.
QStringList methods(const testgateway::TestGateway &g)
{
    QStringList out;
    for (const auto &c : g.calls())
        out << c.request.method;
    return out;
}

// Turns the deposition fixture into a standard meeting, then lays the row's overrides on top. With
// {"Meet_EnableJoin": "0"} the result is the usual record except that joining is closed.
amf::Value standardProperties(const amf::Value &overrides)
{
    testgateway::DepositionMeeting m;
    m.meetingId = 42;
    m.meetingName = QStringLiteral("Weekly");
    amf::Value p = testgateway::DepositionFixtures::properties(m);
    // Set before the overrides are copied, so a row could still change this key as well.
    p.set(QStringLiteral("Meet_EnableDepo"), 0);
    for (const auto &[key, value] : overrides.members())
        p.set(key, value);
    return p;
}

// One app with a first screen and a loopback gateway, for one test function.
struct Rig {
    // Members are destroyed in reverse order: the listener and the app go first, while the gateway
    // and the data folder still exist.
    QTemporaryDir dir;
    testgateway::TestGateway gateway;
    std::unique_ptr<App> app;
    // Event types in the order they were dispatched, limited to the three that start() listens
    // for.
    QStringList heard;
    QObject listener;

    // Must succeed before anything else in the rig is used: when the gateway cannot listen, it
    // returns early and app stays null. That is why callers wrap it in QVERIFY.
    bool start()
    {
        if (!gateway.listenLoopback().ok())
            return false;
        // The first screen has to be known to the registry before pushFirstView() needs it.
        // Refused joins are expected to end on this view.
        ui::ViewRegistry::instance().add(QStringLiteral("Welcome"), [] { return new ui::View(QStringLiteral("Welcome")); });
        App::Options o;
        o.dataRoot = dir.path();
        o.showWindow = false;
        app = std::make_unique<App>(o);
        app->navigator()->pushFirstView();
        // The join form waits above the first screen while the joiner works.
        ui::ViewRegistry::instance().add(QStringLiteral("MeetingJoin"), [] { return new ui::View(QStringLiteral("MeetingJoin")); });
        // The stack now holds two views. A refusal must take it back to one, which road() checks
        // through length().
        app->navigator()->pushView(QStringLiteral("MeetingJoin"));
        // Listening starts after the views are pushed and before a test calls join(), so heard
        // holds what the join itself causes.
        for (const char *type : {ApplicationEvent::AUTOJOIN_STARTED, ApplicationEvent::FMS_ENDPOINT_CREATED, ApplicationEvent::EXIT_APP})
            app->addEventListener(QString::fromLatin1(type), &listener, [this](const ApplicationEvent &e) { heard << e.type(); });
        // The address can be taken only once the gateway listens. It is static state, so the
        // destructor clears it for the next rig.
        AMFRemote::setAMFEndpoint(gateway.address());
        app->o_accountSettings = amf::Value::record({{"Acc_MSClientToServer", 400}});
        // The exit address to fall back on: endpointFields() expects it to survive when the
        // meeting gives none or an empty one.
        app->s_ExitURL = QStringLiteral("https://acme.example/home");
        return true;
    }
    ~Rig()
    {
        // Let the calls of this rig (error reports among them) end before its
        // gateway goes, so their faults do not reach the next test.
        QDeadlineTimer deadline(5000);
        // qWait runs the event loop, which the pending replies need in order to arrive; a plain
        // sleep would just use up the five seconds. The deadline keeps a call that gets no reply
        // from hanging the program.
        while (AMFRemote::client().outstanding() > 0 && !deadline.hasExpired())
            QTest::qWait(10);
        AMFRemote::setAMFEndpoint({});
    }
};
// A pattern camera "Face" at the front and a tone microphone while it lives.
struct SyntheticDevices {
    // The overrides are static, so the object must outlive the app that uses them. Tests declare
    // it before the Rig, which makes it the last of the two to be destroyed.
    SyntheticDevices()
    {
        // The middle part of the text becomes the camera's name, which the tests look for as
        // "Face".
        media::CameraDevices::setSynthetic(media::CameraDevices::parse(QStringLiteral("pattern:Face:front")));
        media::MicrophoneDevices::setSynthetic(QStringLiteral("tone"));
    }
    ~SyntheticDevices()
    {
        // An empty optional ends the override, so a later test without this object does not
        // inherit the synthetic devices.
        media::CameraDevices::setSynthetic(std::nullopt);
        media::MicrophoneDevices::setSynthetic(std::nullopt);
    }
};

// The media libraries mapped into this program.
QStringList mediaLibrariesMapped()
{
    // The kernel's list of files mapped into this process, which exists on Linux and Android. If
    // it cannot be opened the result is an empty list, the same as when no library is loaded.
    QFile maps(QStringLiteral("/proc/self/maps"));
    const QByteArray text = maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
    QStringList out;
    // The loop fixes the order of the result, whatever the order of the mappings, so it can be
    // compared with a literal list. A match on part of the path also finds names with a version
    // after ".so".
    for (const char *lib : {"libtell_media_module.so", "libQt6Multimedia.so", "libavcodec.so"})
        if (text.contains(lib))
            out << QString::fromLatin1(lib);
    return out;
}
} // namespace

// Qt Test runs the slots in the order they are declared. Each test builds its own app and gateway,
// but a library loaded by one test can stay mapped for those after it, so a test that joins must
// not be moved above the first one.
class TestMeetingJoiner : public QObject {
    Q_OBJECT
private slots:
    // Runs first: nothing before the first join loads the media layer.
    void mediaModuleLoadsOnTheFirstJoin()
    {
        const QStringList all{"libtell_media_module.so", "libQt6Multimedia.so", "libavcodec.so"};
        const SyntheticDevices devices;
        Rig rig;
        QVERIFY(rig.start());
        // Checked after the synthetic devices are installed and the app has started, so it also
        // shows that neither of these steps loads the media layer.
        QCOMPARE(mediaLibrariesMapped(), QStringList());
        QVERIFY(!media::MediaModule::isLoaded());
        rig.gateway.script("meeting.Guest", "getMeetingProperties", ScriptedAnswer::value(standardProperties(amf::Value::record())));
        // Not deleted here: the joiner ends its own life, as road() shows by waiting for its
        // QPointer to become null.
        auto *joiner = new entry::MeetingJoiner(*rig.app, "acme", "Ann", 42);
        joiner->join();
        // The answers come over a socket, so the test has to run the event loop. The endpoint
        // being set is the sign that the join went through.
        QTRY_VERIFY_WITH_TIMEOUT(rig.app->o_MediaServer, 10000);
        QVERIFY2(media::MediaModule::isLoaded(), qPrintable(media::MediaModule::error()));
        QCOMPARE(mediaLibrariesMapped(), all);
        // The module's camera and microphone, behind the endpoint's interfaces.
        auto *camera = qobject_cast<media::VideoInput *>(rig.app->o_MediaServer->userCamera.data());
        QVERIFY(camera && camera->name() == u"Face" && camera->tagSource());
        auto *mic = qobject_cast<media::AudioInput *>(rig.app->o_MediaServer->userMicrophone.data());
        QVERIFY(mic && mic->tagSource());
        // Read as a Qt property by name, while endpointFields() reads the same gain through the
        // AudioInput interface.
        QCOMPARE(mic->property("gain").toInt(), 15);
    }

    // A row gives the input (e-mail, host flag, registration answer, property overrides) and then
    // the exact calls and the outcome expected from it. An e-mail puts registrantAttend first; a
    // successful registration or the host flag brings in getSessionID; the properties come last.
    void road_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("host");
        QTest::addColumn<QString>("registration");
        QTest::addColumn<amf::Value>("overrides");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("outcome"); // "joined", "refused: text", "stopped: text"
        const QStringList all{"registrantAttend", "getSessionID", "getMeetingProperties"};
        const amf::Value none = amf::Value::record();
        QTest::addRow("no e-mail: properties only") << "" << false << "" << none << QStringList{"getMeetingProperties"} << "joined";
        QTest::addRow("host: the session id too") << "" << true << "" << none
                                                  << QStringList{"getSessionID", "getMeetingProperties"} << "joined";
        QTest::addRow("registered") << "ann@example.com" << false << "Success. Record updated." << none << all << "joined";
        // A completed registration satisfies the meeting's requirement, so this row joins. The
        // flag is the number 1 here and the text "1" in the row without an e-mail; both forms
        // occur.
        QTest::addRow("registered, meeting also requires it")
            << "ann@example.com" << false << "Success. Record updated."
            << amf::Value::record({{"Meet_RequireRegistration", 1}}) << all << "joined";
        // Whether joining is open is known from the properties alone, so the refusal comes after
        // all three calls.
        QTest::addRow("registered, meeting closed") << "ann@example.com" << false << "Success. Record updated."
                                                    << amf::Value::record({{"Meet_EnableJoin", "0"}}) << all
                                                    << "refused: The meeting is no longer active. Can not join.";
        // The requirement also comes with the properties: the one call is made, and with no e-mail
        // to register the join ends there.
        QTest::addRow("registration required, no e-mail")
            << "" << false << "" << amf::Value::record({{"Meet_RequireRegistration", "1"}}) << QStringList{"getMeetingProperties"}
            << "refused: Missing email parameter in link (MeetingJoiner).";
        // A known refusal ends the join at the first call, so neither the session id nor the
        // properties are asked for.
        for (const char *refusal : {"Password is incorrect.", "User has not paid.", "User unconfirmed or has not paid.",
                                    "No registration record found."})
            QTest::addRow("refused: %s", refusal) << "ann@example.com" << false << refusal << none
                                                 << QStringList{"registrantAttend"} << QStringLiteral("refused: ") + refusal;
        // Text that is neither success nor a known refusal ends in the stopped signal, which
        // carries the answer as it came.
        QTest::addRow("unknown answer: the form is given back")
            << "ann@example.com" << false << "Registration closed." << none << QStringList{"registrantAttend"}
            << "stopped: Registration closed.";
    }
    void road()
    {
        QFETCH(QString, email);
        QFETCH(bool, host);
        QFETCH(QString, registration);
        QFETCH(amf::Value, overrides);
        QFETCH(QStringList, calls);
        QFETCH(QString, outcome);
        Rig rig;
        QVERIFY(rig.start());
        // Every answer is scripted, even for rows that expect fewer calls, so an unexpected call
        // shows up in the recorded list below.
        rig.gateway.script("meeting.Registration", "registrantAttend", ScriptedAnswer::value(registration));
        rig.gateway.script("meeting.Main", "getSessionID", ScriptedAnswer::value(QStringLiteral("sess-9")));
        rig.gateway.script("meeting.Guest", "getMeetingProperties", ScriptedAnswer::value(standardProperties(overrides)));
        // QPointer turns null when the joiner deletes itself, which makes the end of the join
        // visible without touching a dead object.
        QPointer<entry::MeetingJoiner> joiner = new entry::MeetingJoiner(*rig.app, "acme", "Ann", 42, "pw", email);
        // Readable before join(): with the rig's account setting of 400 the expected figure is
        // 300.
        QCOMPARE(joiner->cameraBandwidth(), 300.0);
        // Attached before join() so that no signal is missed. The spy keeps its own copies, so it
        // can still be read after the joiner is gone.
        QSignalSpy stopped(joiner.data(), &entry::MeetingJoiner::stopped);
        joiner->setHost(host);
        joiner->join();
        // Joined, refused and stopped joins all end with the joiner's deletion, so one wait serves
        // every row.
        QTRY_VERIFY_WITH_TIMEOUT(!joiner, 10000);
        QCOMPARE(methods(rig.gateway), calls);
        // With an e-mail the first call is the registration, and its arguments must be the meeting
        // id, the e-mail and the password in that order. Without one the first call is another
        // method.
        if (!email.isEmpty())
            QVERIFY((rig.gateway.calls().first().request.arguments == QList<amf::Value>{42, email, QStringLiteral("pw")}));
        const QString ui = rig.app->navigator()->activeViewName();
        if (outcome == u"joined") {
            QVERIFY(rig.app->o_MediaServer);
            // The exact list fixes the order, start before endpoint, and also rules out ExitApp.
            QCOMPARE(rig.heard, (QStringList{"AutojoinStarted", "FMSEndpointCreated"}));
            const FMSEndpoint &ep = *rig.app->o_MediaServer;
            // The session id reaches the endpoint just when it was asked for: "sess-9" in the host
            // and registered rows, empty in the plain one.
            QCOMPARE(ep.userPHPSessionID, calls.contains("getSessionID") ? QStringLiteral("sess-9") : QString());
            QCOMPARE(ep.canHost, host);
            QCOMPARE(ep.meetingType, QStringLiteral("Standard"));
            QCOMPARE(ep.userEmail, QString());
            QCOMPARE(ep.userPassword, QStringLiteral("pw"));
            QCOMPARE(ep.domainName, QStringLiteral("acme"));
            QCOMPARE(ep.meetingID, 42);
            return;
        }
        // Holds for refused and stopped joins alike: no endpoint is left behind and the app is not
        // told to exit.
        QVERIFY(!rig.app->o_MediaServer);
        QVERIFY(!rig.heard.contains("ExitApp"));
        QVERIFY(!rig.heard.contains("AutojoinStarted"));
        if (outcome.startsWith(u"stopped: ")) {
            QCOMPARE(stopped.size(), 1);
            // "stopped: " is nine characters long, so mid(9) leaves "Registration closed." to
            // compare with the signal's argument.
            QCOMPARE(stopped.first().first().toString(), outcome.mid(9));
            return;
        }
        // A refusal does not use the stopped signal. It removes the join form instead, so the
        // first screen is active again and alone on the stack.
        QCOMPARE(stopped.size(), 0);
        QCOMPARE(ui, QStringLiteral("Welcome"));
        QCOMPARE(rig.app->navigator()->length(), 1);
    }

    // A fault of the joiner's own call takes the same way out as an unknown answer: one stopped
    // signal, then the joiner deletes itself. Just the start of the text is compared, so details
    // may follow the fault's message.
    void faultGivesTheFormBack()
    {
        Rig rig;
        QVERIFY(rig.start());
        rig.gateway.script("meeting.Guest", "getMeetingProperties", ScriptedAnswer::faultOf("E", "Database down", "at #DB"));
        QPointer<entry::MeetingJoiner> joiner = new entry::MeetingJoiner(*rig.app, "acme", "Ann", 42);
        QSignalSpy stopped(joiner.data(), &entry::MeetingJoiner::stopped);
        joiner->join();
        QTRY_VERIFY_WITH_TIMEOUT(!joiner, 10000);
        QCOMPARE(stopped.size(), 1);
        QVERIFY(stopped.first().first().toString().startsWith("Database down"));
        QVERIFY(!rig.app->o_MediaServer);
    }

    // Faults of other calls of the app (an error report, a check of the
    // form's) while the join waits do not stop it; only its own calls' do.
    void unrelatedFaultsLeaveTheJoinRunning()
    {
        const SyntheticDevices devices;
        Rig rig;
        QVERIFY(rig.start());
        ScriptedAnswer slow = ScriptedAnswer::value(standardProperties(amf::Value::record()));
        // Holds the properties back for half a second, so the join is still waiting when the
        // unrelated faults arrive.
        slow.delayMs = 500;
        rig.gateway.script("meeting.Guest", "getMeetingProperties", slow);
        rig.gateway.script("meeting.Registration", "checkRegistration", ScriptedAnswer::faultOf("E", "Not registered", "at #Reg"));
        auto *joiner = new entry::MeetingJoiner(*rig.app, "acme", "Ann", 42);
        QSignalSpy stopped(joiner, &entry::MeetingJoiner::stopped);
        joiner->join();
        bool faulted = false;
        QObject other;
        // Counts just the faults that carry a call's token. The notice dispatched below is built
        // without one and must not end the wait early.
        AMFRemote::addEventListener(QString::fromLatin1(AMFErrorEvent::AMF_ERROR), &other, [&faulted](const AMFErrorEvent &e) { faulted = faulted || e.token; });
        // Sent after join(), so both calls are under way together and the joiner has to tell its
        // own fault from this one.
        AMFRemote::call(QString(), QStringLiteral("meeting.Registration"), QStringLiteral("checkRegistration"), {}, {42});
        AMFRemote::dispatchEvent(AMFErrorEvent(QString::fromLatin1(AMFErrorEvent::AMF_ERROR), QStringLiteral("a notice of no call")));
        QTRY_VERIFY_WITH_TIMEOUT(faulted, 10000);
        // Waits for either ending, so a join that wrongly stops fails at once with its text and
        // does not run into the timeout.
        QTRY_VERIFY_WITH_TIMEOUT(rig.app->o_MediaServer || !stopped.isEmpty(), 10000);
        // value() gives an empty default when nothing was emitted, so the message can be built on
        // the passing path too.
        QVERIFY2(stopped.isEmpty(), qPrintable(stopped.value(0).value(0).toString()));
    }

    // The joiner is not started, so it can live on the stack and no call is made. The count and
    // the entries at 1 and 20, the last index, pin the list's length and order.
    void requestRecord()
    {
        Rig rig;
        QVERIFY(rig.start());
        entry::MeetingJoiner joiner(*rig.app, "acme", "Ann", 42);
        const amf::Value r = joiner.propertiesRequest();
        QCOMPARE(r.keys(), (QStringList{"meetID", "propList"}));
        QCOMPARE(r["meetID"].toInt(), 42);
        QCOMPARE(r["propList"].size(), 21);
        QCOMPARE(r["propList"].at(1).toString(), QStringLiteral("Meet_ExitURL"));
        QCOMPARE(r["propList"].at(20).toString(), QStringLiteral("Meet_RestrictAudioToHost"));
    }

    // Rows pair property overrides with the endpoint fields they should produce, for a joiner that
    // is not host. Two columns run against their flag: Meet_FilterGuestList 1 makes showGuests
    // false, and Meet_RestrictVideoToHost 1 makes camOn false.
    void endpointFields_data()
    {
        QTest::addColumn<amf::Value>("overrides");
        QTest::addColumn<bool>("showGuests");
        QTest::addColumn<bool>("hideNames");
        QTest::addColumn<bool>("micOn");
        QTest::addColumn<bool>("toggleMic");
        QTest::addColumn<bool>("restrictVideo");
        QTest::addColumn<bool>("camOn");
        QTest::addColumn<QString>("exitUrl");
        const QString home = QStringLiteral("https://acme.example/home");
        QTest::addRow("all missing") << amf::Value::record() << true << false << false << false << false << true << home;
        QTest::addRow("texts 1") << amf::Value::record({{"Meet_FilterGuestList", "1"}, {"Meet_AutoHideUserName", "1"},
                                                        {"Meet_DefaultMicStatusApp", "1"}, {"Meet_EnableMicToggleApp", "1"},
                                                        {"Meet_RestrictVideoToHost", "1"}})
                                 << false << true << true << true << true << false << home;
        // Numbers count like texts. The three flags not given stay at their defaults, as in the
        // first row.
        QTest::addRow("numbers 1") << amf::Value::record({{"Meet_FilterGuestList", 1}, {"Meet_RestrictVideoToHost", 1}})
                                   << false << false << false << false << true << false << home;
        QTest::addRow("restriction 0 keeps the camera") << amf::Value::record({{"Meet_RestrictVideoToHost", "0"}})
                                                        << true << false << false << false << false << true << home;
        QTest::addRow("empty exit address") << amf::Value::record({{"Meet_ExitURL", ""}}) << true << false << false << false
                                            << false << true << home;
        QTest::addRow("meeting's exit address") << amf::Value::record({{"Meet_ExitURL", "https://acme.example/bye"}}) << true
                                                << false << false << false << false << true << "https://acme.example/bye";
    }
    void endpointFields()
    {
        QFETCH(amf::Value, overrides);
        QFETCH(bool, showGuests);
        QFETCH(bool, hideNames);
        QFETCH(bool, micOn);
        QFETCH(bool, toggleMic);
        QFETCH(bool, restrictVideo);
        QFETCH(bool, camOn);
        QFETCH(QString, exitUrl);
        const SyntheticDevices devices;
        Rig rig;
        QVERIFY(rig.start());
        amf::Value props = standardProperties(overrides);
        // Takes out whatever the fixture supplies for these five keys unless the row sets them, so
        // a missing property is truly absent and the defaults are what gets tested.
        for (const char *key : {"Meet_FilterGuestList", "Meet_AutoHideUserName", "Meet_DefaultMicStatusApp",
                                "Meet_EnableMicToggleApp", "Meet_RestrictVideoToHost"})
            if (!overrides.contains(QString::fromLatin1(key)))
                props.remove(QString::fromLatin1(key));
        rig.gateway.script("meeting.Guest", "getMeetingProperties", ScriptedAnswer::value(props));
        auto *joiner = new entry::MeetingJoiner(*rig.app, "acme", "Ann", 42);
        QSignalSpy stopped(joiner, &entry::MeetingJoiner::stopped);
        joiner->join();
        QTRY_VERIFY_WITH_TIMEOUT(rig.app->o_MediaServer || !stopped.isEmpty(), 10000);
        QVERIFY2(stopped.isEmpty(), qPrintable(stopped.value(0).value(0).toString()));
        const FMSEndpoint &ep = *rig.app->o_MediaServer;
        QCOMPARE(ep.canShowGuests, showGuests);
        QCOMPARE(ep.autoHideUserNames, hideNames);
        QCOMPARE(ep.initMicOn, micOn);
        QCOMPARE(ep.canToggleMic, toggleMic);
        QCOMPARE(ep.restrictVideoToHost, restrictVideo);
        QCOMPARE(ep.initCamOn, camOn);
        // The exit address is kept on the app, not the endpoint. It still holds the rig's address
        // unless the meeting brought one that is not empty.
        QCOMPARE(rig.app->s_ExitURL, exitUrl);
        // The same camera and microphone road as a deposition's.
        auto *camera = qobject_cast<media::VideoInput *>(ep.userCamera.data());
        // Expected in each row, also where initCamOn is false: the restriction decides whether the
        // camera starts on, not whether the endpoint has one.
        QVERIFY(ep.hasVideo && camera && camera->name() == u"Face");
        auto *mic = qobject_cast<media::AudioInput *>(ep.userMicrophone.data());
        QVERIFY(ep.hasMic && mic);
        QCOMPARE(mic->gain(), 15);
    }
};

// Supplies main() with the application object whose event loop the QTRY waits run on.
QTEST_MAIN(TestMeetingJoiner)
#include "tst_MeetingJoiner.moc"
