// The camera and microphone controls of both meeting kinds over an endpoint
// without a server: the deposition's recording refusals, the toggle rules
// under the mutes and rights, the events that move the controls without
// sending, the gain and the camera settings, and the standard panel's
// camera check box and layout button.
#include "../screens/FakeMeeting.h"
#include "media/AudioInput.h"
#include "media/CameraDevices.h"
#include "media/VideoInput.h"
#include "shell/MessagePopup.h"
#include "ui/Callout.h"
#include "ui/Slider.h"
#include "ui/ToggleSwitch.h"
#include "video/overlays/CamControls.h"
#include "video/overlays/MicControls.h"
#include "video/overlays/VideoLayoutSelection.h"
#include "video/overlays/depo/CamControls.h"
#include "video/overlays/depo/MicControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using session::MeetingEvent;

namespace {
// Stores nothing but the gain, so a test can tell a gain written through to the device from a
// slider that merely moved. The other setters drop their argument.
class TestMicrophone : public media::AudioInput {
public:
    QString name() const override { return QStringLiteral("test microphone"); }
    void setGain(int gain) override { m_gain = gain; }
    int gain() const override { return m_gain; }
    void setCodec(const QString &) override {}
    QString codec() const override { return {}; }
    void setEncodeQuality(int) override {}
    int encodeQuality() const override { return 0; }
    void setSilenceLevel(int) override {}
    int silenceLevel() const override { return 0; }
    rtmp::TagSource *tagSource() const override { return nullptr; }

private:
    int m_gain = 50;
};

// The control in a pop-over over the active screen, as the screens open it.
template <typename C>
C *openInCallout(FakeMeeting &m, QPointer<ui::Callout> &callout)
{
    // The caller holds the callout through a QPointer, which turns null if the callout is deleted.
    // Tests can therefore ask whether it has closed without touching a dead object.
    callout = new ui::Callout;
    auto *control = new C;
    callout->setContent(control);
    callout->open(m.shell.screen, false);
    // Opening may need the event loop, so this waits up to two seconds. On a timeout the result is
    // null, which is why callers check it before using the control.
    if (!QTest::qWaitFor([control] { return control->isVisible(); }, 2000))
        return nullptr;
    return control;
}

// Collects the text of the message pop-ups now visible under the main window. Comparing the whole
// list catches a missing message as well as an extra one.
QStringList errorTexts(FakeMeeting &m)
{
    QStringList out;
    for (MessagePopup *p : m.app->window()->findChildren<MessagePopup *>())
        if (p->isVisible())
            out << p->lbl_Message->text();
    return out;
}

// "WebcamNew" with the own id: the endpoint sent the own video.
struct SentVideo {
    // Counting starts at construction, so build this after ownCameraOn() to leave out whatever
    // switching the camera on raises. The listener captures this object's address, so the counter
    // must not be moved or copied.
    int count = 0;
    explicit SentVideo(FakeMeeting &m)
    {
        m.ep->listen<MeetingEvent>(MeetingEvent::WEBCAM_NEW, m.app, [this](const MeetingEvent &e) {
            if (e.data == u"me")
                ++count;
        });
    }
};
} // namespace

// Each test function builds its own FakeMeeting, so mutes, rights and settings are set afresh on
// that meeting's endpoint and app. The synthetic camera list is set once and shared by all of
// them.
class tst_DeviceControls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Two synthetic cameras replace real hardware, one facing each way. The name "Back card"
        // is compared later, so it must stay in step with that check.
        media::CameraDevices::setSynthetic(
            media::CameraDevices::parse(QStringLiteral("pattern:Front card:front;pattern:Back card:back")));
    }

    void depositionCameraChoice_data()
    {
        QTest::addColumn<QString>("recState");
        QTest::addColumn<bool>("cameraOn");
        QTest::addColumn<bool>("front");
        QTest::addColumn<QString>("choice");
        // Compared only in rows where the callout stays open. In rows that close it, this column
        // just records the choice.
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("cameraOnAfter");
        QTest::addColumn<int>("sent");
        QTest::addColumn<bool>("closed");
        using C = brevaxis::overlays::CamControls;
        // Choosing a camera while the camera is off would turn it on, which a running recording
        // forbids. The callout stays open with the selection put back to off.
        QTest::addRow("recording, camera off: back is refused, off stays")
            << "start" << false << true << "back" << "off" << C::TURN_ON_REFUSED << false << 0 << false;
        // A paused recording refuses like a running one.
        QTest::addRow("recording paused, camera on front: off is refused, front stays")
            << "pause" << true << true << "off" << "front" << C::TURN_OFF_REFUSED << true << 0 << false;
        // Going from front to back keeps the camera on, so the recording does not refuse it and
        // the own video is sent once more.
        QTest::addRow("recording, camera on front: back switches and closes")
            << "start" << true << true << "back" << "back" << "" << true << 1 << true;
        // Clicking a radio button that is already checked emits clicked but not toggled. This row
        // therefore needs a control that reacts to the click itself.
        QTest::addRow("front again while front is on sends again and closes")
            << "" << true << true << "front" << "front" << "" << true << 1 << true;
        QTest::addRow("no recording, camera on: off stops it and closes")
            << "stop" << true << false << "off" << "off" << "" << false << 0 << true;
    }
    void depositionCameraChoice()
    {
        QFETCH(QString, recState);
        QFETCH(bool, cameraOn);
        QFETCH(bool, front);
        QFETCH(QString, choice);
        QFETCH(QString, selected);
        QFETCH(QString, error);
        QFETCH(bool, cameraOnAfter);
        QFETCH(int, sent);
        QFETCH(bool, closed);
        FakeMeeting m(QStringLiteral("Deposition"));
        m.app->setUserSetting(QStringLiteral("usefrontcamera"), front);
        if (!recState.isEmpty())
            m.ep->receiveUpdateMeetingState(amf::Value::record({{"RecState", recState}}));
        if (cameraOn)
            m.ownCameraOn();
        // Created after the camera is on, so that only the effect of the click below is counted.
        SentVideo video(m);
        QPointer<ui::Callout> callout;
        auto *c = openInCallout<brevaxis::overlays::CamControls>(m, callout);
        QVERIFY(c);
        // With the camera off the selection is "off" whatever the front camera setting says; with
        // it on, the setting picks front or back.
        QCOMPARE(c->selection(), cameraOn ? (front ? "front" : "back") : "off");
        // The buttons are found by object name, built from the choice: "back" gives "back_rb".
        c->findChild<QRadioButton *>(choice + QStringLiteral("_rb"))->click();
        QCOMPARE(m.ep->camMuted, !cameraOnAfter);
        QCOMPARE(video.count, sent);
        QCOMPARE(errorTexts(m), error.isEmpty() ? QStringList() : QStringList{error});
        // An accepted choice may leave the callout deleted or merely closed, and both count as
        // closed.
        QCOMPARE(!callout || !callout->isOpen(), closed);
        // The control is content of the callout and may go away with it, so it is read again only
        // while the callout is open.
        if (!closed)
            QCOMPARE(c->selection(), selected);
        if (choice != u"off" && error.isEmpty())
            QCOMPARE(m.app->o_userSettings.get(u"usefrontcamera").toBool(), choice == u"front");
    }

    void depositionCameraWithoutTheRightOffersOnlyOff()
    {
        FakeMeeting m(QStringLiteral("Deposition"));
        // Set before the control is created, so that it opens with the right already missing.
        m.ep->canToggleCam = false;
        QPointer<ui::Callout> callout;
        auto *c = openInCallout<brevaxis::overlays::CamControls>(m, callout);
        QVERIFY(c);
        QCOMPARE(c->selection(), QStringLiteral("off"));
        QVERIFY(!c->front_rb->isEnabled() && !c->back_rb->isEnabled() && c->off_rb->isEnabled());
    }

    void microphoneToggleOnOpening_data()
    {
        QTest::addColumn<bool>("deposition");
        QTest::addColumn<QString>("state"); // the endpoint's fields that differ from sending freely
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("enabled");
        // The toggle's position and its availability vary separately: a host's or meeting's mute
        // takes away both, a missing right only the second, and the user's own mute only the
        // first.
        for (bool depo : {true, false}) {
            const char *kind = depo ? "deposition" : "standard";
            QTest::addRow("%s, sending: on and enabled", kind) << depo << "" << true << true;
            QTest::addRow("%s, muted by a host: off and disabled", kind) << depo << "userMuted" << false << false;
            QTest::addRow("%s, muted by the meeting: off and disabled", kind) << depo << "guestMuted" << false << false;
            QTest::addRow("%s, may not switch: on, disabled", kind) << depo << "noToggle" << true << false;
            QTest::addRow("%s, not sending: off, enabled", kind) << depo << "micMuted" << false << true;
        }
        QTest::addRow("standard, a web video mutes the participants: off and disabled")
            << false << "guestFLVMuted" << false << false;
        QTest::addRow("deposition, the web video mute is not its own: on and enabled")
            << true << "guestFLVMuted" << true << true;
    }
    void microphoneToggleOnOpening()
    {
        QFETCH(bool, deposition);
        QFETCH(QString, state);
        QFETCH(bool, on);
        QFETCH(bool, enabled);
        FakeMeeting m(deposition ? QStringLiteral("Deposition") : QStringLiteral("Standard"));
        // Every field is assigned, not just the one the row names, so the outcome does not depend
        // on the defaults of FakeMeeting.
        m.ep->micMuted = state == u"micMuted";
        m.ep->userMuted = state == u"userMuted";
        m.ep->guestMuted = state == u"guestMuted";
        m.ep->guestFLVMuted = state == u"guestFLVMuted";
        m.ep->canToggleMic = state != u"noToggle";
        QPointer<ui::Callout> callout;
        // The two panels are different types, so one branch is cast to their common base to give
        // the conditional expression a single type.
        video::MicrophoneControl *c = deposition
                                          ? static_cast<video::MicrophoneControl *>(openInCallout<brevaxis::overlays::MicControls>(m, callout))
                                          : openInCallout<kv3::overlays::MicControls>(m, callout);
        QVERIFY(c);
        QCOMPARE(c->ts_Mic->isChecked(), on);
        QCOMPARE(c->ts_Mic->isEnabled(), enabled);
        // The slider follows whether audio is on, not whether the toggle can be used. In the
        // "noToggle" rows the toggle is disabled while the slider stays enabled.
        QCOMPARE(c->hs_MicGain->isEnabled(), on);
    }

    // Events move the controls and send nothing; the user's switch sends.
    void microphoneEventsAndGain()
    {
        FakeMeeting m(QStringLiteral("Deposition"));
        auto *mic = new TestMicrophone;
        mic->setParent(m.ep);
        // Differs from the initial 50, so a slider at 70 shows that the control read this
        // microphone.
        mic->setGain(70);
        m.ep->userMicrophone = mic;
        m.ep->micMuted = false;
        QPointer<ui::Callout> callout;
        auto *c = openInCallout<brevaxis::overlays::MicControls>(m, callout);
        QVERIFY(c);
        QCOMPARE(c->hs_MicGain->realValue(), 70.0);
        // A host mutes the user, then lifts the mute: enabled again, still off.
        m.ep->userMuted = true;
        // The endpoint's field is changed before the event and agrees with its data, so the result
        // is the same whichever of the two the control reads.
        m.raise(MeetingEvent::MICROPHONE_MUTE_CHANGE, QStringLiteral("true"));
        QVERIFY(!c->ts_Mic->isChecked() && !c->ts_Mic->isEnabled());
        m.ep->userMuted = false;
        m.raise(MeetingEvent::MICROPHONE_MUTE_CHANGE, QStringLiteral("false"));
        QVERIFY(!c->ts_Mic->isChecked() && c->ts_Mic->isEnabled());
        QVERIFY(!m.ep->micMuted); // the toggle moved, the audio was not stopped here
        // A host sets the gain to 40.
        m.raise(MeetingEvent::MICROPHONE_VOLUME_CHANGE, QStringLiteral("40"));
        QCOMPARE(c->hs_MicGain->realValue(), 40.0);
        // The slider went from 70 to 40 without writing back to the microphone; only changeGain()
        // does that here.
        QCOMPARE(mic->gain(), 70);
        // The user moves the slider: the gain and the setting.
        c->changeGain(25);
        QCOMPARE(mic->gain(), 25);
        QCOMPARE(m.app->o_userSettings.get(u"gain").toDouble(), 25.0);
        // Turning the audio off: the slider to 0, the gain and setting kept.
        c->ts_Mic->setChecked(true);
        // The switch was just set to on, so this click turns it off as a user would and mutes the
        // endpoint.
        c->ts_Mic->click();
        QVERIFY(m.ep->micMuted);
        QCOMPARE(c->hs_MicGain->realValue(), 0.0);
        QVERIFY(!c->hs_MicGain->isEnabled());
        // Had the slider's drop to 0 been treated as a user's change, it would have overwritten
        // the 25 here and in the settings.
        QCOMPARE(mic->gain(), 25);
        QCOMPARE(m.app->o_userSettings.get(u"gain").toDouble(), 25.0);
    }

    void standardCameraCheckBox_data()
    {
        // The right governs only the toggle. Whether video is sent depends on the camera being on,
        // as the last row shows.
        QTest::addColumn<bool>("mayToggle");
        QTest::addColumn<bool>("cameraOn");
        QTest::addColumn<int>("sent");
        QTest::addRow("camera on: the new camera is sent") << true << true << 1;
        QTest::addRow("camera off: the setting and the camera change, nothing is sent") << true << false << 0;
        QTest::addRow("without the right to switch, camera on: toggle disabled, the box still switches") << false << true << 1;
    }
    void standardCameraCheckBox()
    {
        QFETCH(bool, mayToggle);
        QFETCH(bool, cameraOn);
        QFETCH(int, sent);
        FakeMeeting m;
        m.ep->canToggleCam = mayToggle;
        if (cameraOn)
            m.ownCameraOn();
        SentVideo video(m);
        auto *panel = new kv3::overlays::CamControls;
        panel->setParent(m.shell.screen);
        // setParent() hides a widget, so the panel must be shown explicitly afterwards.
        panel->show();
        QCOMPARE(panel->size(), QSize(370, 250));
        QCOMPARE(panel->ts_Cam->isChecked(), cameraOn);
        QCOMPARE(panel->ts_Cam->isEnabled(), mayToggle);
        QVERIFY(panel->chk_useFront->isChecked()); // a new settings record: the front camera
        // The box starts checked, so one click clears it and selects the back camera.
        panel->chk_useFront->click();
        QCOMPARE(m.app->o_userSettings.get(u"usefrontcamera").toBool(), false);
        QVERIFY(m.ep->hasVideo);
        QCOMPARE(video.count, sent);
        if (m.ep->userCamera)
            QCOMPARE(qobject_cast<media::VideoInput *>(m.ep->userCamera.data())->name(), QStringLiteral("Back card"));
        // The toggle's own switch has no recording check.
        if (mayToggle) {
            // A running recording refuses this switch in the deposition's control, but here it
            // goes through. A camera that was on ends muted, and one that was off ends unmuted, so
            // camMuted equals the starting cameraOn.
            m.ep->receiveUpdateMeetingState(amf::Value::record({{"RecState", "start"}}));
            panel->ts_Cam->click();
            QCOMPARE(m.ep->camMuted, cameraOn);
        }
        // Deleting the panel also takes it out of its parent screen, so the meeting's teardown
        // does not delete it again.
        delete panel;
    }

    void standardLayoutButtonFollowsThePicker()
    {
        FakeMeeting m;
        // The order matters: the picker's row 1 chosen below is expected to be "Grid", the second
        // name.
        m.app->o_accountSettings.set(QStringLiteral("Acc_VidLayoutOptions"), QStringLiteral("Fit,Grid,PIP"));
        m.ep->setVideoLayout(QStringLiteral("Fit"));
        auto *panel = new kv3::overlays::CamControls;
        panel->setParent(m.shell.screen);
        panel->show();
        QCOMPARE(panel->btn_Layout->text(), QStringLiteral("Layout: Fit"));
        // Closed without a choice: unchanged.
        panel->btn_Layout->click();
        QPointer<ui::Callout> callout = panel->layoutCallout();
        QVERIFY(callout && callout->isModal());
        callout->close(false);
        QCOMPARE(panel->btn_Layout->text(), QStringLiteral("Layout: Fit"));
        // Three clicks are needed in all: the first opened the picker, this one only drops the
        // closed callout, and the next opens a new one.
        panel->btn_Layout->click(); // forgets the closed one
        QVERIFY(!panel->layoutCallout());
        panel->btn_Layout->click();
        callout = panel->layoutCallout();
        QVERIFY(callout);
        auto *picker = qobject_cast<kv3::overlays::VideoLayoutSelection *>(callout->content());
        // The cast gives null for other content, so the pointer is tested before visibility, which
        // may come only after some event processing.
        QTRY_VERIFY(picker && picker->isVisible());
        // Selecting the row is the whole choice; no confirming click follows. The picker may be
        // gone once the callout closes, so it is not used after this.
        picker->li_Layouts->setCurrentRow(1);
        QTRY_VERIFY(!callout || !callout->isOpen());
        QCOMPARE(m.ep->videoLayout(), QStringLiteral("Grid"));
        QCOMPARE(panel->btn_Layout->text(), QStringLiteral("Layout: Grid"));
        delete panel;
    }
};

// Widgets need an application object, which this macro creates. The include after it is needed
// because a Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_DeviceControls)
#include "tst_DeviceControls.moc"
