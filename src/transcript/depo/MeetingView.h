#pragma once
// The base of the deposition's in-meeting screen: its own action bar (title
// with the recording label, exit, camera, microphone, recording, exhibits,
// chat, resize and demo buttons), the pop-overs behind them, host notices and
// the recording state as the server announces it. The rules are
// DepoScreenRules'; the deposition screen adds its content and replaces the
// exit and chat hooks.
//
// MeetingView.cpp holds the bar and the endpoint's events, MeetingViewOptions.cpp
// the demo pop-over and the exhibit options.
#include "transcript/DepoScreenRules.h"
#include "ui/View.h"

#include "session/FMSEndpoint.h"
#include "ui/Callout.h"

#include <QPointer>

class FMSEndpoint;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;
namespace ui {
class Callout;
}
class MessagePopup;
namespace brevaxis::components {
class MultiUserList;
}
class DepoExhibitPanel;

namespace brevaxis::views {

class MeetingView : public ui::View {
    Q_OBJECT
public:
    explicit MeetingView(const QString &className, QWidget *parent = nullptr);
    ~MeetingView() override;

    // The bar.
    QWidget *actionBar;
    QPushButton *btn_CurLayout;
    QLabel *lbl_MeetingName;
    QLabel *lbl_RecordingStatus;
    QPushButton *btn_Exit;
    QPushButton *btn_OpenCam;
    QPushButton *btn_OpenMic;
    QPushButton *btn_OpenRecording;
    QPushButton *btn_Exhibits;
    QPushButton *btn_expandChat;
    QPushButton *btn_Resize;
    QPushButton *btn_Demo;
    // The content below the bar, for the deriving screen.
    QWidget *content;

    QString meetingName() const { return m_meetingName; }
    QString navigationString() const { return m_navigationString; }
    DepoScreenRules::Recording recordingShown() const { return m_recording; }

    Q_INVOKABLE void closeAllCallouts();
    void closeMicControl();
    void closeCamControl();
    void closeRecordingControl();
    void toggleCamControl();
    void toggleMicControl();
    void toggleExhibitBrowser();
    ui::Callout *recordingWin() const { return co_RecordingWin; }
    ui::Callout *cameraWin() const { return co_CameraWin; }
    ui::Callout *microphoneWin() const { return co_MicrophoneWin; }
    ui::Callout *exhibitBrowserWin() const { return co_ExhibitBrowser; }
    ui::Callout *demoOptions() const { return co_DemoOptions; }
    ui::Callout *exhibitOptions() const { return co_ExhibitOptions; }

    // The live exhibit panel the exhibit options act on (none on the base).
    virtual DepoExhibitPanel *liveExhibitPanel() const { return nullptr; }
    // Places the open pop-overs against their buttons again (a turned window).
    virtual void placeCallouts();

    quint32 getMenuBarLabelColor() const;
    quint32 getMenuBarLabelShadowColor() const;
    // The bar background: the skin's "chromeColor", else the application
    // bar's, else the built-in dark blue.
    quint32 getMenuBarColor() const;
    // The skin's colours on one of this screen's bars (`objectName`): its
    // background, its labels' colour and their shadow.
    void styleBar(QWidget *bar, const QList<QWidget *> &labels) const;

    // Demo controls (MeetingViewOptions.cpp).
    void setDemoAppearance();
    void toggleDemoOptions();
    void toggleExhibitOptions();
    void demoRealtimePlay();
    void demoRealtimeStop();
    void demoVideoPlay();
    void demoVideoStop();
    void demoVideoMute();
    QPushButton *btn_PlayPauseRealtime;
    QPushButton *btn_PlayPauseVideo;
    QPushButton *btn_MuteVideo;
    QWidget *hg_DemoStenoControls;
    components::MultiUserList *li_UserList = nullptr;
    // The live exhibit panel the open exhibit options act on.
    QPointer<QWidget> v_Exhibits;

    // The host notices opened and still open.
    QList<QWidget *> notices() const;

    // Closing the window asks the exit question; leaving then closes it.
    bool askBeforeClosing() override;

protected:
    FMSEndpoint *endpoint() const { return m_endpoint; }
    void viewAdded() override;
    void viewActivated() override;
    void viewRemoved() override;

    virtual void exit();
    virtual void openChat() {}
    virtual void openNavigation() {}
    virtual void handleExhibitOff() {}
    void toggleRecording();
    void showNotification(const QString &text);
    void announceExit();
    // The exit question's answer: "Yes" leaves the meeting (and closes the
    // window when closing it asked the question); anything else stays.
    void exitAnswered(bool leave);
    void sendCall(const DepoScreenRules::Call &call);

    QPointer<ui::Callout> co_ConfirmExitBase;
    bool m_closeWindowOnExit = false;

private:
    void onRecording(DepoScreenRules::Recording r);
    void handleCamStatus(const QString &flag);
    void handleMicStatus(const QString &flag);
    void handleMicLock(const QString &flag);
    void toggleExhibitPopup();
    QWidget *activeExhibitPanel() const;
    void buildDemoControls();
    ui::Callout *openDeviceControl(const QString &className, const amf::Value &data, QPushButton *anchor);
    double demoVideoTime() const;
    void sizeNotice(MessagePopup *popup) const;

    QPointer<FMSEndpoint> m_endpoint;
    QString m_meetingName;
    QString m_navigationString;
    DepoScreenRules::Recording m_recording = DepoScreenRules::Recording::Off;
    bool m_listening = false;
    QPointer<ui::Callout> co_CameraWin;
    QPointer<ui::Callout> co_MicrophoneWin;
    QPointer<ui::Callout> co_RecordingWin;
    QPointer<ui::Callout> co_DemoOptions;
    QPointer<ui::Callout> co_ExhibitOptions;
    QPointer<ui::Callout> co_ExhibitBrowser;
    QList<QPointer<QWidget>> m_notices;
};

} // namespace brevaxis::views
