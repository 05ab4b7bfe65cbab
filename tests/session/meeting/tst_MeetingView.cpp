// The standard meeting's base screen over the real application object and
// endpoint, joined to the scripted standard meeting on loopback: the action
// bar's device rules, the panels at the right edge, the connection check, the
// one-time menu hint, the move to the webcams screen, the skin.
#include "exhibits/fileshare/FileShareScreens.h"
#include "StandardMeeting.h"
#include "session/meeting/NavigateMessage.h"
#include "shell/ApplicationLink.h"
#include "shell/services/MeetingBackground.h"
#include "device/ScreenOrientation.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>

using kv3::views::MeetingView;

namespace {
// A meeting screen of the session's own (the participant list, the chat)
// under its class name: the base alone.
class PlainMeetingScreen : public MeetingView {
public:
    explicit PlainMeetingScreen(const QString &name) : MeetingView(name) {}
};

void registerPlain(const QString &name)
{
    if (!ui::ViewRegistry::instance().contains(name))
        ui::ViewRegistry::instance().add(name, [name] { return new PlainMeetingScreen(name); });
}

bool shown(QWidget *w)
{
    return !w->isHidden();
}

void showButtonForTest(QPushButton *b)
{
    b->setVisible(true);
}
} // namespace

class tst_MeetingView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerPlain(QStringLiteral("Chat"));
        registerPlain(QStringLiteral("Users"));
        registerPlain(QStringLiteral("test.Over"));
    }

    void deviceButtons_data()
    {
        QTest::addColumn<bool>("hasMic");
        QTest::addColumn<bool>("hasVideo");
        QTest::addColumn<bool>("canToggleMic");
        QTest::addColumn<bool>("canToggleCam");
        QTest::addColumn<bool>("audioForHosts");
        QTest::addColumn<bool>("videoForHosts");
        QTest::addColumn<bool>("sending"); // the microphone sends as the screen is added
        QTest::addColumn<bool>("micShown");
        QTest::addColumn<bool>("camShown");
        QTest::addRow("both devices") << true << true << true << true << false << false << false << true << true;
        QTest::addRow("no microphone") << false << true << true << true << false << false << false << false << true;
        QTest::addRow("no camera") << true << false << true << true << false << false << false << true << false;
        QTest::addRow("may not switch") << true << true << false << false << false << false << false << false << false;
        QTest::addRow("reserved for hosts, no devices") << false << false << false << false << true << true << false << true << true;
        QTest::addRow("only audio reserved") << false << false << true << true << true << false << false << true << false;
        // Sending does not keep a button the user may not switch.
        QTest::addRow("sending, may not switch") << true << true << false << true << false << false << true << false << true;
    }
    void deviceButtons()
    {
        QFETCH(bool, hasMic);
        QFETCH(bool, hasVideo);
        QFETCH(bool, canToggleMic);
        QFETCH(bool, canToggleCam);
        QFETCH(bool, audioForHosts);
        QFETCH(bool, videoForHosts);
        QFETCH(bool, sending);
        QFETCH(bool, micShown);
        QFETCH(bool, camShown);
        StandardMeeting m([&](FMSEndpoint &e) {
            e.hasMic = hasMic;
            e.hasVideo = hasVideo;
            e.canToggleMic = canToggleMic;
            e.canToggleCam = canToggleCam;
            e.restrictAudioToHost = audioForHosts;
            e.restrictVideoToHost = videoForHosts;
        });
        m.ep->micMuted = !sending;
        MeetingView *v = m.show();
        QVERIFY(v);
        QCOMPARE(shown(v->btn_OpenMic), micShown);
        QCOMPARE(shown(v->btn_OpenCam), camShown);
        QCOMPARE(v->btn_OpenMic->text(), sending ? QStringLiteral("Mic on") : QStringLiteral("Mic off"));
        // The server lets Gus send video: a camera turns the window landscape.
        QCOMPARE(m.app->orientation()->aspectRatio(), hasVideo ? QStringLiteral("landscape") : m.app->s_AspectRatio());
        QCOMPARE(v->lbl_MeetingName->text(), QStringLiteral("Quarterly review"));
        QCOMPARE(v->btn_CurLayout->text(), QStringLiteral("Menu"));
    }

    // The rights the server changes move the buttons and close the panels.
    void serverRightsMoveButtonsAndPanels()
    {
        StandardMeeting m;
        MeetingView *v = m.show();
        QVERIFY(v);
        v->btn_OpenCam->click();
        v->btn_OpenMic->click();
        QWidget *cam = v->mc_MainCamControls();
        QWidget *mic = v->mc_MainMicControls();
        QVERIFY(cam && mic); // both open at once
        QCOMPARE(cam->size(), QSize(370, 250));
        QCOMPARE(mic->size(), QSize(610, 200));
        for (QWidget *panel : {cam, mic}) {
            QCOMPARE(panel->parentWidget(), v);
            QCOMPARE(panel->geometry().right(), v->width() - 1);
            QCOMPARE(panel->y(), v->content->y());
        }
        QCOMPARE(m.app->orientation()->aspectRatio(), QStringLiteral("landscape"));
        m.meeting->singleUpdate(QStringLiteral("u-2"), QStringLiteral("hasSWVideo"), false);
        QTRY_VERIFY(!v->mc_MainCamControls());
        QVERIFY(!shown(v->btn_OpenCam));
        QCOMPARE(m.app->orientation()->aspectRatio(), m.app->s_AspectRatio());
        QVERIFY(v->mc_MainMicControls()); // the microphone's panel stays
        m.meeting->singleUpdate(QStringLiteral("u-2"), QStringLiteral("hasMicrophoneStream"), 0);
        QTRY_VERIFY(!v->mc_MainMicControls());
        QVERIFY(!shown(v->btn_OpenMic));
        m.meeting->singleUpdate(QStringLiteral("u-2"), QStringLiteral("hasSWVideo"), true);
        QTRY_VERIFY(shown(v->btn_OpenCam));
        QCOMPARE(m.app->orientation()->aspectRatio(), QStringLiteral("landscape"));
        // A second tap closes a panel.
        v->btn_OpenCam->click();
        QVERIFY(v->mc_MainCamControls());
        v->btn_OpenCam->click();
        QVERIFY(!v->mc_MainCamControls());
        // Exit leaves at once, without asking.
        v->btn_Exit->click();
        QCOMPARE(m.appEvents, QStringList{QStringLiteral("ExitApp")});
        QCOMPARE(m.app->navigator()->activeViewName(), QStringLiteral("Welcome"));
    }

    // A withdrawn download right hides the file-share button.
    void downloadWithdrawn()
    {
        StandardMeeting m([](FMSEndpoint &e) { e.canDownload = true; });
        MeetingView *v = m.show();
        QTRY_VERIFY(m.ep->canDownload);
        QVERIFY(shown(v->btn_Files)); // the webcams screen shows it while downloads are allowed
        m.meeting->singleUpdate(QStringLiteral("u-2"), QStringLiteral("CanDownload"), 0);
        QTRY_VERIFY(!shown(v->btn_Files));
    }

    void linkTitleNamesTheMeeting_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("title");
        QTest::addRow("link with a title") << "tellarion:acme.example/meeting/id=m-42&title=Board%20call" << "Board call";
        QTest::addRow("link with an empty title") << "tellarion:acme.example/meeting/id=m-42&title=" << "Quarterly review";
    }
    void linkTitleNamesTheMeeting()
    {
        QFETCH(QString, link);
        QFETCH(QString, title);
        StandardMeeting m;
        m.app->o_AppLink = std::make_shared<ApplicationLink>(QString(), link);
        MeetingView *v = m.show();
        QCOMPARE(v->lbl_MeetingName->text(), title);
        QCOMPARE(v->meetingName(), title);
    }

    // Each activation checks the connection, the return to a screen too.
    void activationChecksTheConnection()
    {
        StandardMeeting m;
        QVERIFY(m.show());
        QVERIFY(m.appEvents.isEmpty());
        m.app->navigator()->pushView(QStringLiteral("test.Over"));
        QVERIFY(m.appEvents.isEmpty());
        m.ep->disconnect();
        m.app->navigator()->popView(); // back to Webcams, no longer connected
        QCOMPARE(m.appEvents, QStringList{QStringLiteral("ExitApp")});
        QCOMPARE(m.app->navigator()->activeViewName(), QStringLiteral("Welcome"));
    }

    // The hint shows once per installation: on the first activation with
    // the menu button visible, never again, also after a restart.
    void menuHintOnce()
    {
        QTemporaryDir device;
        {
            StandardMeeting m({}, device.path());
            QVERIFY(!m.app->o_userSettings.contains(u"hideNavCallout"));
            MeetingView *v = m.show();
            auto *hint = v->navigateMessage();
            QVERIFY(hint);
            QVERIFY(hint->isOpen());
            QVERIFY(hint->isModal());
            QCOMPARE(hint->anchor(), v->btn_CurLayout);
            QCOMPARE(hint->label->text(), QStringLiteral("There are multiple views to choose from. Click here to change views."));
            QVERIFY(m.app->o_userSettings.contains(u"hideNavCallout"));
            hint->btn_Close->click();
            QTRY_VERIFY(!v->navigateMessage());
            QVERIFY(!m.show()->navigateMessage());
            m.app->save();
        }
        {
            StandardMeeting m({}, device.path());
            QVERIFY(m.app->o_userSettings.contains(u"hideNavCallout"));
            QVERIFY(!m.show()->navigateMessage());
        }
        // Whatever the key's value: its presence is enough.
        StandardMeeting fresh;
        fresh.app->o_userSettings.set(QStringLiteral("hideNavCallout"), amf::Value(false));
        QVERIFY(!fresh.show()->navigateMessage());
    }

    void withdrawnScreenMovesToWebcams_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("landsOn");
        QTest::addRow("chat withdrawn on the chat") << "Chat" << "Meet_EnableChat" << "Webcams";
        QTest::addRow("list withdrawn on the list") << "Users" << "Meet_EnableUserList" << "Webcams";
        QTest::addRow("list withdrawn on the chat") << "Chat" << "Meet_EnableUserList" << "Chat";
        QTest::addRow("chat withdrawn on the list") << "Users" << "Meet_EnableChat" << "Users";
    }
    void withdrawnScreenMovesToWebcams()
    {
        QFETCH(QString, screen);
        QFETCH(QString, key);
        QFETCH(QString, landsOn);
        StandardMeeting m;
        QVERIFY(m.show(screen));
        QTRY_VERIFY(m.ep->canChat && m.ep->canUserList);
        amf::Value info = m.meeting->meetingInfo();
        info.set(key, amf::Value(QStringLiteral("0")));
        m.meeting->sendMeetingInfo(info);
        QTRY_VERIFY(key == u"Meet_EnableChat" ? !m.ep->canChat : !m.ep->canUserList);
        QCOMPARE(m.app->navigator()->activeViewName(), landsOn);
        QCOMPARE(m.app->navigator()->length(), 1);
    }

    // The file browser pushed over a screen by the file-share button: no
    // connection check, no hint, "Close" pops it, and so does a withdrawn
    // download right.
    void fileShareScreens()
    {
        exhibits::registerFileShareScreens();
        StandardMeeting m([](FMSEndpoint &e) { e.canDownload = true; });
        m.app->navigator()->popAll();
        m.app->navigator()->pushView(QStringLiteral("test.Over"));
        m.app->o_userSettings.remove(u"hideNavCallout");
        MeetingView *over = m.active();
        QVERIFY(over);
        showButtonForTest(over->btn_Files);
        over->btn_Files->click();
        MeetingView *files = m.active();
        QVERIFY(files);
        QCOMPARE(files->className(), QStringLiteral("FileBrowser"));
        QCOMPARE(files->btn_CurLayout->text(), QStringLiteral("Close"));
        QVERIFY(!files->navigateMessage());
        QVERIFY(!m.app->o_userSettings.contains(u"hideNavCallout"));
        files->btn_CurLayout->click();
        QCOMPARE(m.app->navigator()->activeViewName(), QStringLiteral("Over"));
        m.active()->btn_Files->click();
        QCOMPARE(m.app->navigator()->activeViewName(), QStringLiteral("FileBrowser"));
        m.meeting->singleUpdate(QStringLiteral("u-2"), QStringLiteral("CanDownload"), 0);
        QTRY_COMPARE(m.app->navigator()->activeViewName(), QStringLiteral("Over"));
        QVERIFY(m.appEvents.isEmpty());
    }

    // The skin's colour, and its one background picture moving from screen
    // to screen, owned by the application throughout.
    void skinBackgroundAndColour()
    {
        StandardMeeting m;
        auto *background = new MeetingBackground();
        m.app->setBackground(background);
        m.app->o_skinSettings.set(QStringLiteral("viewColor"), amf::Value(QStringLiteral("0x336699")));
        QPointer<MeetingBackground> bg(background);
        MeetingView *first = m.show();
        QCOMPARE(first->palette().color(QPalette::Window), QColor(0x33, 0x66, 0x99));
        QCOMPARE(bg->parentWidget(), first);
        QCOMPARE(first->children().indexOf(bg.data()) >= 0, true);
        QCOMPARE(bg->geometry(), first->rect());
        m.app->navigator()->pushView(QStringLiteral("Chat"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(bg); // the first screen went, the picture stayed
        QCOMPARE(bg->parentWidget(), m.app->navigator()->activeView());
        m.app->navigator()->popAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(bg);
        QCOMPARE(m.app->mb_BG, bg.data());
        // Without the key: white.
        m.app->o_skinSettings.remove(u"viewColor");
        QCOMPARE(m.show()->palette().color(QPalette::Window), QColor(Qt::white));
    }

    // Without a meeting the screen hears nothing, and its activation leaves.
    void withoutEndpoint()
    {
        StandardMeeting m;
        m.app->o_MediaServer = nullptr;
        m.app->navigator()->pushView(QStringLiteral("test.Over"));
        QCOMPARE(m.appEvents, QStringList{QStringLiteral("ExitApp")});
        QCOMPARE(m.app->navigator()->activeViewName(), QStringLiteral("Welcome"));
        QVERIFY(m.app->window()->findChildren<kv3::overlays::NavigateMessage *>().isEmpty());
        m.app->o_MediaServer = m.ep;
    }

    // The menu button calls the opener the navigation sets; the callout the
    // opener hands back closes on the second tap and with the screen.
    void menuOpener()
    {
        StandardMeeting m;
        QList<QString> openedFor;
        QPointer<ui::Callout> opened;
        MeetingView::setNavigationOpener([&](MeetingView &view) {
            openedFor << view.className();
            opened = new ui::Callout;
            opened->setContent(new QLabel(QStringLiteral("menu")));
            opened->open(view.btn_CurLayout, false);
            view.setNavCallout(opened);
        });
        MeetingView *v = m.show();
        v->btn_CurLayout->click();
        QCOMPARE(openedFor, QList<QString>{QStringLiteral("Webcams")});
        QVERIFY(opened && opened->isOpen());
        v->btn_CurLayout->click();
        QVERIFY(!opened || !opened->isOpen());
        QCOMPARE(openedFor.size(), 1);
        v->btn_CurLayout->click();
        QVERIFY(opened && opened->isOpen());
        m.app->navigator()->popAll();
        QVERIFY(!opened || !opened->isOpen());
        MeetingView::setNavigationOpener({});
        m.show()->btn_CurLayout->click(); // no opener: nothing
        QCOMPARE(openedFor.size(), 2);
    }
};

QTEST_MAIN(tst_MeetingView)
#include "tst_MeetingView.moc"
