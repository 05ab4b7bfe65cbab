#pragma once
// The base of every standard-meeting screen (webcams, participants, chat,
// desktop share, web video, whiteboard, the file screens): the action bar
// (menu, the meeting's name, chat, camera, microphone, file share, resize and
// exit), the camera and microphone panels at the right edge behind the host
// login when the meeting reserves the device for hosts, the connection check
// on each activation, the one-time menu hint, the recording countdown, the
// move to the webcams screen when the chat or the participant list is
// withdrawn while it shows, and the skin's background picture and colour.
//
// A deriving screen puts its own widgets into `content`. The base hears its
// own add, activate and remove notices first; the hooks below are what a
// deriving screen replaces (the file screens pushed over another screen
// replace onMeetingViewActivate with nothing and toggleNavigation with
// closing themselves, and relabel the menu button).
//
// MeetingView.cpp holds the bar and the endpoint's events,
// MeetingViewPanels.cpp the panels and the host-login gate.
#include "ui/View.h"

#include <QPointer>
#include <functional>

class FMSEndpoint;
class QLabel;
class QPushButton;
namespace ui {
class Callout;
}

namespace kv3::overlays {
class HostLogin;
class NavigateMessage;
class RecDelayMsg;
} // namespace kv3::overlays

namespace kv3::views {

class MeetingView : public ui::View {
    Q_OBJECT
public:
    // The hint's text and the user-settings key that, once present, keeps it
    // from showing again.
    static constexpr const char *NAV_HINT_TEXT = "There are multiple views to choose from. Click here to change views.";
    static constexpr const char *HIDE_NAV_CALLOUT = "hideNavCallout";
    // The panels' registered class names.
    static constexpr const char *CAM_CONTROLS = "kv3.overlays.CamControls";
    static constexpr const char *MIC_CONTROLS = "kv3.overlays.MicControls";

    explicit MeetingView(const QString &className, QWidget *parent = nullptr);
    ~MeetingView() override;

    // The action bar. The menu button is btn_CurLayout; btn_Menu names the
    // same button.
    QPushButton *btn_CurLayout;
    QPushButton *btn_Menu;
    QLabel *lbl_MeetingName;
    QLabel *lbl_Recording; // shown while the server records
    QPushButton *btn_expandChat;
    QPushButton *btn_OpenCam;
    QPushButton *btn_OpenMic;
    QPushButton *btn_Files;
    QPushButton *btn_Resize;
    QPushButton *btn_Exit;
    // The area below the bar, for the deriving screen's widgets.
    QWidget *content;

    QString meetingName() const { return m_meetingName; }
    QString navigationString() const { return m_navigationString; }
    // Relabels the menu button ("Close", "Back").
    void setNavigationString(const QString &text);

    // The open panels, host login, countdown and menu; null when none.
    QWidget *mc_MainMicControls() const { return m_micControls; }
    QWidget *mc_MainCamControls() const { return m_camControls; }
    overlays::HostLogin *mc_HostLogin() const;
    overlays::RecDelayMsg *o_RecCntDwn() const;
    overlays::NavigateMessage *navigateMessage() const;
    ui::Callout *navCallout() const;
    // The navigation opener hands the callout it opened here, so that a
    // second tap on the menu button and the screen's removal close it.
    void setNavCallout(ui::Callout *callout);

    // The buttons' operations, public for the host login's success.
    void openMicControl();
    void openCamControl();
    void cancelHost();

    // Opens the in-meeting menu for a screen; set once by the navigation at
    // its registration. With none set, the menu button does nothing.
    using NavigationOpener = std::function<void(MeetingView &)>;
    static void setNavigationOpener(NavigationOpener opener);

protected:
    FMSEndpoint *endpoint() const;

    // ui::View: the base's handling first, then the hooks.
    void viewAdded() override;
    void viewActivated() override;
    void viewRemoved() override;
    void resizeEvent(QResizeEvent *e) override;

    virtual void onMeetingViewAdd();
    virtual void onMeetingViewRemove();
    virtual void onMeetingViewActivate();
    virtual void handleDownloadOff();
    virtual void exit();
    virtual void handleCamStatus(const QString &data);
    virtual void handleMicStatus(const QString &data);
    virtual void handleMicLock(const QString &data);
    virtual void toggleNavigation();
    virtual void openChat() {}

    // Shows or hides a bar button (hidden buttons leave the layout).
    static void showButton(QPushButton *button, bool shown);

private:
    void announceExit();
    void onNavigationOptionsChange();
    void onRecordingDelay(const QString &data);
    void dropCountdown();
    void showNavigationHint();
    void applyBackground();
    void requireHost(void (MeetingView::*success)());
    QWidget *openPanel(const char *className);
    void placeAtRightEdge(QWidget *panel);
    void closePanel(QPointer<QWidget> &panel);

    QPointer<FMSEndpoint> m_endpoint;
    bool m_listening = false;
    QString m_meetingName;
    QString m_navigationString;
    QPointer<QWidget> m_micControls;
    QPointer<QWidget> m_camControls;
    QPointer<overlays::HostLogin> m_hostLogin;
    QPointer<overlays::RecDelayMsg> m_recCntDwn;
    QPointer<overlays::NavigateMessage> m_navigateMessage;
    QPointer<ui::Callout> m_navCallout;
    QPointer<QWidget> m_background;
};

} // namespace kv3::views
