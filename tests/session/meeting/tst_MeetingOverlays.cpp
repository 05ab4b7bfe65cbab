// The host login in front of the reserved devices and the recording
// countdown, over the real application object and endpoint joined to the
// scripted standard meeting, whose server checks the host login's digest.
#include "StandardMeeting.h"
#include "../TraceCapture.h"
#include "session/MeetingEvent.h"
#include "session/meeting/HostLogin.h"
#include "session/meeting/RecDelayMsg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using kv3::overlays::HostLogin;
using kv3::overlays::RecDelayMsg;
using kv3::views::MeetingView;

namespace {
// What is open on the screen: "login", "mic", "cam", joined by "+"; "" for nothing.
QString openOn(const MeetingView *v)
{
    QStringList open;
    if (v->mc_HostLogin())
        open << QStringLiteral("login");
    if (v->mc_MainMicControls())
        open << QStringLiteral("mic");
    if (v->mc_MainCamControls())
        open << QStringLiteral("cam");
    return open.join(u'+');
}

void tap(MeetingView *v, const QString &button)
{
    (button == u"mic" ? v->btn_OpenMic : v->btn_OpenCam)->click();
}
} // namespace

class tst_MeetingOverlays : public QObject {
    Q_OBJECT
private slots:
    void digest_data()
    {
        QTest::addColumn<QString>("userID");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("digest");
        QTest::addRow("password") << "u-2" << "hostpass" << QByteArray("61e75e48c1aeac103a2735b35f58fb3c");
        QTest::addRow("empty password: the id and the colon") << "u-2" << "" << QByteArray("772439b8796a7cffa67d2b4100ae80f9");
        QTest::addRow("low 8 bits per character") << "u-2" << QString::fromUtf8("pässwort€") << QByteArray("067956158eeae5307e2529b4f92c4b08");
        QTest::addRow("above U+00FF, as the join form's") << "7" << QString::fromUtf8("Ł") << QByteArray("75cae25aead91347e1de9c8e3f86b47d");
        QTest::addRow("nothing at all") << "" << "" << QByteArray("853ae90f0351324bd73ea615e6487517");
    }
    void digest()
    {
        QFETCH(QString, userID);
        QFETCH(QString, password);
        QFETCH(QByteArray, digest);
        QCOMPARE(HostLogin::digest(userID, password), digest);
    }

    // Taps on the two buttons, the meeting reserving one or both devices.
    void gate_data()
    {
        QTest::addColumn<bool>("audioForHosts");
        QTest::addColumn<bool>("videoForHosts");
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QStringList>("after"); // what is open after each tap
        using L = QStringList;
        QTest::addRow("reserved microphone: login, then closed") << true << false << L{"mic", "mic"} << L{"login", ""};
        QTest::addRow("login from the camera, microphone reserved too: closes, opens nothing")
            << true << true << L{"cam", "mic"} << L{"login", ""};
        QTest::addRow("only video reserved: the microphone closes the login and toggles its panel")
            << false << true << L{"cam", "mic", "mic"} << L{"login", "mic", ""};
        QTest::addRow("nothing reserved: both panels at once") << false << false << L{"mic", "cam", "mic"} << L{"mic", "mic+cam", "cam"};
    }
    void gate()
    {
        QFETCH(bool, audioForHosts);
        QFETCH(bool, videoForHosts);
        QFETCH(QStringList, taps);
        QFETCH(QStringList, after);
        StandardMeeting m([&](FMSEndpoint &e) {
            e.hasMic = false; // a reserved button shows even without the device
            e.restrictAudioToHost = audioForHosts;
            e.restrictVideoToHost = videoForHosts;
        });
        if (!audioForHosts)
            m.ep->hasMic = true;
        MeetingView *v = m.show();
        QVERIFY(!v->btn_OpenMic->isHidden());
        for (int i = 0; i < taps.size(); ++i) {
            tap(v, taps[i]);
            QCOMPARE(openOn(v), after[i]);
        }
        if (HostLogin *login = v->mc_HostLogin()) {
            QCOMPARE(login->size(), QSize(600, 400));
            QCOMPARE(login->geometry().right(), v->width() - 1);
        }
        QCOMPARE(m.callCount(QStringLiteral("doMobileHostLogin")), 0);
    }

    // A refusal, then the corrected login: the server checks the digest, the
    // panel first asked for opens, and the gate is not asked again.
    void refusalThenSuccessOpensThePanelAskedFor()
    {
        StandardMeeting m([](FMSEndpoint &e) {
            e.restrictAudioToHost = true;
            e.restrictVideoToHost = true;
        });
        MeetingView *v = m.show();
        v->btn_OpenCam->click();
        HostLogin *login = v->mc_HostLogin();
        QVERIFY(login);
        login->hostUserName_txt->setText(QStringLiteral("hana"));
        login->hostPassword_txt->setText(QStringLiteral("wrong"));
        QTest::keyClick(login->hostPassword_txt, Qt::Key_Return);
        QVERIFY(login->loginOutstanding());
        QTRY_VERIFY(!login->loginOutstanding());
        QCOMPARE(login->errorString(), QStringLiteral("Incorrect User Name or Password. Please try again."));
        QCOMPARE(login->hostUserName_txt->property("errorString").toString(), login->errorString());
        QCOMPARE(login->hostPassword_txt->property("errorString").toString(), login->errorString());
        QCOMPARE(m.openPopups().size(), 1);
        QCOMPARE(m.openPopups().first()->lbl_Message->text(), login->errorString());
        QCOMPARE(login->hostUserName_txt->text(), QStringLiteral("hana")); // the fields keep their text
        m.clock.runDue(); // the popup sizes itself on the next frame
        QVERIFY(m.app->window()->grab().save(QStringLiteral(TELL_BINARY_DIR "/host-login-refused.png")));
        QVERIFY(!m.ep->canHost);
        QCOMPARE(openOn(v), QStringLiteral("login"));

        login->hostPassword_txt->setText(QStringLiteral("hostpass"));
        login->btn_LogIn->click();
        QTRY_VERIFY(m.ep->canHost);
        QTRY_COMPARE(openOn(v), QStringLiteral("cam"));
        // What went on the wire: the name and the digest, never the password.
        QCOMPARE(m.callCount(QStringLiteral("doMobileHostLogin")), 2);
        const QList<amf::Value> sent = m.calls.last().second;
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].toString(), QStringLiteral("hana"));
        QCOMPARE(sent[1].toString(), QStringLiteral("61e75e48c1aeac103a2735b35f58fb3c"));
        // The server made Gus a host.
        QCOMPARE(m.meeting->participant(QStringLiteral("u-2"))[u"IsHost"].toBool(), true);
        v->btn_OpenMic->click();
        QCOMPARE(openOn(v), QStringLiteral("mic+cam"));
        QCOMPARE(m.callCount(QStringLiteral("doMobileHostLogin")), 2);
    }

    // Two quick taps send one login; Enter while waiting does nothing either.
    void oneLoginAtATime()
    {
        TraceCapture trace;
        StandardMeeting m([](FMSEndpoint &e) { e.restrictAudioToHost = true; });
        MeetingView *v = m.show();
        v->btn_OpenMic->click();
        HostLogin *login = v->mc_HostLogin();
        QVERIFY(login);
        // Enter in the name moves on to the password; Enter there logs in.
        m.app->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m.app->window()));
        login->hostUserName_txt->setFocus();
        QTest::keyClicks(login->hostUserName_txt, QStringLiteral("hana"));
        QTest::keyClick(login->hostUserName_txt, Qt::Key_Return);
        QVERIFY(login->hostPassword_txt->hasFocus());
        QCOMPARE(m.callCount(QStringLiteral("doMobileHostLogin")), 0);
        QTest::keyClicks(login->hostPassword_txt, QStringLiteral("hostpass"));
        QTest::keyClick(login->hostPassword_txt, Qt::Key_Return);
        login->btn_LogIn->click();
        QTest::keyClick(login->hostPassword_txt, Qt::Key_Return);
        QTRY_COMPARE(openOn(v), QStringLiteral("mic"));
        QCOMPARE(m.callCount(QStringLiteral("doMobileHostLogin")), 1);
        QVERIFY(m.openPopups().isEmpty());
        // Neither the password nor the digest, which would do as well, reach the log.
        QVERIFY(TraceCapture::contains(QStringLiteral("doMobileHostLogin")));
        QVERIFY(!TraceCapture::contains(QStringLiteral("hostpass")));
        QVERIFY(!TraceCapture::contains(QStringLiteral("61e75e48c1aeac103a2735b35f58fb3c")));
    }

    // A login cancelled before its answer: the answer changes nothing.
    void cancelledLoginIgnoresItsAnswer_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("cancelByButton"); // or by a second tap of the reserved button
        QTest::addRow("accepted, cancel button") << "hostpass" << true;
        QTest::addRow("refused, cancel button") << "wrong" << true;
        QTest::addRow("accepted, second tap") << "hostpass" << false;
    }
    void cancelledLoginIgnoresItsAnswer()
    {
        QFETCH(QString, password);
        QFETCH(bool, cancelByButton);
        StandardMeeting m([](FMSEndpoint &e) { e.restrictAudioToHost = true; });
        MeetingView *v = m.show();
        v->btn_OpenMic->click();
        QPointer<HostLogin> login = v->mc_HostLogin();
        login->hostUserName_txt->setText(QStringLiteral("hana"));
        login->hostPassword_txt->setText(password);
        login->btn_LogIn->click();
        if (cancelByButton)
            login->btn_Cancel->click();
        else
            v->btn_OpenMic->click();
        QCOMPARE(openOn(v), QString());
        QStringList statuses;
        m.ep->listen<session::MeetingEvent>(session::MeetingEvent::HOST_LOGIN_STATUS, m.app.get(),
                                            [&statuses](const session::MeetingEvent &e) { statuses << e.data; });
        QTRY_COMPARE(statuses.size(), 1); // the answer came
        QCOMPARE(openOn(v), QString());
        QVERIFY(m.openPopups().isEmpty());
        QVERIFY(!m.ep->canHost);
        QTRY_VERIFY(!login);
        // A new overlay starts idle.
        v->btn_OpenMic->click();
        QVERIFY(v->mc_HostLogin());
        QVERIFY(!v->mc_HostLogin()->loginOutstanding());
    }

    // An empty password is sent too, its digest covering the id and the
    // colon; the server decides (here: refused).
    void emptyFieldsAreSent()
    {
        StandardMeeting m([](FMSEndpoint &e) { e.restrictVideoToHost = true; });
        MeetingView *v = m.show();
        v->btn_OpenCam->click();
        HostLogin *login = v->mc_HostLogin();
        login->btn_LogIn->click();
        QTRY_VERIFY(!login->loginOutstanding());
        QCOMPARE(m.callCount(QStringLiteral("doMobileHostLogin")), 1);
        QCOMPARE(m.calls.last().second.value(0).toString(), QString());
        QCOMPARE(m.calls.last().second.value(1).toString(), QStringLiteral("772439b8796a7cffa67d2b4100ae80f9"));
        QCOMPARE(login->errorString(), QStringLiteral("Incorrect User Name or Password. Please try again."));
        QCOMPARE(openOn(v), QStringLiteral("login"));
    }

    // The countdown on the app's clock: 3, 2, 1, 0 a second apart, then 0
    // until the recording status comes.
    void countdown()
    {
        StandardMeeting m;
        MeetingView *v = m.show();
        QVERIFY(m.serverCalls(QStringLiteral("receiveRecordingDelay"), {3}, [v] { return v->o_RecCntDwn() != nullptr; }));
        RecDelayMsg *msg = v->o_RecCntDwn();
        QCOMPARE(msg->parentWidget(), v);
        QCOMPARE(msg->geometry().center().x(), v->rect().center().x());
        QCOMPARE(msg->geometry().center().y(), v->rect().center().y());
        QStringList shown{msg->recDelay_lbl->text()};
        for (int i = 0; i < 5; ++i) {
            m.clock.advance(999);
            QCOMPARE(msg->recDelay_lbl->text(), shown.last()); // not yet
            m.clock.advance(1);
            if (msg->recDelay_lbl->text() != shown.last())
                shown << msg->recDelay_lbl->text();
        }
        QCOMPARE(shown, (QStringList{"Recording will begin in 3 seconds", "Recording will begin in 2 seconds",
                                     "Recording will begin in 1 seconds", "Recording will begin in 0 seconds"}));
        QVERIFY(!msg->counting());
        QPointer<RecDelayMsg> gone(msg);
        QVERIFY(m.serverCalls(QStringLiteral("receiveRecordingStatus"), {true}, [v] { return !v->o_RecCntDwn(); }));
        QVERIFY(!gone);
    }

    // The countdown box holds its whole text at the window's two shapes, and
    // once the recording runs the title says so.
    void countdownScreenshots_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addRow("1280x800") << QSize(1280, 800);
        QTest::addRow("800x1280") << QSize(800, 1280);
    }
    void countdownScreenshots()
    {
        QFETCH(QSize, size);
        // Without a camera of one's own the window may stand upright.
        StandardMeeting m([](FMSEndpoint &e) { e.hasVideo = false; });
        MeetingView *v = m.show();
        m.app->window()->resize(size);
        QTRY_COMPARE(m.app->window()->size(), size);
        // The hint's backdrop covers the whole window, turned or not.
        for (QWidget *backdrop : m.app->window()->findChildren<QWidget *>(QStringLiteral("popupBackdrop")))
            QTRY_COMPARE(backdrop->geometry(), m.app->window()->rect());
        QVERIFY(!v->lbl_Recording->isVisible());
        QVERIFY(m.serverCalls(QStringLiteral("receiveRecordingDelay"), {12}, [v] { return v->o_RecCntDwn() != nullptr; }));
        RecDelayMsg *msg = v->o_RecCntDwn();
        QCOMPARE(msg->recDelay_lbl->text(), QStringLiteral("Recording will begin in 12 seconds"));
        QVERIFY(msg->recDelay_lbl->width() >= msg->recDelay_lbl->fontMetrics().horizontalAdvance(msg->recDelay_lbl->text()));
        QCOMPARE(msg->geometry().center(), v->rect().center());
        QDir().mkpath(QStringLiteral(TELL_BINARY_DIR "/screenshots"));
        QVERIFY(m.app->window()->grab().save(
            QStringLiteral(TELL_BINARY_DIR "/screenshots/countdown-%1x%2.png").arg(size.width()).arg(size.height())));
        QVERIFY(m.serverCalls(QStringLiteral("receiveRecordingStatus"), {true}, [v] { return !v->o_RecCntDwn(); }));
        QTRY_VERIFY(v->lbl_Recording->isVisible());
        QVERIFY(m.serverCalls(QStringLiteral("receiveRecordingStatus"), {false}, [v] { return !v->lbl_Recording->isVisible(); }));
    }

    // A new delay replaces a countdown; one that is not a positive number
    // removes it and shows none.
    void countdownReplaced_data()
    {
        QTest::addColumn<QString>("second"); // sent as a number when it reads as one
        QTest::addColumn<QString>("shows");  // "" for none
        QTest::addRow("3 after 5") << "3" << "Recording will begin in 3 seconds";
        QTest::addRow("0") << "0" << "";
        QTest::addRow("negative") << "-2" << "";
        QTest::addRow("not a number") << "soon" << "";
    }
    void countdownReplaced()
    {
        QFETCH(QString, second);
        QFETCH(QString, shows);
        bool isNumber = false;
        const double n = second.toDouble(&isNumber);
        const amf::Value sent = isNumber ? amf::Value(n) : amf::Value(second);
        StandardMeeting m;
        MeetingView *v = m.show();
        QVERIFY(m.serverCalls(QStringLiteral("receiveRecordingDelay"), {5}, [v] { return v->o_RecCntDwn() != nullptr; }));
        m.clock.advance(1000);
        QPointer<RecDelayMsg> first(v->o_RecCntDwn());
        QCOMPARE(first->recDelay_lbl->text(), QStringLiteral("Recording will begin in 4 seconds"));
        QVERIFY(m.serverCalls(QStringLiteral("receiveRecordingDelay"), {sent}, [&] { return !first; }));
        if (shows.isEmpty()) {
            QVERIFY(!v->o_RecCntDwn());
            QVERIFY(v->findChildren<RecDelayMsg *>().isEmpty());
        } else {
            QVERIFY(v->o_RecCntDwn());
            QCOMPARE(v->o_RecCntDwn()->recDelay_lbl->text(), shows);
            QCOMPARE(v->findChildren<RecDelayMsg *>().size(), 1);
        }
    }

    // A running countdown does not follow to the next screen.
    void countdownStaysWithItsScreen()
    {
        StandardMeeting m;
        MeetingView *v = m.show();
        QVERIFY(m.serverCalls(QStringLiteral("receiveRecordingDelay"), {10}, [v] { return v->o_RecCntDwn() != nullptr; }));
        auto *next = qobject_cast<MeetingView *>(m.app->navigator()->pushView(QStringLiteral("Webcams")));
        QVERIFY(next);
        QVERIFY(!next->o_RecCntDwn());
        m.clock.advance(3000); // the old screen's timer is gone with it
        QVERIFY(next->findChildren<RecDelayMsg *>().isEmpty());
    }
};

QTEST_MAIN(tst_MeetingOverlays)
#include "tst_MeetingOverlays.moc"
