/*
 * Holds the running application together: it owns the window, the storage and the settings
 * records, and lets the session's events drive the navigator. The constructor builds and connects
 * the parts; start() then restores the records, puts the first screen in place and shows the
 * window. A non-null o_MediaServer is what counts as a running meeting. Screen requests from the
 * session pass through m_screenSwitch, while onExitApp() and closeApplication() cancel that
 * switch, clear the stack and drop the endpoint. Protected settings are kept out of the saved
 * records and go to the keychain.
 */
#include "meetingApp_Tellarion_Android.h"

#include "media/MediaModule.h"
#include "ui/ActionBar.h"

#include "device/DeviceInfo.h"
#include "device/ScreenOrientation.h"
#include "keychain/Keychain.h"
#include "session/FMSEndpoint.h"
#include "shell/CameraChoice.h"
#include "shell/TutorialPictures.h"
#include "shell/LaunchHandler.h"
#include "shell/ScreenSwitch.h"
#include "shell/brevaxis/views/GuestNameChange.h"
#include "shell/kv3/views/MeetingWaitForHost.h"
#include "session/MeetingEvent.h"
#include "rtmp/ConnectionSettings.h"
#include "remoting/RemotingClient.h"
#include "shell/services/DateUtils.h"
#include "shell/services/MeetingBackground.h"
#include "shell/services/SkinLoader.h"
#include "shell/services/SolidActionBarSkin.h"
#include "shell/brevaxis/overlays/ErrorPopup.h"
#include "shell/brevaxis/overlays/QuestionPopup.h"
#include "shell/LeaveQuestion.h"
#include "ui/Callout.h"
#include "shell/kv3/views/ExitURL.h"
#include "shell/ApplicationLink.h"
#include "shell/webservice/AMFRemote.h"
#include "shell/webservice/HostMap.h"
#include "storage/Storage.h"
#include "transcript/SavedTranscripts.h"
#include "ui/ClassName.h"
#include "ui/MainWindow.h"
#include "ui/SavedState.h"
#include "ui/StartupReport.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QLabel>

using session::MeetingEvent;

namespace {
// The object built last. A destructor clears the pointer only if it still points to its own
// object, so an older one going away does not unhook a newer one.
meetingApp_Tellarion_Android *g_instance = nullptr;

// The hook lives in a function-local static, so it exists from its first use and is shared by all
// application objects; an empty function means that no hook is set.
meetingApp_Tellarion_Android::RapidJoin &rapidJoinHook()
{
    static meetingApp_Tellarion_Android::RapidJoin join;
    return join;
}

// A keychain that cannot be used is said once, in one line ("passwords
// cannot be remembered: ..."), however many writes fail; the app goes on.
void warnKeychain(const base::Status &st)
{
    static bool said = false;
    if (st || said)
        return;
    said = true;
    qWarning().noquote() << "tellarion:" << st.error();
}

meetingApp_Tellarion_Android::EndpointAttach &endpointAttach()
{
    static meetingApp_Tellarion_Android::EndpointAttach attach;
    return attach;
}

std::function<std::shared_ptr<SavedTranscripts>()> &transcriptStoreMaker()
{
    static std::function<std::shared_ptr<SavedTranscripts>()> f;
    return f;
}

// Screens that are not built yet keep the application's own names usable.
void registerOwnScreens()
{
    // A name that is already registered keeps its screen: each entry is added only when missing,
    // so a registration made before this object is built wins, and a second application object
    // registers nothing twice.
    auto &reg = ui::ViewRegistry::instance();
    if (!reg.contains(QString::fromLatin1(meetingApp_Tellarion_Android::kGuestNameChangeView)))
        ui::registerView<GuestNameChange>(QString::fromLatin1(meetingApp_Tellarion_Android::kGuestNameChangeView));
    if (!reg.contains(QStringLiteral("MeetingWaitForHost")))
        ui::registerView<kv3::views::MeetingWaitForHost>(QStringLiteral("MeetingWaitForHost"));
    if (!reg.contains(QString::fromLatin1(meetingApp_Tellarion_Android::kExitUrlView)))
        ui::registerView<kv3::views::ExitURL>(QString::fromLatin1(meetingApp_Tellarion_Android::kExitUrlView));
}
} // namespace

// Keys whose values belong in the keychain. readRecords() and onAboutToSave() move them out of the
// user record, setUserSetting() diverts them and scrub() strips them; a new secret setting has to
// be listed here to get all of this.
const QStringList &meetingApp_Tellarion_Android::protectedKeys()
{
    static const QStringList keys{QStringLiteral("password"), QStringLiteral("localPassword"), QStringLiteral("lastDepoKey")};
    return keys;
}

meetingApp_Tellarion_Android::meetingApp_Tellarion_Android(QObject *parent)
    : meetingApp_Tellarion_Android(Options{}, parent)
{
}

meetingApp_Tellarion_Android::meetingApp_Tellarion_Android(const Options &options, QObject *parent)
    : QObject(parent), m_options(options), m_config(AppConfig::load()), m_dataServer(m_config.dashboardHost)
{
    g_instance = this;
    AMFRemote::setHost(this);
    // Month names and daylight-saving region texts come from the app's bundle.
    shell::DateUtils::setResources([this](const QString &bundle, const QString &key) { return resourceText(bundle, key); });
    m_storage = std::make_unique<storage::Storage>(options.dataRoot);
    // A keychain from the options is borrowed; only one made here is owned, through m_ownKeychain.
    // The other methods use m_keychain and need not know which it is.
    m_keychain = options.keychain;
    if (!m_keychain) {
        m_ownKeychain = std::make_unique<keychain::Keychain>();
        m_keychain = m_ownKeychain.get();
    }
    registerOwnScreens();
    m_launch = new LaunchHandler(*this);
    // The test authority that the remoting client trusts ("remoting/caFile")
    // is trusted by the media-server connections too.
    if (const QList<QSslCertificate> cas = remoting::RemotingClient::shared().extraCaCertificates(); !cas.isEmpty())
        rtmp::ConnectionSettings::defaults().extraCaCertificates = cas;

    // Construction settings: first screen Welcome with no data, saving on.
    m_window = std::make_unique<ui::MainWindow>();
    m_window->setWindowTitle(QCoreApplication::applicationName());
    m_navigator = new ui::ViewNavigator;
    m_window->setCentralWidget(m_navigator);
    m_navigator->setFirstView(QString::fromLatin1(kWelcomeView));
    m_screenSwitch = new shell::ScreenSwitch(m_navigator, this);
    m_orientation = new dev::ScreenOrientation(m_window.get(), this);
    SolidActionBarSkin::attach(m_navigator->actionBar());
    m_skinLoader = new shell::SkinLoader(*this, this);
    m_saved = new ui::SavedState(m_storage.get(), m_navigator, this);
    m_saved->setEnabled(true);
    // onAboutToSave() moves secrets from the top level of the user record to the keychain. The
    // scrubber only removes, so a protected key found deeper is dropped and not stored elsewhere.
    m_saved->setScrubber([this](const amf::Value &v) { return scrub(v); });
    connect(m_saved, &ui::SavedState::propertiesRestored, this, &meetingApp_Tellarion_Android::readRecords);
    connect(m_saved, &ui::SavedState::aboutToSave, this, &meetingApp_Tellarion_Android::onAboutToSave);
    // The restore runs before onComplete() has put the first screen in place, so the message is
    // kept for showSettingsProblem() at the end of start().
    connect(m_saved, &ui::SavedState::restoreFailed, this, [this](const QString &message) {
        qWarning().noquote() << "meetingApp_Tellarion_Android:" << message;
        m_settingsProblem = message;
        emit settingsProblem(message);
    });
    connect(m_saved, &ui::SavedState::saveFailed, this, [](const QString &message) {
        qWarning().noquote() << "meetingApp_Tellarion_Android: saving failed:" << message;
    });
    connect(m_window.get(), &ui::MainWindow::closing, this, &meetingApp_Tellarion_Android::save);
    m_window->setCloseGuard([this] {
        ui::View *active = m_navigator ? m_navigator->activeView() : nullptr;
        return active && active->askBeforeClosing();
    });
}

meetingApp_Tellarion_Android::~meetingApp_Tellarion_Android()
{
    // The endpoint goes first, while the navigator and m_screenSwitch that its listeners use still
    // exist.
    if (o_MediaServer)
        dropEndpoint();
    // A keychain that outlives this object is not left holding its jobs.
    if (m_started)
        releaseStartHolds();
    // The window (and the screens in it) go before the records they read.
    delete std::exchange(mb_BG, nullptr);
    m_window.reset();
    if (&AMFRemote::host() == this)
        AMFRemote::setHost(nullptr);
    shell::DateUtils::setResources(nullptr);
    if (g_instance == this)
        g_instance = nullptr;
}

QString meetingApp_Tellarion_Android::barSheet(const QString &selector)
{
    if (g_instance && g_instance->navigator() && g_instance->navigator()->actionBar())
        return g_instance->navigator()->actionBar()->barSheet(selector);
    return ui::ActionBar().barSheet(selector);
}

meetingApp_Tellarion_Android *meetingApp_Tellarion_Android::instance()
{
    return g_instance;
}

// Runs once; later calls return at the flag. The order matters: listeners first, then the holds,
// then the restore, which may lead to keychain writes, then the first screen, and the window last.
void meetingApp_Tellarion_Android::start()
{
    if (m_started)
        return;
    m_started = true;
    // Before initialisation: launch links are taken from here on (handleInvoke).
    // At initialisation: the application's own events.
    addEventListener(QString::fromLatin1(ApplicationEvent::FMS_ENDPOINT_CREATED), this,
                     [this](const ApplicationEvent &) { onEndpointCreated(); });
    addEventListener(QString::fromLatin1(ApplicationEvent::AUTOJOIN_STARTED), this,
                     [this](const ApplicationEvent &) { onAutojoinStarted(); });
    addEventListener(QString::fromLatin1(ApplicationEvent::EXIT_APP), this,
                     [this](const ApplicationEvent &) { onExitApp(); });

    ui::StartupReport::mark("start");
    // What the start itself changes (the first screen pushed, a first run's
    // records) is saved once the first screen is painted, not before it; a
    // quit before then still saves. The start's keychain jobs (the digest
    // key, the first screen's last key, a first run's defaults) wait as well:
    // they talk to the secret service over the bus.
    m_saved->holdRequestedSaves();
    m_keychain->holdJobs();
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &meetingApp_Tellarion_Android::releaseStartHolds);
    m_launch->loadDigestKey(m_keychain);

    // The restore: records first (propertiesRestored), then the stack.
    m_recordsRead = false;
    // readRecords() runs from propertiesRestored during this call and sets m_recordsRead; if the
    // signal did not come, the flag is still false and the records are filled below.
    m_saved->restore();
    if (!m_recordsRead)
        readRecords(); // first run or an unreadable file: defaults
    m_saved->watchApplication();

    // The first screen is in place before the window is shown, so that the
    // window is laid out once, with it.
    onComplete();
    ui::StartupReport::mark("complete");
    if (m_options.showWindow) {
        // Whichever comes first releases the holds: the first painted frame or the time limit,
        // which covers a window that is not painted. Without a window there is no frame to wait
        // for, so they are released at once.
        connect(m_window.get(), &ui::MainWindow::firstFramePainted, this, &meetingApp_Tellarion_Android::releaseStartHolds,
                Qt::SingleShotConnection);
        m_startHoldLimit = clk::Clock::instance().singleShot(kStartHoldLimitMs, [this] { releaseStartHolds(); }, this);
        m_window->show();
        ui::StartupReport::mark("shown");
    } else {
        releaseStartHolds();
    }
    // Over the laid-out first screen.
    showSettingsProblem();
}

// Can be reached several times: from the first frame, the time limit, the application's quit and
// the destructor. The timer is stopped so that it does not fire after an earlier release, and
// jobsHeld() keeps the keychain from being released twice.
void meetingApp_Tellarion_Android::releaseStartHolds()
{
    m_startHoldLimit.stop();
    m_saved->releaseRequestedSaves();
    if (m_keychain->jobsHeld())
        m_keychain->releaseJobs();
}

// Fills the three records from the restored properties. A property that is not a record, as on a
// first run, is replaced: the user settings by the defaults, the other two by empty records.
void meetingApp_Tellarion_Android::readRecords()
{
    m_recordsRead = true;
    const amf::Value user = m_saved->property(QString::fromLatin1(kUserSettings));
    if (user.isRecord()) {
        o_userSettings = user; // used unchanged: no default is added
    } else {
        o_userSettings = defaultUserSettings();
        writeFirstRunSecrets();
    }
    const amf::Value account = m_saved->property(QString::fromLatin1(kAccountSettings));
    o_accountSettings = account.isRecord() ? account : amf::Value::record();
    const amf::Value skin = m_saved->property(QString::fromLatin1(kSkinSettings));
    o_skinSettings = skin.isRecord() ? skin : amf::Value::record();
    // A record saved by an older build may still hold a password: it goes to
    // the keychain and out of the record.
    for (const QString &key : protectedKeys()) {
        // A saved {username: guest, password: x} becomes {username: guest}, and x is written to
        // the keychain under "password".
        if (o_userSettings.contains(key)) {
            const QString secret = o_userSettings.get(key).toString();
            o_userSettings.remove(key);
            m_keychain->write(key, secret, warnKeychain, this);
        }
    }
}

amf::Value meetingApp_Tellarion_Android::defaultUserSettings() const
{
    // "password" belongs to the seven defaults; its "" lives in the keychain.
    return amf::Value::record({
        {QStringLiteral("verifiedEmails"), amf::Value::list()},
        {QStringLiteral("usefrontcamera"), true},
        {QStringLiteral("username"), QString()},
        {QStringLiteral("usessl"), true},
        {QStringLiteral("defaultMeetingType"), QString()},
        {QStringLiteral("viewName"), QString()},
    });
}

void meetingApp_Tellarion_Android::writeFirstRunSecrets()
{
    m_keychain->write(QStringLiteral("password"), QString(), warnKeychain, this);
}

// The skin comes from o_skinSettings, so the records must have been read before this. An empty
// stack gets the first screen. A restored stack is kept only when the exhibit viewer or the
// welcome screen is on top; with any other screen on top the whole stack is cleared and the first
// screen pushed.
void meetingApp_Tellarion_Android::onComplete()
{
    applySkin();
    const QString active = m_navigator->activeViewName();
    if (active.isEmpty()) {
        m_navigator->pushFirstView();
    } else if (active != QLatin1String(kExhibitViewerView)
               && active != ui::classNameWithoutPackage(QString::fromLatin1(kWelcomeView))) {
        m_navigator->popAll();
        m_navigator->pushFirstView();
    }
    m_complete = true;
}

// Needs both a kept message and an active screen, which is why start() calls it after
// onComplete().
void meetingApp_Tellarion_Android::showSettingsProblem()
{
    if (!m_settingsProblem.isEmpty() && m_navigator->activeView()) {
        auto *popup = new brevaxis::overlays::ErrorPopup;
        popup->open(m_navigator->activeView());
        popup->lbl_Message->setText(QStringLiteral("Your saved settings could not be read and were set aside; "
                                                   "the app starts with its defaults.\n\n")
                                    + m_settingsProblem);
    }
}

// Walks records and lists to any depth and leaves out the protected keys: {viewName: a, inner:
// [{password: x, id: 1}]} gives {viewName: a, inner: [{id: 1}]}. Other values come back as they
// are.
amf::Value meetingApp_Tellarion_Android::scrub(const amf::Value &v) const
{
    if (v.isRecord()) {
        amf::Value out = v;
        for (const QString &key : protectedKeys())
            out.remove(key);
        for (const QString &key : out.keys()) {
            const amf::Value &child = out.get(key);
            if (child.isRecord() || child.isList())
                out.set(key, scrub(child));
        }
        return out;
    }
    if (v.isList()) {
        QList<amf::Value> items;
        for (const amf::Value &item : v.items())
            items.append(scrub(item));
        return amf::Value::list(items);
    }
    return v;
}

void meetingApp_Tellarion_Android::onAboutToSave()
{
    // A password that a part put into the record goes to the keychain.
    for (const QString &key : protectedKeys()) {
        if (o_userSettings.contains(key)) {
            const QString secret = o_userSettings.get(key).toString();
            o_userSettings.remove(key);
            m_keychain->write(key, secret, warnKeychain, this);
        }
    }
    m_saved->setProperty(QString::fromLatin1(kUserSettings), o_userSettings);
    m_saved->setProperty(QString::fromLatin1(kAccountSettings), o_accountSettings);
    m_saved->setProperty(QString::fromLatin1(kSkinSettings), o_skinSettings);
}

void meetingApp_Tellarion_Android::save()
{
    m_saved->save();
}

// Asks for a save instead of making one, unlike save(): requests are held back during start() and
// let go by releaseStartHolds().
void meetingApp_Tellarion_Android::settingsChanged()
{
    m_saved->requestSave();
}

// A protected key goes straight to the keychain and does not enter the record, so no save is
// requested for it.
void meetingApp_Tellarion_Android::setUserSetting(const QString &key, const amf::Value &value)
{
    if (protectedKeys().contains(key)) {
        m_keychain->write(key, value.toString(), warnKeychain, this);
        return;
    }
    o_userSettings.set(key, value);
    settingsChanged();
}

// The store is made at the first call and kept. A maker set later has no effect on a store already
// in place; one that returned null is asked again at the next call.
SavedTranscripts *meetingApp_Tellarion_Android::st_Transcripts()
{
    if (!m_transcripts) {
        if (transcriptStoreMaker())
            m_transcripts = transcriptStoreMaker()();
        else // the process's store, which outlives every application object
            m_transcripts = std::shared_ptr<SavedTranscripts>(&SavedTranscripts::shared(), [](SavedTranscripts *) {});
    }
    return m_transcripts.get();
}

void meetingApp_Tellarion_Android::setTranscriptStoreMaker(std::function<std::shared_ptr<SavedTranscripts>()> maker)
{
    transcriptStoreMaker() = std::move(maker);
}

// The two loading screens are passed over, with or without a package in their name, so
// m_originalView keeps the screen that was set before them.
void meetingApp_Tellarion_Android::setOriginalView(const QString &className)
{
    const QString local = ui::classNameWithoutPackage(className);
    if (local == QLatin1String("MeetingLoading") || local == QLatin1String("DepositionLoading"))
        return;
    m_originalView = className;
}

// Like the two setters below, it emits dataServerChanged after the change, so that listeners read
// the new state; the signal comes even when the value is the same.
void meetingApp_Tellarion_Android::setDataServerPrefix(const QString &prefix)
{
    m_dataServer.setPrefix(prefix);
    emit dataServerChanged();
}

void meetingApp_Tellarion_Android::setDataDomain(const QString &domain)
{
    m_dataServer.setDataDomain(domain);
    emit dataServerChanged();
}

void meetingApp_Tellarion_Android::setEndpoint(const QString &address)
{
    m_dataServer.setEndpoint(address);
    emit dataServerChanged();
}

QString meetingApp_Tellarion_Android::resourceText(const QString &bundle, const QString &key) const
{
    // The "myResources" bundle: the texts of the web-service refusals and of
    // an unreachable server. Any other key reads as itself.
    static const QHash<QString, QString> myResources{
        {QStringLiteral("MeetingAdmin2244"),
         QStringLiteral("Only a meeting administrator may do this. Log in as an administrator and try again.")},
        {QStringLiteral("MeetingHost3512"),
         QStringLiteral("Only the meeting host may do this. Log in as the host and try again.")},
        {QStringLiteral("MeetingHost3513"),
         QStringLiteral("The meeting server could not be reached. Check your network connection and try again.")},
    };
    if (bundle == QLatin1String("myResources"))
        return myResources.value(key, key);
    return key;
}

QString meetingApp_Tellarion_Android::getAppVersion() const
{
    return dev::DeviceInfo::appVersion();
}

QImage meetingApp_Tellarion_Android::img_Tutorial(int page) const
{
    return TutorialPictures::page(page);
}

// chooseCamera() works on positions alone, so that list is built in the order of cameras and an
// index into one fits the other. A negative answer means no camera.
std::optional<media::CameraDevice> meetingApp_Tellarion_Android::getCamera(const QString &position) const
{
    const QList<media::CameraDevice> cameras = media::CameraDevices::available();
    QStringList positions;
    int defaultIndex = -1;
    for (const media::CameraDevice &c : cameras) {
        // The size before the append is this camera's own index: with a back camera first and the
        // default front camera second, it is 1. Only the first default counts.
        if (c.isDefault && defaultIndex < 0)
            defaultIndex = int(positions.size());
        positions.append(c.position);
    }
    const int chosen = shell::chooseCamera(positions, defaultIndex, position);
    if (chosen < 0)
        return std::nullopt;
    return cameras.at(chosen);
}

void meetingApp_Tellarion_Android::setEndpointAttach(EndpointAttach attach)
{
    endpointAttach() = std::move(attach);
}

void meetingApp_Tellarion_Android::applySkin()
{
    shell::SkinLoader::applySkin(*m_navigator->actionBar(), o_skinSettings);
}

void meetingApp_Tellarion_Android::loadSkin()
{
    // The skin files come from the account's hosts as the host map points them.
    const HostMap &map = HostMap::shared();
    m_skinLoader->loadSkin(s_meetingSkinPath.isEmpty() ? QString() : map.mapAddress(s_meetingSkinPath),
                           s_domainSkinPath.isEmpty() ? QString() : map.mapAddress(s_domainSkinPath));
}

// Takes ownership: the previous background is deleted when another one, or null, comes in. The
// equality test matters, since without it the same object would be deleted and then stored again.
void meetingApp_Tellarion_Android::setBackground(MeetingBackground *background)
{
    if (mb_BG == background)
        return;
    delete mb_BG;
    mb_BG = background;
}

// o_MediaServer is cleared before anything else, so a nested call returns at once and
// meetingRunning() is already false while the endpoint disconnects. The screen and name listeners
// are removed, but the three error listeners stay, because those messages may still arrive after
// the exit.
void meetingApp_Tellarion_Android::dropEndpoint()
{
    FMSEndpoint *endpoint = std::exchange(o_MediaServer, nullptr);
    if (!endpoint)
        return;
    for (const QString &type : {MeetingEvent::SWITCH_VIEW, MeetingEvent::USERS_CHANGE_NAME})
        endpoint->removeEventListener(type, this);
    QObject::disconnect(endpoint, &FMSEndpoint::remoteCallHandled, m_screenSwitch, nullptr);
    endpoint->disconnect();
    endpoint->deleteLater(); // the endpoint may be calling us right now
}

void meetingApp_Tellarion_Android::onEndpointCreated()
{
    if (!o_MediaServer)
        return;
    addFMSListeners(o_MediaServer);
    if (endpointAttach())
        endpointAttach()(*this, o_MediaServer);
    // Without the media module the meeting goes on without pictures and
    // sound: said once on the screen, not only in the log.
    if (!m_mediaNoticeShown && !media::MediaModule::factory()) {
        m_mediaNoticeShown = true;
        showError(QStringLiteral("Video and sound are not available: %1").arg(media::MediaModule::error()));
    }
}

void meetingApp_Tellarion_Android::addFMSListeners(FMSEndpoint *endpoint)
{
    endpoint->listen<MeetingEvent>(MeetingEvent::SWITCH_VIEW, this,
                                   [this](const MeetingEvent &e) { m_screenSwitch->request(e.data); });
    // A screen request made while a remote call is handled is followed by flush() once the
    // endpoint reports that call as handled. UniqueConnection keeps a second pass with the same
    // endpoint from connecting flush() twice.
    connect(endpoint, &FMSEndpoint::remoteCallHandled, m_screenSwitch, &shell::ScreenSwitch::flush, Qt::UniqueConnection);
    endpoint->listen<MeetingEvent>(MeetingEvent::USERS_CHANGE_NAME, this,
                                   [this](const MeetingEvent &e) { handleDuplicateName(e.data); });
    // Rejection, denial and the server's close arrive just after "ExitApp"
    // has put the first screen back: they are shown there.
    for (const QString &type : {MeetingEvent::ERROR_CONNECTION_REJECTED, MeetingEvent::ERROR_CONNECTION_DENIED,
                                MeetingEvent::ERROR_CONNECTION_TERMINATED}) {
        endpoint->listen<MeetingEvent>(type, this, [this](const MeetingEvent &e) {
            // A close the server gave no reason for reads as the lost connection.
            showError(e.data.isEmpty() ? s_connectionLost() : e.data);
        });
    }
}

QString meetingApp_Tellarion_Android::screenFor(const QString &viewName)
{
    return shell::ScreenSwitch::screenFor(viewName);
}

void meetingApp_Tellarion_Android::handleSwitchView(const QString &viewName)
{
    // Called outside the session's handlers: what an earlier handler asked
    // for is in place first, and this request takes effect at once.
    m_screenSwitch->flush();
    m_screenSwitch->request(viewName);
    m_screenSwitch->flush();
}

void meetingApp_Tellarion_Android::handleDuplicateName(const QString &suggestedName)
{
    m_navigator->pushView(QString::fromLatin1(kGuestNameChangeView), amf::Value(suggestedName));
}

void meetingApp_Tellarion_Android::leaveRunningMeeting()
{
    if (o_MediaServer)
        announce(QString::fromLatin1(ApplicationEvent::EXIT_APP));
}

MeetingBackground *meetingApp_Tellarion_Android::skinBackground(QWidget *parent)
{
    if (s_skinPath.isEmpty() || !parent)
        return nullptr;
    auto *background = new MeetingBackground(parent);
    background->setObjectName(QStringLiteral("bg_sl"));
    background->lower();
    const QString piece = QStringLiteral("appBackground");
    // The mapped path serves as a plain prefix and no separator is added here: "skin/" gives
    // "skin/appBackground" plus the extension.
    background->setSource(piece, HostMap::shared().mapAddress(s_skinPath) + piece + m_skinLoader->pieceExtension());
    background->show();
    return background;
}

bool meetingApp_Tellarion_Android::meetingRunning() const
{
    return o_MediaServer != nullptr; // connected, joining or connecting again
}

// A closed callout lives on until its deferred deletion, so isOpen() is tested as well as the
// pointer.
ui::Popup *meetingApp_Tellarion_Android::leaveQuestion() const
{
    return m_leaveQuestion && m_leaveQuestion->isOpen() ? m_leaveQuestion.data() : nullptr;
}

// Without a running meeting, then is called at once. Otherwise a screen that implements
// LeaveQuestion is handed then and asks in its own way, and for other screens a callout asks. If
// the callout closes with anything but a committed Yes, then is not called and the meeting goes
// on.
void meetingApp_Tellarion_Android::askToLeaveMeeting(std::function<void()> then)
{
    if (!meetingRunning()) {
        then();
        return;
    }
    ui::View *screen = m_navigator->activeView();
    if (auto *own = dynamic_cast<LeaveQuestion *>(screen)) {
        own->askToLeave(std::move(then));
        return;
    }
    // An earlier question is closed without commit, so its handler deletes that callout and does
    // not call its own then.
    if (m_leaveQuestion)
        m_leaveQuestion->close(false);
    auto *callout = new ui::Callout;
    callout->setObjectName(QStringLiteral("co_ConfirmExit"));
    auto *question = new brevaxis::overlays::QuestionPopup;
    question->lbl_Message->setText(QStringLiteral("Are you sure you want to exit?"));
    question->setCaller(callout);
    callout->setContent(question);
    m_leaveQuestion = callout;
    // Commit alone is not enough: the answer must also be Yes. deleteLater() is used because the
    // callout is still emitting this signal. The meeting is left before then is called.
    connect(callout, &ui::Popup::closed, this, [this, callout, then](bool commit, const amf::Value &data) {
        callout->deleteLater();
        if (!commit || data.toString() != u"Yes")
            return;
        leaveRunningMeeting();
        then();
    });
    callout->setVerticalPosition(ui::CalloutPosition::Middle);
    callout->setHorizontalPosition(ui::CalloutPosition::Middle);
    callout->open(screen ? static_cast<QWidget *>(screen) : m_window.get(), true);
}

// With no active screen there is nothing to open the popup over, and the text is dropped.
void meetingApp_Tellarion_Android::showError(const QString &text)
{
    ui::View *screen = m_navigator->activeView();
    if (!screen)
        return;
    auto *popup = new brevaxis::overlays::ErrorPopup;
    popup->open(screen);
    popup->lbl_Message->setText(text);
}

// Without a link the search gets an empty domain and meeting "0"; the number travels as text. If
// pushView() refuses, the first screen is put back before the error is shown, since showError()
// needs an active screen.
void meetingApp_Tellarion_Android::openMeetingSearch()
{
    const QString domain = o_AppLink ? o_AppLink->domain() : QString();
    const int meeting = o_AppLink ? o_AppLink->id() : 0;
    if (m_navigator->pushView(QString::fromLatin1(kMeetingLoadingView),
                              amf::Value::record({{"domain", domain}, {"meeting", QString::number(meeting)}})))
        return;
    m_navigator->popAll();
    m_navigator->pushFirstView();
    showError(QStringLiteral("Meeting %1 could not be opened: this build cannot search for standard meetings.").arg(meeting));
}

void meetingApp_Tellarion_Android::setRapidJoin(RapidJoin join)
{
    rapidJoinHook() = std::move(join);
}

void meetingApp_Tellarion_Android::rapidJoin(const QString &name, const QString &key, int meetingId, int chatGroupId)
{
    if (rapidJoinHook())
        rapidJoinHook()(name, key, meetingId, chatGroupId);
}

void meetingApp_Tellarion_Android::onAutojoinStarted()
{
    // The first view is set to Welcome so that a later exit lands there. When the join screen is
    // already on top, nothing more is done and no second one is pushed.
    m_navigator->setFirstView(QString::fromLatin1(kWelcomeView));
    if (m_navigator->activeViewIs(ui::classNameWithoutPackage(QString::fromLatin1(kAutoJoinView))))
        return;
    // The pending screen switch is cancelled before the stack is cleared, so that it cannot
    // replace the join screen.
    m_screenSwitch->cancel();
    m_navigator->popAll();
    if (!m_navigator->pushView(QString::fromLatin1(kAutoJoinView)))
        m_navigator->pushFirstView(); // the join splash is not part of this build
}

QString meetingApp_Tellarion_Android::activeScreenName() const
{
    return m_navigator ? m_navigator->activeViewName() : QString();
}

void meetingApp_Tellarion_Android::connectionFailed()
{
    if (ui::View *screen = m_navigator->activeView()) {
        auto *popup = new brevaxis::overlays::ErrorPopup;
        popup->open(screen);
        popup->lbl_Message->setText(s_connectionLost());
    }
    onExitApp();
}

// Cancels the pending switch first, so that it cannot put a meeting screen over the first one. The
// first screen is back before the endpoint disconnects, which gives late error messages a screen
// to appear on.
void meetingApp_Tellarion_Android::onExitApp()
{
    m_screenSwitch->cancel();
    m_navigator->popAll();
    m_navigator->pushFirstView();
    dropEndpoint();
    if (b_EnablePortrait())
        m_orientation->setAspectRatio(QStringLiteral("any"));
}

// Ends the meeting and rebuilds the stack; the process itself is not quit here. The exit page
// appears only when it is asked for and s_ExitURL is set, and the address becomes that screen's
// data. With toExitURL true and an empty address, the first screen appears instead.
void meetingApp_Tellarion_Android::closeApplication(bool toExitURL)
{
    m_screenSwitch->cancel();
    dropEndpoint();
    m_navigator->popAll();
    if (toExitURL && !s_ExitURL.isEmpty())
        m_navigator->pushView(QString::fromLatin1(kExitUrlView), s_ExitURL);
    else
        m_navigator->pushFirstView();
    m_orientation->setAspectRatio(s_AspectRatio());
}

void meetingApp_Tellarion_Android::handleInvoke(const QString &link)
{
    // The launch handler gets the link before invoked is emitted, so listeners hear of it only
    // after that call has returned.
    m_launch->onInvoke(link);
    emit invoked(link);
}
