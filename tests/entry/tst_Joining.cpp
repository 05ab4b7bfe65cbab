// Joining a deposition from the first screen and by the joiner: the key and
// name steps, the properties request, the endpoint's fields, the splash's
// colours, the screen requests of the session, and every failure ending on
// the first screen with its text and no busy state left.
#include "JoinRig.h"
#include "entry/DepositionJoiner.h"
#include "entry/MeetingAutoJoin.h"
#include "session/MeetingEvent.h"
#include "shell/services/MeetingBackground.h"
#include "ui/ViewRegistry.h"

#include <QPushButton>

using testgateway::DepositionMeeting;

class TestJoining : public QObject {
    Q_OBJECT
private slots:
    void keyAndNameStepsJoinAndTheSplashTakesTheAccountColours()
    {
        JoinRig rig;
        rig.typeKeyAndName(QStringLiteral("K-Alpha"));
        entry::Welcome *w = rig.welcome();
        QCOMPARE(w->yourToken_ti->text(), QStringLiteral("k-alpha")); // sent and shown lower-cased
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
        QCOMPARE(rig.app->o_skinSettings.get(u"chromeColor").toString(), QStringLiteral("0x8B1A1A"));
        QCOMPARE(rig.app->o_skinSettings.get(u"chromeColorTwo").toString(), QStringLiteral("0x5C0F0F"));
        QCOMPARE(rig.app->o_skinSettings.get(u"menuBarLabelColor").toString(), QStringLiteral("0xFFE4B5"));
        QCOMPARE(rig.app->o_skinSettings.get(u"textShadowColor").toString(), QStringLiteral("0x202020"));
        auto *splash = qobject_cast<entry::MeetingAutoJoin *>(rig.app->navigator()->activeView());
        QVERIFY(splash && splash->background());
        QVERIFY(rig.runUntil([&] { return splash->background()->pending() == 0; }));
        QVERIFY(splash->background()->piece("appBackground")->isVisibleTo(splash));
        QVERIFY(!splash->background()->piece("appCenter")->isVisibleTo(splash));
        for (const QString &r : rig.web.requests())
            QVERIFY2(!r.endsWith(u".swf"), qPrintable(r));
        // The session's first screen request replaces the splash.
        ep->dispatchEvent(session::MeetingEvent(session::MeetingEvent::SWITCH_VIEW, QStringLiteral("Transcript")));
        QCOMPARE(rig.app->navigator()->activeViewName(), QStringLiteral("TranscriptHorizontal"));
        QCOMPARE(rig.app->navigator()->length(), 1);
        // Leaving returns to the first screen and drops the session.
        rig.app->announce(QString::fromLatin1(ApplicationEvent::EXIT_APP));
        QCOMPARE(rig.app->navigator()->activeViewName(), QStringLiteral("Welcome"));
        QVERIFY(!rig.app->o_MediaServer);
        QVERIFY(rig.runUntil([&] { return rig.mediaEvents.contains(u"disconnect"); }));
        QVERIFY(!rig.app->o_userSettings.contains(u"lastDepoKey")); // in the keychain only
    }

    void failuresEndOnWelcome_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("text");
        QTest::addRow("key answered false") << "key" << entry::DepositionJoiner::kKeyNotActive;
        QTest::addRow("meeting ended") << "ended" << entry::DepositionJoiner::kMeetingClosed;
        QTest::addRow("properties fault") << "fault" << "properties are down";
        QTest::addRow("server closes the meeting") << "close" << "Connection lost.";
        QTest::addRow("server rejects the connection") << "reject" << "The meeting is full.";
    }
    void failuresEndOnWelcome()
    {
        QFETCH(QString, failure);
        QFETCH(QString, text);
        JoinRig rig([&](DepositionMeeting &m) { m.enableJoin = failure != u"ended"; });
        if (failure == u"key")
            rig.gateway.script("meeting.Guest", "validateDepoToken", testgateway::ScriptedAnswer::value(false));
        if (failure == u"fault")
            rig.gateway.script("meeting.Guest", "getMeetingProperties",
                               testgateway::ScriptedAnswer::faultOf("E", "properties are down", "gateway.php #Down"));
        if (failure == u"reject")
            rig.media.findApplication(QStringLiteral("depo/101"))->rejectConnects(QStringLiteral("The meeting is full."));
        rig.typeKeyAndName(QStringLiteral("k-alpha"));
        QVERIFY(rig.runUntil([&] { return rig.welcome() && rig.welcome()->nameStep->isVisible() && !rig.welcome()->isBusy(); }));
        rig.welcome()->submitName();
        if (failure == u"close") {
            QVERIFY(rig.runUntil([&] { return rig.media.clients().size() == 1 && rig.mediaEvents.contains(u"connect"); }));
            QTest::qWait(100);
            rig.media.clients().first()->close();
        }
        QVERIFY(rig.runUntil([&] { return rig.popupText().contains(text); }));
        QCOMPARE(rig.app->navigator()->activeViewName(), QStringLiteral("Welcome"));
        QCOMPARE(rig.app->navigator()->length(), 1);
        QVERIFY(!rig.app->o_MediaServer);
        QVERIFY(!rig.welcome()->isBusy());
        QVERIFY(rig.welcome()->submitName_btn->isEnabled());
    }

    void splashDropsWhatIsNotAColour()
    {
        JoinRig rig;
        testpeer::SkinColours bad;
        bad.menuBar = QStringLiteral("0x112233,url(http://evil.example/x)");
        bad.menuBarLabel = QStringLiteral("expression(alert(1))");
        bad.label = QStringLiteral("#ABCDEF");
        testpeer::SkinFolder::add(rig.web, QStringLiteral("/skins/bad/"), bad);
        rig.app->o_skinSettings = amf::Value::record({{"viewColor", "0x000000"}});
        rig.app->s_skinPath = rig.web.url(QStringLiteral("/skins/bad/"));
        rig.app->navigator()->pushView(QStringLiteral("MeetingAutoJoin"));
        QVERIFY(rig.runUntil([&] { return rig.app->o_skinSettings.contains(u"chromeColor"); }));
        const amf::Value &skin = rig.app->o_skinSettings;
        QCOMPARE(skin.get(u"chromeColor").toString(), QStringLiteral("0x112233"));
        QVERIFY(!skin.contains(u"chromeColorTwo"));
        QVERIFY(!skin.contains(u"menuBarLabelColor"));
        QCOMPARE(skin.get(u"color").toString(), QStringLiteral("#ABCDEF"));
        QVERIFY(skin.contains(u"textShadowColor")); // the missing second colour: present and empty
        QCOMPARE(skin.get(u"textShadowColor").toString(), QString());
        QVERIFY(!skin.contains(u"viewColor")); // the record is replaced whole
    }

    void keyStepErrors()
    {
        JoinRig rig;
        rig.typeKeyAndName(QStringLiteral("no-such-key"));
        entry::Welcome *w = rig.welcome();
        QVERIFY(rig.runUntil([&] { return !w->statusTexts(w->vg_Status).isEmpty(); }));
        QCOMPARE(w->statusTexts(w->vg_Status), QStringList{"Invalid key. Please try again."});
        QCOMPARE(w->yourToken_ti->property("errorString").toString(), QStringLiteral("Invalid key."));
        QVERIFY(w->keyStep->isVisible());
        // The next edit clears both.
        QTest::keyClick(w->yourToken_ti, Qt::Key_A);
        QVERIFY(w->statusTexts(w->vg_Status).isEmpty());
        QCOMPARE(w->yourToken_ti->property("errorString").toString(), QString());
    }

    void nameStepErrors()
    {
        JoinRig rig;
        // The lookup fails: the data-server row shows, and the name step asks nothing.
        rig.web.addHandler(QStringLiteral("/getamf.php"), [](const QHttpServerRequest &) {
            return QHttpServerResponse(QHttpServerResponder::StatusCode::InternalServerError);
        });
        rig.typeKeyAndName(QStringLiteral("k-alpha"));
        entry::Welcome *w = rig.welcome();
        QVERIFY(rig.runUntil([&] { return w->dataRow->isVisibleTo(w); }));
        QVERIFY(!w->isBusy());
        QCOMPARE(w->dataServer_ti->property("errorString").toString(), QStringLiteral("Server Unavailable."));
        QVERIFY(w->statusTexts(w->vg_Status).contains(QString::fromLatin1(entry::Welcome::kDataError)));
        w->yourName_ti->clear();
        w->submitName();
        QCOMPARE(w->statusTexts(w->vg_StatusName), QStringList{"Invalid name. Please try again."});
        QCOMPARE(w->yourName_ti->property("errorString").toString(), QStringLiteral("Invalid Name."));
        // With no data server to ask, the name step reports at once instead of staying busy.
        AMFRemote::setAMFEndpoint({});
        w->yourName_ti->setText(QStringLiteral("Ann"));
        w->submitName();
        QVERIFY(!w->isBusy());
        QCOMPARE(w->statusTexts(w->vg_Status).count(QString::fromLatin1(entry::Welcome::kDataError)), 2);
        QVERIFY(rig.gateway.callsOf("getAccount").isEmpty());
    }

    void screenRequests_data()
    {
        QTest::addColumn<QString>("showing");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("stack");
        QTest::addRow("webcams over the splash clears") << "MeetingAutoJoin" << "Webcams" << QStringList{"Webcams"};
        QTest::addRow("webcams over chat clears") << "Chat" << "Webcams" << QStringList{"Webcams"};
        QTest::addRow("webcams over the deposition screen pushes")
            << "com.brevaxis.views.TranscriptHorizontal" << "Webcams"
            << QStringList{"com.brevaxis.views.TranscriptHorizontal", "Webcams"};
        QTest::addRow("transcript over webcams pushes") << "Webcams" << "Transcript"
                                                        << QStringList{"Webcams", "com.brevaxis.views.TranscriptHorizontal"};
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
        ui::ViewRegistry::instance().add(QStringLiteral("Chat"), [] { return new ui::View(QStringLiteral("Chat")); });
        rig.app->navigator()->popAll();
        rig.app->navigator()->pushView(showing);
        rig.app->handleSwitchView(view);
        QStringList got;
        for (const ui::ViewEntry &e : rig.app->navigator()->entries())
            got << e.className;
        QCOMPARE(got, stack);
    }

    void duplicateNameAsksForAnotherName()
    {
        JoinRig rig;
        auto *ep = new FMSEndpoint(rig.app.get(), testgateway::DepositionFixtures::properties(rig.meetings[0]), rig.app.get());
        rig.app->o_MediaServer = ep;
        rig.app->announce(QString::fromLatin1(ApplicationEvent::FMS_ENDPOINT_CREATED));
        ep->dispatchEvent(session::MeetingEvent(session::MeetingEvent::USERS_CHANGE_NAME, QStringLiteral("Ann Witness 2")));
        QCOMPARE(rig.app->navigator()->activeViewName(), QStringLiteral("GuestNameChange"));
        auto *field = rig.app->navigator()->activeView()->findChild<QLineEdit *>(QStringLiteral("lbl_NewUserName"));
        QCOMPARE(field->text(), QStringLiteral("Ann Witness 2"));
        field->setText(QStringLiteral("Ann W."));
        rig.app->navigator()->activeView()->findChild<QPushButton *>(QStringLiteral("btn_Submit"))->click();
        QCOMPARE(ep->userName, QStringLiteral("Ann W."));
        QCOMPARE(rig.app->navigator()->activeViewName(), QStringLiteral("Welcome"));
    }
};

QTEST_MAIN(TestJoining)
#include "tst_Joining.moc"
