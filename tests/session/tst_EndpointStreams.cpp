// The endpoint's own and incoming streams on the test media server: what is
// published, attached, sent and raised as the camera and microphone start,
// stop and pause; subscriptions with the receive rights; the incoming list;
// live-encoder names; the desktop share through VTLClient.
#include "EndpointRig.h"
#include "ServerApplication.h"
#include "media/Camera.h"
#include "media/Microphone.h"
#include "media/PatternSource.h"
#include "media/ToneSource.h"
#include "media/VideoObject.h"
#include "rtmp/Stream.h"
#include "session/VTLClient.h"

#include <QtTest>

using namespace session;

namespace {
// An upper limit, not a delay: the waits end as soon as their condition holds, so the full time
// passes only when a test is about to fail.
constexpr int kNetWaitMs = 10000;

amf::Value profile(int w, int h, int rate, int compression)
{
    // The values reappear in the camera: 640, 360 and 15 as its capture mode, and a compression of
    // 80 as the encoder's quality.
    return amf::Value::record({{"VProfile_ID", 2}, {"VProfile_Width", w}, {"VProfile_Height", h},
                               {"VProfile_Rate", rate}, {"VProfile_Compression", compression}});
}

amf::Value record(bool host, const amf::Value &videoProfile = amf::Value())
{
    // Both sending rights are on by default; a test that needs one switched off builds its own
    // record.
    amf::Value permissions = amf::Value::record({{"hasSWAudio", true}, {"hasSWVideo", true}});
    // An undefined profile leaves the key out altogether, which is a different case from a profile
    // holding an unusable value.
    if (!videoProfile.isUndefined())
        permissions.set("VideoProfile", videoProfile);
    return amf::Value::record({{"IsHost", host}, {"Permissions", permissions}});
}

// Joins with a pattern camera and a tone microphone when asked for.
FMSEndpoint &join(EndpointRig &rig, const QString &type, bool camera, bool mic,
                  const amf::Value &ownProfile = profile(640, 360, 15, 80))
{
    // The order counts: the connection must stand before the initial data can be delivered. qFatal
    // ends the program because this helper returns a reference and has nothing valid to hand back
    // on failure.
    if (!rig.connectFirst(type) || !rig.deliverInitialData())
        qFatal("the endpoint did not join the test server");
    FMSEndpoint &e = *rig.endpoint;
    // The own record goes in after the initial data. The starts later look here for the sending
    // rights and the video profile.
    e.o_AllUsers.insert(e.userID(), record(false, ownProfile));
    if (camera) {
        // The endpoint is the QObject parent and so owns the camera, whose pattern source is
        // handed over by unique_ptr. hasVideo has to be set as well, since a device alone is not
        // the user's right to use it.
        e.userCamera = new media::Camera(std::make_unique<media::PatternSource>(), "Pattern", &e);
        e.hasVideo = true;
    }
    if (mic) {
        e.userMicrophone = new media::Microphone(std::make_unique<media::ToneSource>(), "Tone", &e);
        e.hasMic = true;
    }
    // Joining leaves events and calls of its own. Clearing them here lets the tests compare
    // complete lists of what their own steps caused.
    rig.journal.clear();
    rig.calls.clear();
    return e;
}

// The calls that reached the server up to a marker call sent now.
QStringList callsSoFar(EndpointRig &rig)
{
    // Calls on one connection arrive in the order sent, so once the marker is seen, whatever was
    // sent earlier has arrived too. That makes it possible to assert that nothing was sent,
    // without a fixed delay.
    rig.endpoint->callFMServer("marker");
    // The wait runs the event loop. If the marker doesn't come, the returned text matches no
    // expected list and the comparison fails.
    if (!QTest::qWaitFor([&] { return rig.callNames().contains("marker"); }, kNetWaitMs))
        return {"(no marker)"};
    QStringList names = rig.callNames();
    names.removeAll("marker");
    // Clearing makes successive uses report only what came since the last one. Some tests call
    // this helper just for that effect and drop the result.
    rig.calls.clear();
    return names;
}

media::Camera *cameraOf(FMSEndpoint &e)
{
    // The cast gives null when there is no camera, so the tests that dereference the result join
    // with one.
    return qobject_cast<media::Camera *>(e.userCamera.data());
}

QStringList switchesOf(EndpointRig &rig, const QString &command)
{
    QStringList out;
    // The last space-separated field of an entry is its argument, such as "(false)". This reads
    // the server's own traffic record, which callsSoFar() does not clear, so it covers the whole
    // connection.
    for (const mediaserver::TrafficEntry &t : rig.server.record().named(command, mediaserver::TrafficEntry::In))
        out << t.detail.section(' ', -1);
    return out;
}
} // namespace

// Each test function builds its own rig and joins afresh, so no stream, flag or journal entry
// carries over and the tests can run in any order.
class tst_EndpointStreams : public QObject {
    Q_OBJECT
private slots:
    void standardMeetingStartsCameraNotMicrophone();
    void depositionPublishesNothingUntilACameraStarts();
    void cameraCapturesOnlyWhileItSends_data();
    void cameraCapturesOnlyWhileItSends();
    void desktopShareResumesOnlyACameraThatSent_data();
    void desktopShareResumesOnlyACameraThatSent();
    void noDevicesSendNoStreamOnce();
    void audioStartsOnlyWhenAllowed();
    void secondPauseRaisesNothing();
    void missingOwnProfileFallsBackTo320x240();
    void subscriptionHoldsVideoAndAppliesRights_data();
    void subscriptionHoldsVideoAndAppliesRights();
    void incomingListKeepsConnectionOrder();
    void liveEncoderNames();
    void secondFirstDataAndDepartureLeaveNoStreams();
    void muteLeavesAudioWithTheVideo_data();
    void muteLeavesAudioWithTheVideo();
    void desktopShareThroughVTLClient();
};

void tst_EndpointStreams::standardMeetingStartsCameraNotMicrophone()
{
    EndpointRig rig;
    FMSEndpoint &e = join(rig, "Standard", true, true);
    // Mapping an encoder stream to the own user changes the name in the audio event expected
    // below: it is fmle-u-1 there, not u-1.
    e.liveEncoderStreams().insert("fmle-u-1", e.userID());
    e.initCamOn = true;
    e.initMicOn = false;
    e.beginMyStream();
    // Publishing is confirmed by the server, so the test has to wait for it before looking at the
    // stream.
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->stream("u-1") && rig.app->stream("u-1")->isPublished(), kNetWaitMs);
    QCOMPARE(e.stream("u-1")->bufferTime(), 0u);
    QCOMPARE(e.stream("u-1")->videoSource(), cameraOf(e)->encoder());
    // The stream is published with video alone. The microphone exists, but no audio source is
    // attached until it is started.
    QCOMPARE(e.stream("u-1")->audioSource(), nullptr);
    QCOMPARE(cameraOf(e)->mode(), (media::CaptureMode{640, 360, 15}));
    QCOMPARE(cameraOf(e)->encoder()->quality(), 80);
    QCOMPARE(cameraOf(e)->encoder()->bandwidth(), 0);
    QCOMPARE(cameraOf(e)->encoder()->keyFrameInterval(), 15);
    // The whole journal is compared, so the order of events is fixed too: the camera's refresh
    // comes first, then the two that report the microphone as off.
    QCOMPARE(rig.journal, (QStringList{"event:WebcamRefreshAll:", "event:WebcamVoipEnded:fmle-u-1",
                                       "event:MicrophoneLockChange:false"}));
    QCOMPARE(callsSoFar(rig), QStringList{"setTransmittingAudio"});
    QCOMPARE(e.camMuted, false);
    QCOMPARE(e.micMuted, true);
    // The default of true makes a missing entry fail, so a false must really have been stored for
    // the own stream.
    QCOMPARE(e.glowTable().value("u-1", true), false);
    // The local preview shows the camera.
    QCOMPARE(e.getIncomingVideo("u-1")->camera(), cameraOf(e));
}

void tst_EndpointStreams::depositionPublishesNothingUntilACameraStarts()
{
    EndpointRig rig;
    FMSEndpoint &e = join(rig, "Deposition", true, true);
    e.beginMyStream();
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->stream("u-1") && rig.app->stream("u-1")->isPublished(), kNetWaitMs);
    // In a deposition the stream is published empty. Both devices are there, yet neither is
    // attached, no event is raised and the server relays no message.
    QCOMPARE(e.stream("u-1")->videoSource(), nullptr);
    QCOMPARE(e.stream("u-1")->audioSource(), nullptr);
    QVERIFY(rig.journal.isEmpty());
    QCOMPARE(callsSoFar(rig), QStringList{});
    QCOMPARE(rig.app->stream("u-1")->relayedMessages(), quint64(0));

    e.sendVideoStream();
    // The event is raised within the call itself, whereas the two server calls after it need a
    // wait because they travel over the network.
    QCOMPARE(rig.journal, QStringList{"event:WebcamNew:u-1"});
    QTRY_VERIFY_WITH_TIMEOUT(rig.calls.size() >= 2, kNetWaitMs);
    QCOMPARE(rig.calls[0].first, QString("setVideoStatus"));
    QCOMPARE(rig.calls[0].second, QList<amf::Value>{true});
    QCOMPARE(rig.calls[1].first, QString("setVideoStreamStatus"));
    QCOMPARE(rig.calls[1].second, (QList<amf::Value>{"u-1", true}));
    // Video now reaches the server.
    rig.clock.advance(500);
    // Half a second at 15 frames a second gives about seven frames, so asking for five leaves some
    // slack.
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->stream("u-1")->relayedMessages() >= 5, kNetWaitMs);
}

void tst_EndpointStreams::cameraCapturesOnlyWhileItSends_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("initCamOn");
    // initCamOn is false here as well, but in a deposition beginMyStream() doesn't start the
    // camera in the first place.
    QTest::addRow("a deposition sends nothing at first") << "Deposition" << false;
    QTest::addRow("a standard meeting joined with the camera off") << "Standard" << false;
    QTest::addRow("a standard meeting joined with the camera on") << "Standard" << true;
}

void tst_EndpointStreams::cameraCapturesOnlyWhileItSends()
{
    QFETCH(QString, type);
    QFETCH(bool, initCamOn);
    EndpointRig rig;
    FMSEndpoint &e = join(rig, type, true, false);
    e.initCamOn = initCamOn;
    e.beginMyStream();
    // This asks the capture source itself, not the endpoint's flags, so a camera left running
    // behind a muted flag would be noticed.
    const auto capturing = [&] { return cameraOf(e)->source()->isRunning(); };
    QCOMPARE(capturing(), initCamOn);
    // The preview has a camera exactly when capture runs, so a camera that is off leaves the own
    // tile without a picture.
    QCOMPARE(e.getIncomingVideo("u-1")->camera() != nullptr, initCamOn);
    e.sendVideoStream();
    QVERIFY(capturing());
    QCOMPARE(e.getIncomingVideo("u-1")->camera(), cameraOf(e));
    e.stopVideoStream();
    QVERIFY(!capturing());
    // The restart is needed so that the pause begins from a running camera; after the stop above
    // it would prove nothing.
    e.sendVideoStream();
    e.pauseVideoStream();
    QVERIFY(!capturing());
}

void tst_EndpointStreams::desktopShareResumesOnlyACameraThatSent_data()
{
    QTest::addColumn<bool>("sending");
    QTest::addRow("a camera that sent is paused and sent again") << true;
    QTest::addRow("a camera that never started stays off") << false;
}

void tst_EndpointStreams::desktopShareResumesOnlyACameraThatSent()
{
    QFETCH(bool, sending);
    EndpointRig rig;
    FMSEndpoint &e = join(rig, "Deposition", true, false);
    e.beginMyStream();
    if (sending)
        e.sendVideoStream();
    // The first start raised WebcamNew too. Without this the check for it at the end would pass
    // even if the camera were not resumed.
    rig.journal.clear();
    // The share's start arrives as a meeting state. It detaches the video and marks the camera
    // paused if it was sending; that mark is what the stop later goes by.
    e.receiveUpdateMeetingState(amf::Value::record({{"Vistrel", "VTL Start"}, {"MainVideo", "u-9"}}));
    QCOMPARE(e.camPaused, sending);
    QCOMPARE(e.stream("u-1")->videoSource(), nullptr);
    e.receiveUpdateMeetingState(amf::Value::record({{"Vistrel", "VTL Stop"}}));
    // The mark decides the outcome: a paused camera is sent again and ends unmuted, while one that
    // never started stays muted, with no source and no capture.
    QCOMPARE(e.camMuted, !sending);
    QCOMPARE(e.camPaused, false);
    QCOMPARE(e.stream("u-1")->videoSource(), sending ? cameraOf(e)->encoder() : nullptr);
    QCOMPARE(rig.journal.contains("event:WebcamNew:u-1"), sending);
    QCOMPARE(cameraOf(e)->source()->isRunning(), sending);
}

void tst_EndpointStreams::noDevicesSendNoStreamOnce()
{
    EndpointRig rig;
    FMSEndpoint &e = join(rig, "Standard", false, false);
    e.beginMyStream();
    // With neither device the endpoint reports noStream once and creates no stream, so later steps
    // must cope with stream("u-1") being null.
    QCOMPARE(callsSoFar(rig), QStringList{"noStream"});
    QVERIFY(!e.stream("u-1"));
    // Without a published stream the stops change the flags and tell the server.
    e.stopVideoStream();
    QCOMPARE(e.camMuted, true);
    QCOMPARE(callsSoFar(rig), QStringList{"setVideoStatus"});
}

void tst_EndpointStreams::audioStartsOnlyWhenAllowed()
{
    EndpointRig rig;
    FMSEndpoint &e = join(rig, "Standard", false, true);
    e.initMicOn = false;
    e.beginMyStream();
    rig.journal.clear();
    (void)callsSoFar(rig);
    // The two blocks are tried one at a time. guestMuted is lifted again before the right is taken
    // away, so each refusal has a single cause.
    e.guestMuted = true;
    e.sendAudioStream();
    QVERIFY(rig.journal.isEmpty());
    QCOMPARE(e.stream("u-1")->audioSource(), nullptr);
    e.guestMuted = false;
    // The new record replaces the whole old one, so the right to send audio is explicitly false
    // here. A refused start raises no event and sends no call.
    e.o_AllUsers["u-1"] = amf::Value::record({{"Permissions", amf::Value::record({{"hasSWAudio", false}})}});
    e.sendAudioStream();
    QVERIFY(rig.journal.isEmpty());
    QCOMPARE(callsSoFar(rig), QStringList{});
    e.o_AllUsers["u-1"] = record(false);
    e.sendAudioStream();
    auto *mic = qobject_cast<media::Microphone *>(e.userMicrophone.data());
    // The encoder settings are applied on the way to a successful start: Speex at quality 6 with
    // silence level 0.
    QCOMPARE(e.stream("u-1")->audioSource(), mic->encoder());
    QCOMPARE(mic->encodeQuality(), 6);
    QCOMPARE(mic->silenceLevel(), 0);
    QCOMPARE(mic->codec(), QString("Speex"));
    QCOMPARE(rig.journal, (QStringList{"event:WebcamVoipStarted:u-1", "event:MicrophoneLockChange:true"}));
    // The glow table follows the microphone: true once audio is sent, and false after a join with
    // the microphone off, as in the first test.
    QCOMPARE(e.glowTable().value("u-1"), true);
    QCOMPARE(callsSoFar(rig), QStringList{"setTransmittingAudio"});
}

void tst_EndpointStreams::secondPauseRaisesNothing()
{
    EndpointRig rig;
    FMSEndpoint &e = join(rig, "Standard", true, false);
    e.beginMyStream();
    rig.journal.clear();
    (void)callsSoFar(rig);
    e.pauseVideoStream();
    e.pauseVideoStream();
    // One event for two pauses: the second finds the camera already paused and returns without
    // effect.
    QCOMPARE(rig.journal, QStringList{"event:WebcamPaused:"});
    QCOMPARE(e.camPaused, true);
    // A pause is not a mute. The source is detached in both cases, but camMuted stays false and
    // the server gets no call.
    QCOMPARE(e.camMuted, false);
    QCOMPARE(e.stream("u-1")->videoSource(), nullptr);
    QCOMPARE(callsSoFar(rig), QStringList{});
    // The self tile then plays the own stream back, audio off.
    QVERIFY(!e.getIncomingVideo("u-1"));
    e.playSelfStream();
    media::Video *self = e.getIncomingVideo("u-1");
    QVERIFY(self);
    QVERIFY(self->stream());
    // With audio on, the user would hear their own voice come back from the server.
    QCOMPARE(self->stream()->receivingAudio(), false);
    // The pause ends with the next start.
    e.sendVideoStream();
    QCOMPARE(e.camPaused, false);
    // Starting again swaps the tile back from the played stream to the local camera.
    QCOMPARE(e.getIncomingVideo("u-1")->camera(), cameraOf(e));
}

void tst_EndpointStreams::missingOwnProfileFallsBackTo320x240()
{
    EndpointRig rig;
    FMSEndpoint &e = join(rig, "Standard", true, false, amf::Value());
    // Two ways of having no profile are tried: first no own record at all, then a record whose
    // profile is the text "0" instead of a record.
    e.o_AllUsers.remove("u-1");
    QCOMPARE(e.ownVideoProfile()[u"VProfile_Width"].toInt(), 320);
    e.o_AllUsers.insert("u-1", record(false, amf::Value("0")));
    e.updateCameraSettings();
    // The fallback is a complete profile, so the camera gets a usable mode, 320 by 240 at 15
    // frames a second, and the profile's ID reads 0.
    QCOMPARE(cameraOf(e)->mode(), (media::CaptureMode{320, 240, 15}));
    QCOMPARE(e.ownVideoProfile()[u"VProfile_ID"].toInt(), 0);
}

void tst_EndpointStreams::subscriptionHoldsVideoAndAppliesRights_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("stream");
    // Whether the audio is held depends on the type of meeting and on whose stream it is, so both
    // are columns next to the expected result.
    QTest::addColumn<bool>("audioHeld");
    QTest::addRow("a guest's audio without the right") << "Standard" << "guest" << true;
    QTest::addRow("a host's audio plays in a standard meeting") << "Standard" << "host" << false;
    QTest::addRow("a host's audio is held in a deposition") << "Deposition" << "host" << true;
    // Streams without a participant record have no rights to check against, so their audio plays
    // even though the receive right is off.
    QTest::addRow("a live-encoder stream has no record") << "Standard" << "fmle-guest" << false;
    QTest::addRow("the demo video has no record") << "Deposition" << FMSEndpoint::kDemoStream << false;
}

void tst_EndpointStreams::subscriptionHoldsVideoAndAppliesRights()
{
    QFETCH(QString, type);
    QFETCH(QString, stream);
    QFETCH(bool, audioHeld);
    EndpointRig rig;
    FMSEndpoint &e = join(rig, type, false, false);
    // The receive right is off for each row; the differences come from the stream's owner and the
    // meeting type alone.
    e.canReceiveAudio = false;
    e.o_AllUsers.insert("guest", record(false));
    e.o_AllUsers.insert("host", record(true));
    // An empty name must be ignored. Subscribing to it would leave an entry under "" in the stream
    // table.
    e.subStream("");
    QVERIFY(!e.stream(""));
    e.subStream(stream);
    QVERIFY(e.stream(stream));
    QVERIFY(e.getIncomingVideo(stream));
    // Video starts held for each kind of stream, whatever the audio does.
    QCOMPARE(e.stream(stream)->receivingVideo(), false);
    QCOMPARE(e.stream(stream)->receivingAudio(), !audioHeld);
    QTRY_VERIFY_WITH_TIMEOUT(!switchesOf(rig, "receiveVideo").isEmpty(), kNetWaitMs);
    (void)callsSoFar(rig);
    QCOMPARE(switchesOf(rig, "receiveVideo").last(), QString("(false)"));
    // A stream receives audio by default, so a switch is sent to the server only when the audio is
    // to be held. Where it plays, there is no receiveAudio entry.
    QCOMPARE(switchesOf(rig, "receiveAudio").isEmpty(), !audioHeld);
    QCOMPARE(e.heldByRights(stream, true), audioHeld);
}

void tst_EndpointStreams::incomingListKeepsConnectionOrder()
{
    EndpointRig rig;
    FMSEndpoint &e = join(rig, "Standard", false, false);
    // The last argument is the connection order, and the streams are added out of sequence: 3, 1,
    // 0, 1, 2.
    e.addIncomingStream("Cy", "c", 3);
    e.addIncomingStream("Al", "a", 1);
    e.addIncomingStream("Demo Video", FMSEndpoint::kDemoStream, 0);
    e.addIncomingStream("Al", "fmle-a", 1);
    e.addIncomingStream("Bo", "b", 2);
    QStringList order;
    for (const amf::Value &v : e.incomingStreamNames())
        order << v[u"stream"].toString();
    // Equal orders keep the sequence in which they were added, so fmle-a stays behind a and both
    // come before b.
    QCOMPARE(order, (QStringList{FMSEndpoint::kDemoStream, "a", "fmle-a", "b", "c"}));
    QVERIFY(e.removeIncomingStream("a"));
    QVERIFY(!e.removeIncomingStream("nobody"));
    QCOMPARE(e.incomingStreamNames().size(), 4);
    // Removal goes by stream name, not by user. After "a" is gone, Al's second stream is still
    // there and moves up to index 1.
    QCOMPARE(e.incomingStreamNames().at(1)[u"user"].toString(), QString("Al"));
}

void tst_EndpointStreams::liveEncoderNames()
{
    EndpointRig rig;
    FMSEndpoint &e = join(rig, "Standard", false, false);
    // The table maps the encoder's stream to the user's, so the first lookup below has to search
    // it by value.
    e.liveEncoderStreams().insert("enc-7", "u-7");
    QCOMPARE(e.translateFMLEStream("u-7"), QString("enc-7"));
    QCOMPARE(e.translateFMLEStream("u-8"), QString("u-8"));
    // With an empty first argument the translation runs the other way, from encoder name to user
    // stream. In both directions an unknown name comes back unchanged.
    QCOMPARE(e.translateFMLEStream("", "enc-7"), QString("u-7"));
    QCOMPARE(e.translateFMLEStream("", "u-9"), QString("u-9"));
}

// The first data again starts from fresh tables: no doubled entries. A
// participant who leaves takes the live encoder's stream along.
void tst_EndpointStreams::secondFirstDataAndDepartureLeaveNoStreams()
{
    EndpointRig rig;
    FMSEndpoint &e = join(rig, "Standard", false, false);
    // One participant brings two streams, the own one and the encoder's, both under connection
    // order 3.
    const amf::Value records = amf::Value::record({{"u-3", amf::Value::record({{"UserName", "Enzo"}, {"stream1", "u-3"},
                                                                              {"StreamFMLE", "u-3-encoder"}, {"ConnOrder", 3}})}});
    // The call goes from the server to the endpoint. Waiting for the answer ensures that the
    // handler has run before the test looks at the tables.
    const auto serverCall = [&](const QString &name, const QList<amf::Value> &args) {
        bool answered = false;
        rig.serverClient()->call(name, args, [&](const rtmp::Command &) { answered = true; });
        return QTest::qWaitFor([&] { return answered; }, kNetWaitMs);
    };
    const QList<amf::Value> first{amf::Value::list(), records, amf::Value::record(), amf::Value::record(), "u-1",
                                  amf::Value::list(), true, true, false, ""};
    QVERIFY(serverCall("receiveInitMeetVars", first));
    QVERIFY(serverCall("receiveInitMeetVars", first));
    QStringList names;
    for (const amf::Value &s : std::as_const(e.incomingStreamNames()))
        names << s[u"stream"].toString();
    // Two names after two deliveries. If the tables were not reset, each would appear twice.
    QCOMPARE(names, (QStringList{"u-3", "u-3-encoder"}));
    QVERIFY(e.stream("u-3-encoder"));
    rig.journal.clear();
    // Only the user is named. The encoder's stream has to be found through the participant's
    // record or the encoder table, and it must leave the list, the streams and the table alike.
    QVERIFY(serverCall("deleteUser", {"u-3"}));
    QVERIFY(e.incomingStreamNames().isEmpty());
    QVERIFY(!e.stream("u-3-encoder") && !e.stream("u-3"));
    QVERIFY(!e.liveEncoderStreams().contains("u-3-encoder"));
    QVERIFY(rig.journal.contains("event:WebcamDelete:u-3-encoder"));
}

// Audio and video of the own stream on one clock: after a mute, or a join
// muted, the audio resumes at the video's time, as a player of the stream
// on the server receives them.
void tst_EndpointStreams::muteLeavesAudioWithTheVideo_data()
{
    // Both rows reach the same moment, audio starting about seven seconds into the video, once
    // after a stop and once as the very first audio.
    QTest::addColumn<bool>("startMuted");
    QTest::addRow("a 6 s mute") << false;
    QTest::addRow("joined muted, unmuted after 6 s") << true;
}

void tst_EndpointStreams::muteLeavesAudioWithTheVideo()
{
    QFETCH(bool, startMuted);
    EndpointRig rig;
    FMSEndpoint &e = join(rig, "Standard", true, true);
    e.initCamOn = true;
    e.initMicOn = !startMuted;
    e.beginMyStream();
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->stream("u-1") && rig.app->stream("u-1")->isPublished(), kNetWaitMs);
    // A second stream on the same connection plays the published one back, so the timestamps are
    // those the server passes on, not the sender's own figures.
    rtmp::Stream player(e.nc_Connect());
    // Starting at -1 keeps "no video yet" apart from a first tag at time 0.
    qint64 lastVideo = -1;
    QList<qint64> audio;
    connect(&player, &rtmp::Stream::videoTag, this, [&](const rtmp::FlvTag &t) { lastVideo = t.timestamp; });
    connect(&player, &rtmp::Stream::audioTag, this, [&](const rtmp::FlvTag &t) { audio << t.timestamp; });
    player.play("u-1");
    // The test clock moves in 20 ms steps, and the short wait after each lets the event loop carry
    // the messages. run(1000) is 50 such steps.
    const auto run = [&](int ms) {
        for (int t = 0; t < ms; t += 20) {
            rig.clock.advance(20);
            QTest::qWait(1);
        }
    };
    run(1000);
    if (!startMuted)
        e.stopAudioStream();
    run(6000);
    // The video should be near 7000 ms by now, after 1000 and 6000. Waiting for 6500 makes sure it
    // kept running through the mute and has reached the player.
    QTRY_VERIFY_WITH_TIMEOUT(lastVideo >= 6500, kNetWaitMs);
    // Tags from before the mute are dropped, so that first() below is the first audio after it.
    audio.clear();
    e.sendAudioStream();
    run(200);
    QTRY_VERIFY_WITH_TIMEOUT(!audio.isEmpty(), kNetWaitMs);
    // The video runs on for about 200 ms after the audio resumes, hence 250. Audio that had stood
    // still during the mute would come in near 1000 ms, some six seconds behind.
    QVERIFY2(qAbs(audio.first() - lastVideo) <= 250,
             qPrintable(QStringLiteral("audio at %1 ms, video at %2 ms").arg(audio.first()).arg(lastVideo)));
    player.close();
}

void tst_EndpointStreams::desktopShareThroughVTLClient()
{
    EndpointRig rig;
    FMSEndpoint &e = join(rig, "Standard", false, false);
    // The client works on the endpoint's connection but keeps its own streams, apart from the
    // endpoint's share further down.
    VTLClient client(e.nc_Connect());
    QVERIFY(!client.keptStream("VTLStream"));
    client.pauseStream("VTLStream"); // nothing kept: nothing happens
    rtmp::Stream *plain = client.playStream();
    QCOMPARE(plain->name(), QString("VTLStream"));
    QCOMPARE(plain->receiveVideoFps(), 0.0);
    // A rate of 2 sets no limit, the same as giving none, whereas 15 below is passed on to the
    // stream.
    QCOMPARE(client.playStream(2)->receiveVideoFps(), 0.0);
    rtmp::Stream *limited = client.playStream(15);
    QCOMPARE(limited->receiveVideoFps(), 15.0);
    // Playing again under the same name replaces the kept stream, so the latest one is found.
    QCOMPARE(client.keptStream("VTLStream"), limited);
    client.stopStream("VTLStream");
    // The stream object can still be read straight after the stop: it is closed and no longer
    // kept. The second stop finds nothing and does nothing.
    QCOMPARE(limited->mode(), rtmp::Stream::Mode::Closed);
    QVERIFY(!client.keptStream("VTLStream"));
    client.stopStream("VTLStream");

    // The endpoint's share: held until the viewer asks.
    e.playVTLStream(true);
    QVERIFY(e.getVTLVideo());
    QCOMPARE(e.getVTLVideo()->stream()->receivingVideo(), false);
    // The endpoint is set as the stream's client object, which is where the stream's data
    // callbacks go. The cast gives both sides of QCOMPARE the same type.
    QCOMPARE(e.getVTLVideo()->stream()->client(), static_cast<rtmp::ClientObject *>(&e));
    e.receiveVTLVideo();
    QCOMPARE(e.getVTLVideo()->stream()->receivingVideo(), true);
    // The client's plays above used the same connection and may have left switches of their own in
    // the record, so only the end is compared: held first, then released.
    QTRY_VERIFY_WITH_TIMEOUT(switchesOf(rig, "receiveVideo").join(",").endsWith("(false),(true)"), kNetWaitMs);
}

// Unlike the guiless main, this one creates a GUI or widgets application when the test is linked
// with those modules.
QTEST_MAIN(tst_EndpointStreams)
#include "tst_EndpointStreams.moc"
