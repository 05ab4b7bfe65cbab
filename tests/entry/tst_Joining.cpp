// Joining a deposition from the first screen and by the joiner: the key and
// name steps, the properties request, the endpoint's fields, the splash's
// colours, the screen requests of the session, and every failure ending on
// the first screen with its text and no busy state left; the joined
// deposition's own stream carrying the chosen camera and microphone.
#include "HeapInUse.h"
#include "HostileHttp.h"
#include "JoinRig.h"
#include "shell/webservice/HostMap.h"

#include <ctime>
#include "entry/Welcome.h"
#include "entry/DepositionJoiner.h"
#include "entry/MeetingAutoJoin.h"
#include "media/AudioInput.h"
#include "media/CameraDevices.h"
#include "media/VideoInput.h"
#include "media/MicrophoneDevices.h"
#include "session/MeetingEvent.h"
#include "shell/brevaxis/views/GuestNameChange.h"
#include "shell/services/MeetingBackground.h"
#include "ui/ViewRegistry.h"

#include "shell/brevaxis/overlays/QuestionPopup.h"
#include "transcript/MobileLineObject.h"
#include "transcript/depo/MeetingView.h"

#include <QBuffer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>

using testgateway::DepositionMeeting;

// Apart from endDateRule, every test builds its own JoinRig, so scripted answers, settings and
// screens start fresh for each data row.
class TestJoining : public QObject {
    Q_OBJECT
private slots:
    // Follows one join from the typed key to the deposition screen and back, checking at each
    // stage what the peers were asked and what the application kept.
    void keyAndNameStepsJoinAndTheSplashTakesTheAccountColours()
    {
        JoinRig rig;
        // The flag is read when the client connects, which happens only after submitName, so
        // clearing it here is early enough.
        rig.autoInit = false; // the splash stays until the test lets the meeting start
        rig.typeKeyAndName(QStringLiteral("K-Alpha"));
        entry::Welcome *w = rig.welcome();
        QCOMPARE(w->yourToken_ti->text(), QStringLiteral("k-alpha")); // sent and shown lower-cased
        // Both conditions are needed: the name step must be showing, and the requests behind it
        // must have finished, before the name can be submitted.
        QVERIFY(rig.runUntil([&] { return w->nameStep->isVisible() && !w->isBusy(); }));
        QCOMPARE(w->yourName_ti->text(), QStringLiteral("Ann Witness"));
        QCOMPARE(rig.dashboard.callsOf("directLogin")[0].request.arguments[0].toString(), QStringLiteral("k-alpha"));
        w->submitName();
        QVERIFY(rig.runUntil([&] { return rig.mediaEvents.contains(u"connect"); }));
        QCOMPARE(rig.app->navigator()->activeViewName(), QStringLiteral("MeetingAutoJoin"));
        // The properties request was the one the gateway checks.
        QCOMPARE(rig.gateway.callsOf("getMeetingProperties").size(), 1);
        const amf::Value request = rig.gateway.callsOf("getMeetingProperties")[0].request.arguments[0];
        QCOMPARE(testgateway::DepositionFixtures::checkPropertiesRequest(request, rig.meetings[0], false), QString());
        // The meeting's password must not be among the properties the client asks for.
        QVERIFY(!request.get(u"propList").toString().contains(u"Meet_Password"));
        FMSEndpoint *ep = rig.app->o_MediaServer;
        QVERIFY(ep);
        QCOMPARE(ep->meetingName, QStringLiteral("Smith v. Jones"));
        QCOMPARE(ep->meetingType, QStringLiteral("Deposition"));
        QCOMPARE(ep->dsKey, QStringLiteral("k-alpha"));
        QCOMPARE(ep->chatGroupID, 3);
        QCOMPARE(ep->chatGroupName, QStringLiteral("Witnesses"));
        QVERIFY(bool(ep->canReceiveSteno));
        QVERIFY(!ep->canRecord); // "canRecord" counts only for chat group 0
        QVERIFY(ep->canGroupChat);
        // The splash coloured the bar from the style sheet; the movie piece stays hidden.
        QVERIFY(rig.runUntil([&] { return rig.app->o_skinSettings.contains(u"chromeColor"); }));
        // The bar's two colours come from one comma-separated pair in the sheet: the first half
        // becomes chromeColor, the second chromeColorTwo.
        QCOMPARE(rig.app->o_skinSettings.get(u"chromeColor").toString(), QStringLiteral("0x8B1A1A"));
        QCOMPARE(rig.app->o_skinSettings.get(u"chromeColorTwo").toString(), QStringLiteral("0x5C0F0F"));
        QCOMPARE(rig.app->o_skinSettings.get(u"menuBarLabelColor").toString(), QStringLiteral("0xFFE4B5"));
        QCOMPARE(rig.app->o_skinSettings.get(u"textShadowColor").toString(), QStringLiteral("0x202020"));
        auto *splash = qobject_cast<entry::MeetingAutoJoin *>(rig.app->navigator()->activeView());
        QVERIFY(splash && splash->background());
        // With no fetch pending the visibility of the pieces is final; checking earlier could see
        // a picture that is merely late.
        QVERIFY(rig.runUntil([&] { return splash->background()->pending() == 0; }));
        // isVisibleTo asks whether the piece would show inside the splash, without regard to the
        // state of the window around it.
        QVERIFY(splash->background()->piece("appBackground")->isVisibleTo(splash));
        QVERIFY(!splash->background()->piece("appCenter")->isVisibleTo(splash));
        // The hidden movie piece must not even be requested, so no path ending in .swf may reach
        // the web server.
        for (const QString &r : rig.web.requests())
            QVERIFY2(!r.endsWith(u".swf"), qPrintable(r));
        // The session's first screen request replaces the splash.
        QVERIFY(rig.media.clients().size() == 1);
        // This is the message held back by autoInit; on its arrival the session asks for its first
        // screen.
        JoinRig::sendInitialData(rig.media.clients().first());
        QVERIFY(rig.runUntil([&] { return rig.app->navigator()->activeViewName() == u"TranscriptHorizontal"; }));
        // Named after the meeting.
        auto *depo = qobject_cast<brevaxis::views::MeetingView *>(rig.app->navigator()->activeView());
        QVERIFY(depo);
        QTRY_COMPARE(depo->lbl_MeetingName->text(), QStringLiteral("Smith v. Jones"));
        // One entry means the splash was replaced; left underneath, it would come back when the
        // deposition screen is popped.
        QCOMPARE(rig.app->navigator()->length(), 1);
        // Leaving returns to the first screen and drops the session.
        rig.app->announce(QString::fromLatin1(ApplicationEvent::EXIT_APP));
        // The screen and the endpoint are checked directly after the announcement, as leaving acts
        // at once; the server learns of it later over the socket, hence the wait below.
        QCOMPARE(rig.app->navigator()->activeViewName(), QStringLiteral("Welcome"));
        QVERIFY(!rig.app->o_MediaServer);
        QVERIFY(rig.runUntil([&] { return rig.mediaEvents.contains(u"disconnect"); }));
        QVERIFY(!rig.app->o_userSettings.contains(u"lastDepoKey")); // in the keychain only
    }

    // The own stream is published under the user id at once. In a
    // deposition it carries nothing until the camera and then the
    // microphone start; a standard meeting starts the camera by itself
    // (the microphone waits, as initMicOn is off).
    void joinedMeetingPublishesTheChosenDevices_data()
    {
        // Both rows join through the same steps; only the Meet_EnableDepo property differs.
        QTest::addColumn<bool>("standard");
        QTest::addRow("deposition") << false;
        QTest::addRow("standard meeting") << true;
    }
    void joinedMeetingPublishesTheChosenDevices()
    {
        QFETCH(bool, standard);
        media::CameraDevices::setSynthetic(media::CameraDevices::parse(QStringLiteral("pattern:Rear:back;pattern:Face:front")));
        media::MicrophoneDevices::setSynthetic(QStringLiteral("tone:440"));
        // Runs on failed checks too, as those return from the function early. Declared before the
        // rig, it also runs after the rig is destroyed, so the devices do not change under a live
        // session.
        const auto restore = qScopeGuard([] {
            media::CameraDevices::setSynthetic(std::nullopt);
            media::MicrophoneDevices::setSynthetic(std::nullopt);
        });
        JoinRig rig;
        rig.media.record().setSkipMedia(false); // keep the tags' first bytes
        if (standard) {
            // Starts from the full set of properties and changes one, so the two rows differ in
            // the meeting type alone.
            amf::Value props = testgateway::DepositionFixtures::properties(rig.meetings[0]);
            props.set(QStringLiteral("Meet_EnableDepo"), 0);
            rig.gateway.script("meeting.Guest", "getMeetingProperties", testgateway::ScriptedAnswer::value(props));
        }
        rig.typeKeyAndName(QStringLiteral("k-alpha"));
        entry::Welcome *w = rig.welcome();
        QVERIFY(rig.runUntil([&] { return w->nameStep->isVisible() && !w->isBusy(); }));
        w->submitName();
        using mediaserver::TrafficEntry;
        const mediaserver::TrafficRecord &traffic = rig.media.record();
        // Waiting for the publish command, not just for the connection, gives the stream id needed
        // for filtering below.
        QVERIFY(rig.runUntil([&] { return !traffic.named(QStringLiteral("publish"), TrafficEntry::In).isEmpty(); }));
        FMSEndpoint *ep = rig.app->o_MediaServer;
        QVERIFY(ep);
        QCOMPARE(ep->meetingType, standard ? QStringLiteral("Standard") : QStringLiteral("Deposition"));
        auto *camera = qobject_cast<media::VideoInput *>(ep->userCamera.data());
        QVERIFY(camera && camera->name() == u"Face"); // "usefrontcamera" is on by default
        QVERIFY(qobject_cast<media::AudioInput *>(ep->userMicrophone.data()));
        // Kept as a copy, because `traffic` goes on growing while the test runs.
        const TrafficEntry publish = traffic.named(QStringLiteral("publish"), TrafficEntry::In).first();
        QCOMPARE(ep->userID(), QStringLiteral("u-1"));
        QVERIFY2(publish.detail.contains(u"u-1"), qPrintable(publish.detail));
        // Tags on the own stream; every one Sorenson video (key or inter
        // frame) or Speex audio.
        QStringList wrongCodec;
        // Goes through the whole record on every call and counts incoming tags of one type on the
        // published stream. A tag with the wrong codec is therefore noted once per call, which
        // does no harm as the list only has to stay empty.
        const auto tagsOnOwnStream = [&](quint8 type) {
            int n = 0;
            for (const TrafficEntry &e : traffic.entries()) {
                if (e.direction != TrafficEntry::In || e.type != type || e.streamId != publish.streamId)
                    continue;
                ++n;
                const QString first = e.detail.left(2);
                // The first byte is compared as hex text. In 0x12 the upper half is frame type 1
                // (key) and the lower half codec 2 (Sorenson); 0x22 is the inter frame of the same
                // codec. In 0xb2 the upper half is 11, the sound format Speex.
                if (type == rtmp::msg::Video ? first != u"12" && first != u"22" : first != u"b2")
                    wrongCodec << e.toString();
            }
            return n;
        };
        // A second of meeting time: nothing is sent yet but a standard
        // meeting's video.
        for (int i = 0; i < 100; ++i) {
            // A hundred steps of 10 ms make 1000 ms of meeting time; handling events between steps
            // lets timers and sockets act as they would in a running meeting.
            rig.clock.advance(10);
            QCoreApplication::processEvents();
        }
        if (standard) {
            // Ten tags show a running stream and not a single stray frame.
            QVERIFY(rig.runUntil([&] { return tagsOnOwnStream(rtmp::msg::Video) >= 10; }));
        } else {
            // Checked after the full second, so that a camera which starts by itself would already
            // have been noticed.
            QCOMPARE(tagsOnOwnStream(rtmp::msg::Video), 0);
            QCOMPARE(tagsOnOwnStream(rtmp::msg::Audio), 0);
            ep->sendVideoStream();
            QVERIFY(rig.runUntil([&] { return tagsOnOwnStream(rtmp::msg::Video) >= 10; }));
        }
        // Holds for both rows: running video must not bring the microphone with it.
        QCOMPARE(tagsOnOwnStream(rtmp::msg::Audio), 0);
        ep->sendAudioStream();
        QVERIFY(rig.runUntil([&] { return tagsOnOwnStream(rtmp::msg::Audio) >= 10; }));
        // Checked last, when the counts above have gone through all the tags waited for.
        QVERIFY2(wrongCodec.isEmpty(), qPrintable(wrongCodec.join(u'\n')));
        rig.app->announce(QString::fromLatin1(ApplicationEvent::EXIT_APP));
        QVERIFY(rig.runUntil([&] { return rig.mediaEvents.contains(u"disconnect"); }));
    }

    void failuresEndOnWelcome_data()
    {
        // `failure` names the stage that is made to break, and `text` is what the popup must then
        // contain.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("text");
        QTest::addRow("key answered false") << "key" << entry::DepositionJoiner::kKeyNotActive;
        QTest::addRow("meeting ended") << "ended" << entry::DepositionJoiner::kMeetingClosed;
        QTest::addRow("properties fault") << "fault" << "properties are down";
        QTest::addRow("server closes the meeting") << "close" << "Connection lost.";
        QTest::addRow("server rejects the connection") << "reject" << "The meeting is full.";
    }
    // Breaks one stage of the join per row and then expects the same end: a popup, the first
    // screen alone on the stack, no endpoint, and a form that can be submitted again.
    void failuresEndOnWelcome()
    {
        QFETCH(QString, failure);
        QFETCH(QString, text);
        // The adjusting function runs inside the rig's constructor, so the ended meeting is
        // already part of what the gateway and the dashboard answer.
        JoinRig rig([&](DepositionMeeting &m) { m.enableJoin = failure != u"ended"; });
        // The dashboard still accepts the key, so the name step appears as usual; this refusal
        // comes to light only after the name is submitted.
        if (failure == u"key")
            rig.gateway.script("meeting.Guest", "validateDepoToken", testgateway::ScriptedAnswer::value(false));
        if (failure == u"fault")
            rig.gateway.script("meeting.Guest", "getMeetingProperties",
                               testgateway::ScriptedAnswer::faultOf("E", "properties are down", "gateway.php #Down"));
        // Here the gateway's part succeeds and the media server turns the client away with its own
        // text, which must reach the user unchanged.
        if (failure == u"reject")
            rig.media.findApplication(QStringLiteral("depo/101"))->rejectConnects(QStringLiteral("The meeting is full."));
        rig.typeKeyAndName(QStringLiteral("k-alpha"));
        // welcome() is asked anew on each poll and tested for null, so the wait also holds while
        // another screen is on top.
        QVERIFY(rig.runUntil([&] { return rig.welcome() && rig.welcome()->nameStep->isVisible() && !rig.welcome()->isBusy(); }));
        rig.welcome()->submitName();
        if (failure == u"close") {
            QVERIFY(rig.runUntil([&] { return rig.media.clients().size() == 1 && rig.mediaEvents.contains(u"connect"); }));
            // Gives the client 100 ms of real time to take in the connection and its first data,
            // so the close hits a running session and not one still connecting.
            QTest::qWait(100);
            rig.media.clients().first()->close();
        }
        // The popup is the last sign of the failure to wait for; the state checks below then need
        // no waiting of their own.
        QVERIFY(rig.runUntil([&] { return rig.popupText().contains(text); }));
        QCOMPARE(rig.app->navigator()->activeViewName(), QStringLiteral("Welcome"));
        QCOMPARE(rig.app->navigator()->length(), 1);
        QVERIFY(!rig.app->o_MediaServer);
        QVERIFY(!rig.welcome()->isBusy());
        // An enabled button means the user can try again without restarting the application.
        QVERIFY(rig.welcome()->submitName_btn->isEnabled());
    }

    void splashDropsWhatIsNotAColour()
    {
        JoinRig rig;
        testpeer::SkinColours bad;
        // A pair with one good half: the first colour must be kept although the second is dropped.
        bad.menuBar = QStringLiteral("0x112233,url(http://evil.example/x)");
        bad.menuBarLabel = QStringLiteral("expression(alert(1))");
        bad.label = QStringLiteral("#ABCDEF");
        testpeer::SkinFolder::add(rig.web, QStringLiteral("/skins/bad/"), bad);
        // Put in beforehand to show that the loaded colours do not merge into the old record.
        rig.app->o_skinSettings = amf::Value::record({{"viewColor", "0x000000"}});
        rig.app->s_skinPath = rig.web.url(QStringLiteral("/skins/bad/"));
        // The splash is pushed without any join; it needs only the skin path set above.
        rig.app->navigator()->pushView(QStringLiteral("MeetingAutoJoin"));
        QVERIFY(rig.runUntil([&] { return rig.app->o_skinSettings.contains(u"chromeColor"); }));
        const amf::Value &skin = rig.app->o_skinSettings;
        QCOMPARE(skin.get(u"chromeColor").toString(), QStringLiteral("0x112233"));
        // A value that is no colour leaves its key out entirely, unlike a second colour that was
        // never given, which is kept as empty text.
        QVERIFY(!skin.contains(u"chromeColorTwo"));
        QVERIFY(!skin.contains(u"menuBarLabelColor"));
        // The "#" notation is accepted as well and is stored as written, without being turned into
        // the 0x form.
        QCOMPARE(skin.get(u"color").toString(), QStringLiteral("#ABCDEF"));
        QVERIFY(skin.contains(u"textShadowColor")); // the missing second colour: present and empty
        QCOMPARE(skin.get(u"textShadowColor").toString(), QString());
        QVERIFY(!skin.contains(u"viewColor")); // the record is replaced whole
    }

    // The logo rule follows the first screen's size, the first showing
    // included (1024 x 800 at start: shown; a small window: hidden).
    void logoFollowsTheScreenSize()
    {
        JoinRig rig;
        entry::Welcome *w = rig.welcome();
        QVERIFY(w);
        // Polled, because the size reaches the screen through events after the window is shown or
        // resized.
        QTRY_VERIFY(w->img_Logo->isVisibleTo(w));
        rig.app->window()->resize(900, 600);
        QTRY_VERIFY(!w->img_Logo->isVisibleTo(w));
        // Growing again must bring the logo back: the rule works in both directions.
        rig.app->window()->resize(1280, 900);
        QTRY_VERIFY(w->img_Logo->isVisibleTo(w));
    }

    // The splash against a hostile account domain: each fetch ends at its
    // cap or the picture rule, the process keeps little, and once the splash
    // goes nothing more is fetched.
    void splashAgainstAHostileDomain_data()
    {
        using Mode = testloopback::HostileHttp::Mode;
        // The mode travels through the table as an int and is cast back in the test, which spares
        // registering the enum as a column type.
        QTest::addColumn<int>("sheet");
        QTest::addColumn<bool>("hugePieces");
        QTest::addRow("an endless header line") << int(Mode::EndlessHeader) << false;
        QTest::addRow("an endless chunked sheet") << int(Mode::EndlessChunked) << false;
        QTest::addRow("a declared 1 GB sheet") << int(Mode::DeclaredHuge) << false;
        // The sheet is simply not found in this row, so the result depends on the pictures alone.
        QTest::addRow("pieces of 5000x5000") << int(Mode::NotFound) << true;
    }
    void splashAgainstAHostileDomain()
    {
        using Mode = testloopback::HostileHttp::Mode;
        QFETCH(int, sheet);
        QFETCH(bool, hugePieces);
        JoinRig rig;
        testloopback::HostileHttp peer;
        peer.set(QStringLiteral("/skins/x/customSkin.css"), Mode(sheet));
        if (hugePieces) {
            // At one bit a pixel, 25 million pixels take about 3 MB here and an all-zero picture
            // compresses to a small file, so the download passes and the rule on picture size has
            // to stop it.
            QImage huge(5000, 5000, QImage::Format_Mono);
            huge.fill(0);
            QByteArray png;
            QBuffer out(&png);
            QVERIFY(huge.save(&out, "PNG"));
            for (const QString &piece : MeetingBackground::pieceNames())
                peer.set(QStringLiteral("/skins/x/%1.png").arg(piece), png);
        } else {
            // Without huge pictures, every piece misbehaves in the same way as the sheet, so all
            // the fetches of the splash are put to the test.
            for (const QString &piece : MeetingBackground::pieceNames())
                peer.set(QStringLiteral("/skins/x/%1.png").arg(piece), Mode(sheet));
        }
        // Measured after the peer has its pictures, so their memory is not counted as growth.
        const long long heapBefore = testloopback::heapInUseBytes();
        rig.app->s_skinPath = peer.url(QStringLiteral("/skins/x/"));
        rig.app->navigator()->pushView(QStringLiteral("MeetingAutoJoin"));
        auto *splash = qobject_cast<entry::MeetingAutoJoin *>(rig.app->navigator()->activeView());
        QVERIFY(splash && splash->background());
        // Nothing may be pending before the fetches have begun either, so the count is needed too:
        // seven requests are the sheet and the pieces.
        QVERIFY(rig.runUntil([&] { return splash->background()->pending() == 0 && peer.requests().size() == 7; }));
        for (const QString &piece : MeetingBackground::pieceNames())
            QVERIFY(!splash->background()->piece(piece)->isVisibleTo(splash));
        QVERIFY(!rig.app->o_skinSettings.contains(u"chromeColor"));
        const long long grown = testloopback::heapInUseBytes() - heapBefore;
        // The shift comes before the comparison: the limit is 20 times 1048576, or 20971520 bytes,
        // far below the declared gigabyte.
        QVERIFY2(grown < 20 << 20, qPrintable(QString::number(grown)));
        // The splash goes: nothing more is asked.
        rig.app->navigator()->popView();
        const int asked = peer.connections();
        // The condition is never true, so this runs for the full 300 ms and gives any late fetch
        // the chance to show up in the count of connections.
        rig.runUntil([] { return false; }, 300);
        QCOMPARE(peer.connections(), asked);
    }

    // The splash's sheet from a domain that never answers: the fetch ends
    // when the splash goes, and nothing reaches the skin after.
    void splashSheetEndsWithTheSplash()
    {
        JoinRig rig;
        testloopback::HostileHttp peer;
        peer.set(QStringLiteral("/skins/x/customSkin.css"), testloopback::HostileHttp::Mode::Silent);
        rig.app->s_skinPath = peer.url(QStringLiteral("/skins/x/"));
        rig.app->navigator()->pushView(QStringLiteral("MeetingAutoJoin"));
        // The splash must go while its request is under way; popping it before the request arrived
        // would test nothing.
        QVERIFY(rig.runUntil([&] { return peer.requests().contains(u"/skins/x/customSkin.css"); }));
        rig.app->navigator()->popView();
        rig.runUntil([] { return false; }, 200);
        // An answer that wrote to the settings after the splash was gone would leave this key
        // behind.
        QVERIFY(!rig.app->o_skinSettings.contains(u"chromeColor"));
    }

    // The skin files of the account's domain come from where the host map
    // points it, never from the domain itself.
    void skinFollowsTheHostMap()
    {
        JoinRig rig;
        testloopback::HostileHttp peer;
        peer.set(QStringLiteral("/skins/acme/customSkin.css"), QByteArray(".menuBar { color: 0x112233,0x445566 }"));
        // Names under .invalid never resolve, so a request that arrives at the peer can only have
        // come through the host map.
        HostMap::shared().add(QStringLiteral("acme.invalid"), peer.hostPort());
        const auto unset = qScopeGuard([] { HostMap::shared().clear(); });
        rig.app->s_domainSkinPath = QStringLiteral("http://acme.invalid/skins/acme/");
        // With no skin path for the meeting, the domain's path is the one to load from.
        rig.app->s_meetingSkinPath.clear();
        rig.app->loadSkin();
        QVERIFY(rig.runUntil([&] { return rig.app->o_skinSettings.contains(u"chromeColor"); }));
        QCOMPARE(rig.app->o_skinSettings.get(u"chromeColor").toString(), QStringLiteral("0x112233"));
        QVERIFY(peer.requests().contains(u"/skins/acme/customSkin.css"));
    }

    void savedDepositions()
    {
        JoinRig rig;
        // A plain view in the reader's place keeps the data handed to it, which is all this test
        // looks at.
        ui::ViewRegistry::instance().add(QStringLiteral("TranscriptReader"), [] { return new ui::View(QStringLiteral("TranscriptReader")); });
        entry::Welcome *w = rig.welcome();
        // With an empty store the first screen offers no saved depositions.
        QVERIFY(!w->btn_SavedDepos->isVisibleTo(w));
        QVERIFY(!w->savedRow->isVisibleTo(w));
        const QString id = rig.store->createTranscript(
            QStringLiteral("Smith v. Jones"), {MobileLineObject(amf::Value::record({{"buffer", "Q. Where were you?"}, {"pagenum", 1}, {"linenum", 1}}))});
        // The menu is shown again because the transcript was stored behind the screen's back;
        // showing it is what looks at the store anew.
        w->showMainMenu();
        QVERIFY(w->btn_SavedDepos->isVisibleTo(w));
        QVERIFY(!w->btn_SavedFiles->isVisibleTo(w));
        QVERIFY(!w->li_Transcripts && !w->li_SavedFiles); // made when first opened
        w->openSavedDepositions();
        QVERIFY(w->li_Transcripts->isVisibleTo(w));
        QCOMPARE(w->li_Transcripts->count(), 1);
        // Opening the list selects nothing, and both buttons need a selected row.
        QVERIFY(!w->deleteStored_btn->isEnabled() && !w->loadStored_btn->isEnabled());
        w->li_Transcripts->setCurrentRow(0);
        QVERIFY(w->deleteStored_btn->isEnabled() && w->loadStored_btn->isEnabled());
        // Delete asks once; a second Delete while it is open does nothing; "No" keeps it.
        w->deleteStored_btn->click();
        w->deleteStored_btn->click();
        auto questions = rig.app->window()->findChildren<brevaxis::overlays::QuestionPopup *>();
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions[0]->lbl_Message->text(), QStringLiteral("Are you sure you want to delete this transcript?"));
        questions[0]->btn_No->click();
        // Gives the answered question a moment to be handled, so that a wrong deletion would have
        // happened before the count below.
        QTest::qWait(20);
        QCOMPARE(rig.store->transcriptList().size(), 1);
        // Open hands the reader the rows, the id and the title.
        w->li_Transcripts->setCurrentRow(0);
        w->loadStored_btn->click();
        QCOMPARE(rig.app->navigator()->activeViewName(), QStringLiteral("TranscriptReader"));
        const amf::Value data = rig.app->navigator()->activeView()->data();
        QCOMPARE(data.get(u"s_ID").toString(), id);
        QCOMPARE(data.get(u"s_Title").toString(), QStringLiteral("Smith v. Jones"));
        // One stored line must arrive as one row, with its text unchanged.
        QCOMPARE(data.get(u"ac_Content").size(), 1);
        QCOMPARE(data.get(u"ac_Content").at(0).get(u"buffer").toString(), QStringLiteral("Q. Where were you?"));
        rig.app->navigator()->popView();
        // Fetched again, as the first screen may be a new object after the reader was pushed over
        // it and popped.
        w = rig.welcome();
        w->openSavedDepositions();
        w->li_Transcripts->setCurrentRow(0);
        w->deleteStored_btn->click();
        // Waiting for exactly one popup ensures that the question answered earlier is gone and
        // that the one clicked next is new.
        QTRY_COMPARE(rig.app->window()->findChildren<brevaxis::overlays::QuestionPopup *>().size(), 1);
        rig.app->window()->findChildren<brevaxis::overlays::QuestionPopup *>()[0]->btn_Yes->click();
        QTRY_COMPARE(rig.store->transcriptList().size(), 0);
        QCOMPARE(w->li_Transcripts->count(), 0);
        // Deleting the selected row takes the selection with it, so the buttons must turn off
        // again.
        QVERIFY(!w->deleteStored_btn->isEnabled() && !w->loadStored_btn->isEnabled());
        w->showMainMenu();
        // With the last transcript gone the menu entry hides, just as at the first start.
        QVERIFY(!w->btn_SavedDepos->isVisibleTo(w));
    }

    // The end date is the server's UTC text, read without the local zone.
    void endDateRule_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("ended");
        // "now" is 2026-03-29 01:00 UTC, the night Europe's clocks go forward.
        QTest::addRow("an hour later") << "2026-03-29 02:00:00" << false;
        // In Berlin the clocks jump from 02:00 to 03:00 that night, so 02:30 does not exist there
        // as a local time. Read as UTC it is an ordinary moment, 90 minutes after "now".
        QTest::addRow("a wall time in a daylight-saving gap") << "2026-03-29 02:30:00" << false;
        QTest::addRow("one-digit fields") << "2026-3-29 2:0:0" << false;
        QTest::addRow("a minute before") << "2026-03-29 00:59:00" << true;
        // The limit itself counts as ended: the meeting is open only while its end lies after
        // "now".
        QTest::addRow("at the very moment") << "2026-03-29 01:00:00" << true;
        // The all-zero date and the empty text both mean that no end is set, so the meeting stays
        // open.
        QTest::addRow("none set") << "0000-00-00 00:00:00" << false;
        QTest::addRow("empty") << "" << false;
        // Text that is present but cannot be read closes the meeting instead of leaving it open
        // without an end.
        QTest::addRow("unreadable") << "soon" << true;
    }
    void endDateRule()
    {
        QFETCH(QString, end);
        QFETCH(bool, ended);
        const QByteArray zone = qgetenv("TZ");
        // Makes the local zone one with a gap at the tested hour; in a zone without it, a reading
        // in local time could pass unnoticed.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        const QDateTime now(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC);
        // The result is kept and compared only after the zone is set back, because a failing
        // comparison returns at once and would leave the Berlin zone in place for later tests.
        const bool result = entry::Welcome::hasEnded(amf::Value(end), now);
        qputenv("TZ", zone);
        tzset();
        QCOMPARE(result, ended);
    }

    void keyStepErrors()
    {
        JoinRig rig;
        rig.typeKeyAndName(QStringLiteral("no-such-key"));
        entry::Welcome *w = rig.welcome();
        // The refusal arrives from the network, so the status line is waited for; the checks after
        // it describe the same moment.
        QVERIFY(rig.runUntil([&] { return !w->statusTexts(w->vg_Status).isEmpty(); }));
        QCOMPARE(w->statusTexts(w->vg_Status), QStringList{"Invalid key. Please try again."});
        QCOMPARE(w->yourToken_ti->property("errorString").toString(), QStringLiteral("Invalid key."));
        // The user stays on the key step and can correct the key in place.
        QVERIFY(w->keyStep->isVisible());
        // The next edit clears both.
        QTest::keyClick(w->yourToken_ti, Qt::Key_A);
        // Read directly after the key press, with no waiting: the edit itself clears the message
        // and the field's error.
        QVERIFY(w->statusTexts(w->vg_Status).isEmpty());
        QCOMPARE(w->yourToken_ti->property("errorString").toString(), QString());
    }

    void nameStepErrors()
    {
        JoinRig rig;
        // The lookup fails: the data-server row shows, and the name step asks nothing.
        rig.web.addHandler(QStringLiteral("/getamf.php"), [](const QHttpServerRequest &) {
            // A server error in place of the address leaves the application without a gateway,
            // which is what brings up the data-server row.
            return QHttpServerResponse(QHttpServerResponder::StatusCode::InternalServerError);
        });
        rig.typeKeyAndName(QStringLiteral("k-alpha"));
        entry::Welcome *w = rig.welcome();
        QVERIFY(rig.runUntil([&] { return w->dataRow->isVisibleTo(w); }));
        QVERIFY(!w->isBusy());
        QCOMPARE(w->dataServer_ti->property("errorString").toString(), QStringLiteral("Server Unavailable."));
        QVERIFY(w->statusTexts(w->vg_Status).contains(QString::fromLatin1(entry::Welcome::kDataError)));
        w->yourName_ti->clear();
        // An empty name is refused on the spot, with its message under the name step's own status
        // box.
        w->submitName();
        QCOMPARE(w->statusTexts(w->vg_StatusName), QStringList{"Invalid name. Please try again."});
        QCOMPARE(w->yourName_ti->property("errorString").toString(), QStringLiteral("Invalid Name."));
        // With no data server to ask, the name step reports at once instead of staying busy.
        AMFRemote::setAMFEndpoint({});
        // A valid name this time, so only the missing address can stop the submit.
        w->yourName_ti->setText(QStringLiteral("Ann"));
        w->submitName();
        QVERIFY(!w->isBusy());
        // One line comes from the failed lookup and the second from this submit; the earlier text
        // is not cleared in between.
        QCOMPARE(w->statusTexts(w->vg_Status).count(QString::fromLatin1(entry::Welcome::kDataError)), 2);
        // None of the attempts above may have reached the gateway.
        QVERIFY(rig.gateway.callsOf("getAccount").isEmpty());
    }

    // The first screen's error lines at the window's two shapes: each one
    // whole (as tall as its wrapped text) and centred under the fields.
    void firstScreenErrorsScreenshots_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addRow("1280x800") << QSize(1280, 800);
        QTest::addRow("800x1280") << QSize(800, 1280);
    }
    void firstScreenErrorsScreenshots()
    {
        QFETCH(QSize, size);
        JoinRig rig;
        rig.app->window()->resize(size);
        rig.web.addHandler(QStringLiteral("/getamf.php"), [](const QHttpServerRequest &) {
            return QHttpServerResponse(QHttpServerResponder::StatusCode::InternalServerError);
        });
        rig.typeKeyAndName(QStringLiteral("k-alpha"));
        entry::Welcome *w = rig.welcome();
        QVERIFY(rig.runUntil([&] { return w->dataRow->isVisibleTo(w); }));
        w->yourName_ti->clear();
        w->submitName();
        // Runs for 100 ms so that the new lines are laid out before they are measured.
        rig.runUntil([] { return false; }, 100);
        // Only direct children count, so labels nested deeper inside the boxes are not taken for
        // error lines.
        QList<QLabel *> lines = w->vg_Status->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        lines += w->vg_StatusName->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        // One line from each box: the failed lookup above and the empty name below.
        QCOMPARE(lines.size(), 2);
        for (QLabel *l : lines) {
            // heightForWidth gives the height the wrapped text needs at the label's present width;
            // a smaller label would cut off its last lines.
            QVERIFY2(l->height() >= l->heightForWidth(l->width()), qPrintable(l->text()));
            // Both centres are converted to the first screen's coordinates, as the label and the
            // field have different parents.
            const int middle = l->mapTo(w, l->rect().center()).x();
            const int fields = w->yourName_ti->mapTo(w, w->yourName_ti->rect().center()).x();
            // Two pixels of difference are allowed for rounding when odd and even widths are
            // centred.
            QVERIFY2(qAbs(middle - fields) <= 2, qPrintable(QStringLiteral("%1 at %2, fields at %3").arg(l->text()).arg(middle).arg(fields)));
        }
        QDir().mkpath(QStringLiteral(TELL_BINARY_DIR "/screenshots"));
        QVERIFY(rig.app->window()->grab().save(
            QStringLiteral(TELL_BINARY_DIR "/screenshots/first-screen-errors-%1x%2.png").arg(size.width()).arg(size.height())));
    }

    void screenRequests_data()
    {
        // `showing` is the only view on the stack beforehand, `view` is the name the session asks
        // for, and `stack` is the expected result from bottom to top.
        QTest::addColumn<QString>("showing");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("stack");
        // The splash and the chat give way to the webcams, while the deposition screen in the
        // third row stays underneath.
        QTest::addRow("webcams over the splash clears") << "MeetingAutoJoin" << "Webcams" << QStringList{"Webcams"};
        QTest::addRow("webcams over chat clears") << "Chat" << "Webcams" << QStringList{"Webcams"};
        QTest::addRow("webcams over the deposition screen pushes")
            << "com.brevaxis.views.TranscriptHorizontal" << "Webcams"
            << QStringList{"com.brevaxis.views.TranscriptHorizontal", "Webcams"};
        // The short name in the request, "Transcript", leads to a view registered under a longer
        // one, so the stack shows the long name.
        QTest::addRow("transcript over webcams pushes") << "Webcams" << "Transcript"
                                                        << QStringList{"Webcams", "com.brevaxis.views.TranscriptHorizontal"};
        // Asking for the view already on top must not stack a second copy; the short name has to
        // be recognised as the same view.
        QTest::addRow("vtl over vtl changes nothing") << "kv3.views.VTL" << "VTL" << QStringList{"kv3.views.VTL"};
        QTest::addRow("unknown view changes nothing") << "Webcams" << "Nowhere" << QStringList{"Webcams"};
        QTest::addRow("chat over the name change pushes") << "GuestNameChange" << "Chat" << QStringList{"GuestNameChange", "Chat"};
        QTest::addRow("wait room over the splash") << "MeetingAutoJoin" << "MeetingWaitForHost" << QStringList{"MeetingWaitForHost"};
    }
    void screenRequests()
    {
        QFETCH(QString, showing);
        QFETCH(QString, view);
        QFETCH(QStringList, stack);
        JoinRig rig;
        // Plain screens under the names: this is about the stack, not the
        // screens (the real meeting screens leave without a connected endpoint).
        for (const QString &name :
             {QStringLiteral("Chat"), QStringLiteral("Webcams"), QStringLiteral("kv3.views.VTL"),
              QStringLiteral("com.brevaxis.views.TranscriptHorizontal")})
            ui::ViewRegistry::instance().add(name, [name] { return new ui::View(name); });
        // Clears the first screen away, so the stack holds nothing but the view the row names.
        rig.app->navigator()->popAll();
        rig.app->navigator()->pushView(showing);
        // Called directly with the name, as no session runs in this test.
        rig.app->handleSwitchView(view);
        QStringList got;
        for (const ui::ViewEntry &e : rig.app->navigator()->entries())
            got << e.className;
        QCOMPARE(got, stack);
    }

    void duplicateNameAsksForAnotherName()
    {
        JoinRig rig;
        // Built by hand from the meeting's properties, so the name conflict can be raised without
        // a media server taking part.
        auto *ep = new FMSEndpoint(rig.app.get(), testgateway::DepositionFixtures::properties(rig.meetings[0]), rig.app.get());
        rig.app->o_MediaServer = ep;
        // Comes before the event below: the application has to be told of the endpoint before it
        // can react to what the endpoint reports.
        rig.app->announce(QString::fromLatin1(ApplicationEvent::FMS_ENDPOINT_CREATED));
        // Carries the name the server proposes, which must appear in the field as a starting
        // point.
        ep->dispatchEvent(session::MeetingEvent(session::MeetingEvent::USERS_CHANGE_NAME, QStringLiteral("Ann Witness 2")));
        QCOMPARE(rig.app->navigator()->activeViewName(), QStringLiteral("GuestNameChange"));
        auto *field = rig.app->navigator()->activeView()->findChild<QLineEdit *>(QStringLiteral("lbl_NewUserName"));
        QCOMPARE(field->text(), QStringLiteral("Ann Witness 2"));
        // Its wrapped explanation is whole, not clipped to one line.
        auto *change = qobject_cast<GuestNameChange *>(rig.app->navigator()->activeView());
        QVERIFY(change);
        QLabel *why = change->lbl_ChangeName;
        QTRY_VERIFY(why->isVisible());
        // The label must be at least as tall as its text needs at this width, or the lower lines
        // would be cut off.
        QVERIFY(why->height() >= why->heightForWidth(why->width()));
        field->setText(QStringLiteral("Ann W."));
        rig.app->navigator()->activeView()->findChild<QPushButton *>(QStringLiteral("btn_Submit"))->click();
        QCOMPARE(ep->userName, QStringLiteral("Ann W."));
        // The name screen was pushed over the first screen, so closing it uncovers that one again.
        QCOMPARE(rig.app->navigator()->activeViewName(), QStringLiteral("Welcome"));
    }
};

QTEST_MAIN(TestJoining)
#include "tst_Joining.moc"
