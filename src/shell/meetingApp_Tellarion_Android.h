#pragma once
// The application object: entry point and the one owner of the state that the
// screens share. It holds the screen stack under one action bar in the main
// window, has the stack and the three settings records saved across runs, and
// carries the application-level events. Every screen, joiner and the
// media-server session reach it through instance(); there is no other registry.
//
// Start-up (start()): launch links are accepted from the first moment; the
// application listens on itself for "FMSEndpointCreated", "AutojoinStarted"
// and "ExitApp"; the saved state is restored (records replaced as stored; a
// missing user record gets the first-run defaults, missing account and skin
// records become empty); then the skin colours are applied and, unless the
// restored screen is "Welcome" or "ExhibitViewer", the stack is cleared and
// the first screen shown.
//
// Remembered passwords ("password", "localPassword") live only in the
// keychain; a value found in o_userSettings is moved there before a save and
// never written to the device in the plain record.
//
// The application is the web-service client's host (resource texts of the
// "myResources" bundle, the meeting-search cache ar_searchCache) from
// construction to destruction, and owns the current data server that the
// global web-service address is derived from.
#include "amf/AmfValue.h"
#include "clock/Clock.h"
#include "session/EndpointHost.h"
#include "shell/bridges/TranscriptShareSheet.h"
#include "shell/services/SkinHost.h"
#include "shell/webservice/DataServer.h"
#include "shell/webservice/WebServiceHost.h"
#include "shell/ApplicationEvent.h"
#include "shell/AppConfig.h"
#include "ui/EventTarget.h"

#include "media/CameraDevices.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class FMSEndpoint;
class SavedTranscripts;
class SavedFiles;
class ApplicationLink;
class MeetingBackground;
class LaunchHandler;

namespace ui {
class MainWindow;
class SavedState;
class View;
class ViewNavigator;
class Popup;
}
namespace storage {
class Storage;
}
namespace keychain {
class Keychain;
}
namespace dev {
class ScreenOrientation;
}
namespace shell {
class SkinLoader;
class ScreenSwitch;
}

class meetingApp_Tellarion_Android : public QObject,
                                     public ui::EventTarget<ApplicationEvent>,
                                     public session::EndpointHost,
                                     public shell::SkinHost,
                                     public WebServiceHost {
    Q_OBJECT
public:
    static constexpr const char *kUserSettings = "o_userSettings";
    static constexpr const char *kAccountSettings = "o_accountSettings";
    static constexpr const char *kSkinSettings = "o_skinSettings";
    // Class names of the screens the application itself shows.
    static constexpr const char *kWelcomeView = "Welcome";
    static constexpr const char *kAutoJoinView = "MeetingAutoJoin";
    static constexpr const char *kExitUrlView = "kv3.views.ExitURL";
    static constexpr const char *kExhibitViewerView = "ExhibitViewer";
    static constexpr const char *kMeetingLoadingView = "MeetingLoading";
    static constexpr const char *kGuestNameChangeView = "GuestNameChange";
    // How long the start's own saves and keychain jobs wait for the first
    // frame at most (a window that is never exposed).
    static constexpr int kStartHoldLimitMs = 2000;
    // User-setting keys whose values live in the keychain only.
    static const QStringList &protectedKeys();

    struct Options {
        QString dataRoot;                     // empty: the storage layer's default root
        keychain::Keychain *keychain = nullptr; // empty: one of its own
        bool showWindow = true;
    };

    explicit meetingApp_Tellarion_Android(QObject *parent = nullptr);
    meetingApp_Tellarion_Android(const Options &options, QObject *parent = nullptr);
    ~meetingApp_Tellarion_Android() override;

    // The one application object (null before it is made and after it went).
    // The app bar's look (the skin's colours or the default) for another
    // bar, named by `selector` ("#depoActionBar"): every bar looks alike.
    static QString barSheet(const QString &selector);
    static meetingApp_Tellarion_Android *instance();

    // Runs the start-up sequence once.
    void start();
    bool isComplete() const { return m_complete; }

    ui::MainWindow *window() const { return m_window.get(); }
    ui::ViewNavigator *navigator() const { return m_navigator; }
    ui::SavedState *savedState() const { return m_saved; }
    storage::Storage *storage() const { return m_storage.get(); }
    keychain::Keychain *keychain() const { return m_keychain; }
    const AppConfig &config() const { return m_config; }
    // The window's orientation control ("landscape", "portrait", "any").
    dev::ScreenOrientation *orientation() const { return m_orientation; }

    // Application-level events (ApplicationEvent::*), delivered synchronously.
    void announce(const QString &type) { dispatchEvent(ApplicationEvent(type)); }

    // What the media-server endpoint calls on its host.
    void announceApplicationEvent(const QString &type) override { announce(type); }
    // Every address failed: the connection-lost text over the active screen,
    // then leaving as on "ExitApp".
    void connectionFailed() override;
    // The endpoint's meeting-state checks compare the active screen by name.
    QString activeScreenName() const override;

    // ---- shared state ----
    FMSEndpoint *o_MediaServer = nullptr; // a QObject child of this object while a meeting is joined
    std::shared_ptr<ApplicationLink> o_AppLink;
    amf::Value o_userSettings = amf::Value::record();
    amf::Value o_accountSettings = amf::Value::record();
    amf::Value o_skinSettings = amf::Value::record();
    std::shared_ptr<SavedFiles> sf_Save;
    amf::Value ar_searchCache = amf::Value::list();
    clk::Timer t_Auto;
    bool b_PasswordReset = false;
    bool autoJoinMeeting = false;
    QString default_domain;
    QString s_LaunchArguments;
    QString s_ExitURL;
    QString s_skinPath;
    QString s_meetingSkinPath;
    QString s_domainSkinPath;
    MeetingBackground *mb_BG = nullptr;

    // Call after changing a settings record in memory: the state is saved on
    // the next turn of the event loop.
    void settingsChanged();
    // Sets one user setting and saves soon. A protected key goes to the
    // keychain instead of the record.
    void setUserSetting(const QString &key, const amf::Value &value);

    // The one saved-transcript store, made on the first read: the process's
    // SavedTranscripts::shared(), or what an installed maker gives.
    SavedTranscripts *st_Transcripts();
    static void setTranscriptStoreMaker(std::function<std::shared_ptr<SavedTranscripts>()> maker);
    // Where transcript exports go: the device share sheet (TranscriptExport).
    ShareSheet &transcriptShareSheet() { return m_transcriptShare; }

    // The screen a linked meeting search falls back to. Assigning a screen
    // named "MeetingLoading" or "DepositionLoading" is ignored.
    QString originalView() const { return m_originalView; }
    void setOriginalView(const QString &className);

    // The current data server of the web service. Setting the prefix or the
    // domain re-derives the global web-service address (setEndpoint()).
    QString s_DataServer_Prefix() const { return m_dataServer.prefix(); }
    QString s_DataDomain() const { return m_dataServer.dataDomain(); }
    void setDataServerPrefix(const QString &prefix);
    void setDataDomain(const QString &domain);
    // "": the global address becomes prefix + domain + "/amfphp/gateway.php";
    // a gateway address: it becomes the global address, and its scheme and
    // host the current data server.
    void setEndpoint(const QString &address = {});

    // ---- WebServiceHost ----
    QString resourceText(const QString &bundle, const QString &key) const override;
    amf::Value &searchCache() override { return ar_searchCache; }

    // ---- configuration (AppConfig, read at construction) ----
    QString s_DashboardDomain() const { return m_config.dashboardAddress(); }
    QString s_dataServer() const { return m_config.dataServerGateway(); }
    QString s_headsetWarn() const { return m_config.headsetWarn; }
    QString s_connectionLost() const { return m_config.connectionLost; }
    int n_LeftPanelSize() const { return m_config.leftPanelSize; }
    int n_OSTopPadding() const { return m_config.osTopPadding; }
    bool b_EnablePortrait() const { return m_config.enablePortrait; }
    QString s_AspectRatio() const { return m_config.aspectRatio; }
    // The local realtime screen's tutorial: pages 1 to 8 (img_Tutorial01 ...
    // img_Tutorial08) and their size in pixels.
    QImage img_Tutorial(int page) const;
    int n_TutorialWidth() const { return m_config.tutorialWidth; }
    int n_TutorialHeight() const { return m_config.tutorialHeight; }
    // Screens are laid out for this density. Qt sizes widgets in
    // device-independent pixels, so a screen that sizes things by hand
    // scales by 1 on every device.
    static constexpr int kApplicationDPI = 320;

    QString getAppVersion() const;
    QString s_AppVer() const { return getAppVersion(); }
    // The first camera at `position` ("front"/"back"), else the default one;
    // empty when the device has none. The list is the machine's cameras, or
    // synthetic ones from the TELL_CAMERAS setting or a test
    // (media::CameraDevices); media::CameraDevices::make turns one into the camera
    // the endpoint attaches.
    std::optional<media::CameraDevice> getCamera(const QString &position) const;
    bool hasCamera() const { return !media::CameraDevices::available().isEmpty(); }

    // Screen switching plugs in here: attach subscribes the application to a
    // new endpoint's screen and name requests (with the application as the
    // listeners' context). Leaving removes the application's listeners from
    // the endpoint, disconnects it and lets it go.
    using EndpointAttach = std::function<void(meetingApp_Tellarion_Android &, FMSEndpoint *)>;
    static void setEndpointAttach(EndpointAttach attach);

    // The account skin: loadSkin fetches the meeting's or the account's skin
    // files into o_skinSettings and applies them; applySkin colours the
    // action bar from o_skinSettings as it stands.
    void loadSkin();
    void applySkin() override;
    amf::Value &skinSettings() override { return o_skinSettings; }
    void setBackground(MeetingBackground *background) override;
    shell::SkinLoader *skinLoader() const { return m_skinLoader; }

    // Writes the screen stack and the records to the device now.
    void save();

    // Leaves to the first screen, or to the exit page when `toExitURL` is set
    // and s_ExitURL is not empty.
    void closeApplication(bool toExitURL = false);

    // A launch link from the command line or a second start (LaunchHandler).
    void handleInvoke(const QString &link);
    LaunchHandler *launchHandler() const { return m_launch; }

    // A new join leaves the meeting that runs, camera and microphone
    // included, as "ExitApp" does.
    void leaveRunningMeeting();
    // A new invitation while a meeting runs: the active screen's own exit
    // question (LeaveQuestion) or, for a screen without one, the plain
    // "Are you sure you want to exit?"; `then` runs after a Yes has left the
    // meeting, at once when no meeting runs, never after a No.
    void askToLeaveMeeting(std::function<void()> then);
    bool meetingRunning() const;
    // The deposition skin's background piece ("appBackground" from
    // s_skinPath) laid under `parent`; null when no skin is set. A piece that
    // fails to load is hidden.
    MeetingBackground *skinBackground(QWidget *parent);
    // The plain question while it is open, else null.
    ui::Popup *leaveQuestion() const;
    // The deposition package's error popup over the active screen.
    void showError(const QString &text);
    // After a meeting-id link's wait: the meeting search screen with
    // {domain, meeting}, or the first screen with a message when the search
    // screen is not part of this build.
    void openMeetingSearch();

    // The deposition joiner plugs in here (the entry subsystem): a join of a
    // meeting whose key the launch link validated. chatGroupId -1: the
    // validation named no chat group.
    using RapidJoin = std::function<void(const QString &name, const QString &key, int meetingId, int chatGroupId)>;
    static void setRapidJoin(RapidJoin join);
    void rapidJoin(const QString &name, const QString &key, int meetingId, int chatGroupId);

    // Screen switching: the application's answer to the session's screen
    // requests ("SwitchView" takes effect once the session's handler has
    // returned; a direct call at once) and its duplicate-name notice.
    void handleSwitchView(const QString &viewName);
    void handleDuplicateName(const QString &suggestedName);
    // Session class names of the screens the view names ask for.
    static QString screenFor(const QString &viewName);

signals:
    void invoked(const QString &link);
    void dataServerChanged();
    // A settings file could not be read; it was moved aside and defaults used.
    void settingsProblem(const QString &message);

private:
    void readRecords();
    // The first frame is painted (or it is time, or the app quits): what the
    // start held back goes ahead.
    void releaseStartHolds();
    void dropEndpoint();
    void writeFirstRunSecrets();
    amf::Value scrub(const amf::Value &v) const;
    void onAboutToSave();
    void onComplete();
    void showSettingsProblem();
    void onExitApp();
    void onAutojoinStarted();
    void onEndpointCreated();
    void addFMSListeners(FMSEndpoint *endpoint);
    amf::Value defaultUserSettings() const;

    Options m_options;
    AppConfig m_config;
    std::unique_ptr<storage::Storage> m_storage;
    std::unique_ptr<keychain::Keychain> m_ownKeychain;
    keychain::Keychain *m_keychain = nullptr;
    std::unique_ptr<ui::MainWindow> m_window;
    ui::ViewNavigator *m_navigator = nullptr;
    shell::ScreenSwitch *m_screenSwitch = nullptr;
    QPointer<ui::Popup> m_leaveQuestion;
    bool m_mediaNoticeShown = false;
    ui::SavedState *m_saved = nullptr;
    dev::ScreenOrientation *m_orientation = nullptr;
    shell::SkinLoader *m_skinLoader = nullptr;
    std::shared_ptr<SavedTranscripts> m_transcripts;
    TranscriptShareSheet m_transcriptShare;
    QString m_originalView;
    LaunchHandler *m_launch = nullptr;
    DataServer m_dataServer;
    bool m_recordsRead = false;
    QString m_settingsProblem; // shown once the first screen is in place
    bool m_started = false;
    bool m_complete = false;
    clk::Timer m_startHoldLimit; // releases the start's saves and keychain jobs if no frame comes
};
