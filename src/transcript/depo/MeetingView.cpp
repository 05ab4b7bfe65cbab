/*
 * Runs the bar of a live meeting: endpoint events set the visibility and labels of its buttons and
 * the recording text, while clicks open pop-overs or send requests. The constructor builds the
 * widgets, viewAdded() finds the endpoint and subscribes, and viewRemoved() or the destructor
 * unsubscribes. Pop-overs sit in guarded pointers, and the toggles take a non-null pointer to mean
 * open. Leaving goes from exit() through the question's answer to exitAnswered(), which announces
 * the exit to the application and may then close the window.
 */
#include "MeetingView.h"

#include "session/DepoEvent.h"
#include "session/FMSEndpoint.h"
#include "session/MeetingEvent.h"
#include "session/ui/RecordingControls.h"
#include "shell/ApplicationEvent.h"
#include "shell/ApplicationLink.h"
#include "shell/StandInScreen.h"
#include "shell/brevaxis/overlays/InfoPopup.h"
#include "shell/brevaxis/overlays/QuestionPopup.h"
#include "ui/ActionBar.h"
#include "ui/ViewNavigator.h"

#include <QGraphicsDropShadowEffect>
#include "shell/meetingApp_Tellarion_Android.h"
#include "device/ScreenOrientation.h"
#include "ui/BarButton.h"
#include "ui/Callout.h"
#include "ui/MainWindow.h"
#include "ui/ViewNavigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevaxis::views {

using session::DepoEvent;
using session::MeetingEvent;

namespace {
QPushButton *barButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // A click leaves the keyboard focus where it was, for instance in a text field of the content.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A bar button with a picture; the text names it (tooltip, accessible name).
QPushButton *pictureButton(const QString &name, const QString &text, ui::BarButton::PictureFor picture, QWidget *parent)
{
    auto *b = new ui::BarButton(text, std::move(picture), parent);
    b->setObjectName(name);
    return b;
}

// For buttons whose picture does not depend on their text. The name is copied into the closure, so
// the pointer need not outlive this call.
ui::BarButton::PictureFor always(const char *picture)
{
    return [name = QString::fromLatin1(picture)](const QString &) { return name; };
}
} // namespace

MeetingView::MeetingView(const QString &className, QWidget *parent) : ui::View(className, parent)
{
    setTitle(QString());
    setActionBarVisible(false);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    actionBar = new QWidget(this);
    actionBar->setObjectName(QStringLiteral("depoActionBar"));
    actionBar->setAutoFillBackground(true);
    auto *bar = new QHBoxLayout(actionBar);
    bar->setContentsMargins(10, 6, 10, 6);
    btn_CurLayout = barButton(QStringLiteral("btn_CurLayout"), QString(), actionBar);
    lbl_MeetingName = new QLabel(actionBar);
    lbl_MeetingName->setObjectName(QStringLiteral("lbl_MeetingName"));
    lbl_MeetingName->setTextFormat(Qt::PlainText);
    QFont tf = lbl_MeetingName->font();
    tf.setBold(true);
    tf.setPixelSize(20);
    lbl_MeetingName->setFont(tf);
    lbl_RecordingStatus = new QLabel(actionBar);
    lbl_RecordingStatus->setObjectName(QStringLiteral("lbl_RecordingStatus"));
    lbl_RecordingStatus->setTextFormat(Qt::PlainText);
    lbl_RecordingStatus->setVisible(false);
    btn_Exit = pictureButton(QStringLiteral("btn_Exit"), tr("Exit"), always("exit"), actionBar);
    btn_OpenCam = pictureButton(QStringLiteral("btn_OpenCam"), tr("Camera"), always("camera"), actionBar);
    // The picture follows the label that handleMicLock() sets: "Mic off" gives "mic-off", while
    // "Mic" and "Mic on" both give "mic". A label changed there must be changed here too.
    btn_OpenMic = pictureButton(QStringLiteral("btn_OpenMic"), tr("Mic"), [](const QString &t) {
        return t == tr("Mic off") ? QStringLiteral("mic-off") : QStringLiteral("mic");
    }, actionBar);
    // These texts must match the ones onRecording() sets. If they differ, the picture falls back
    // to "record" while a recording runs or is paused.
    btn_OpenRecording = pictureButton(QStringLiteral("btn_OpenRecording"), tr("Rec"), [](const QString &t) {
        return t == tr("Rec ●") ? QStringLiteral("record-on") : t == tr("Rec ❚❚") ? QStringLiteral("record-paused") : QStringLiteral("record");
    }, actionBar);
    btn_Exhibits = pictureButton(QStringLiteral("btn_Exhibits"), tr("Exhibits"), always("exhibits"), actionBar);
    btn_expandChat = pictureButton(QStringLiteral("btn_expandChat"), tr("Chat"), always("chat"), actionBar);
    btn_Resize = pictureButton(QStringLiteral("btn_Resize"), tr("Resize"), always("resize"), actionBar);
    btn_Demo = pictureButton(QStringLiteral("btn_Demo"), tr("Demo"), always("demo"), actionBar);
    // Stays hidden until setDemoAppearance() decides that the demo button is to be shown.
    btn_Demo->setVisible(false);
    bar->addWidget(btn_CurLayout);
    bar->addWidget(lbl_MeetingName);
    bar->addWidget(lbl_RecordingStatus);
    bar->addStretch(1);
    for (QPushButton *b : {btn_Demo, btn_Resize, btn_expandChat, btn_Exhibits, btn_OpenRecording, btn_OpenMic, btn_OpenCam, btn_Exit})
        bar->addWidget(b);
    col->addWidget(actionBar);
    content = new QWidget(this);
    content->setObjectName(QStringLiteral("depoContent"));
    col->addWidget(content, 1);

    // styleBar() builds its selectors from the bar's object name, so the name has to be set before
    // this call.
    styleBar(actionBar, {lbl_MeetingName, lbl_RecordingStatus});

    // The hook is called at click time, so a deriving screen's override runs although the
    // connection is made in the base constructor.
    connect(btn_CurLayout, &QPushButton::clicked, this, [this] { openNavigation(); });
    connect(btn_Exit, &QPushButton::clicked, this, [this] { exit(); });
    connect(btn_OpenCam, &QPushButton::clicked, this, &MeetingView::toggleCamControl);
    connect(btn_OpenMic, &QPushButton::clicked, this, &MeetingView::toggleMicControl);
    connect(btn_OpenRecording, &QPushButton::clicked, this, &MeetingView::toggleRecording);
    connect(btn_Exhibits, &QPushButton::clicked, this, &MeetingView::toggleExhibitPopup);
    connect(btn_expandChat, &QPushButton::clicked, this, [this] { openChat(); });
    // Nothing is resized here: the click only raises an event on the endpoint for whoever listens,
    // and does nothing without an endpoint.
    connect(btn_Resize, &QPushButton::clicked, this, [this] {
        if (m_endpoint)
            m_endpoint->raise(DepoEvent(DepoEvent::RESIZE_STENO, amf::Value()));
    });
    connect(btn_Demo, &QPushButton::clicked, this, &MeetingView::toggleDemoOptions);
    // Has to run before viewAdded(), whose call to setDemoAppearance() writes to the widgets made
    // here.
    buildDemoControls();
}

MeetingView::~MeetingView()
{
    // The listeners capture this screen and the endpoint can outlive it, so they must go before
    // the object does. The guarded pointer is null when the endpoint died first.
    if (m_endpoint)
        m_endpoint->removeListenersOf(this);
    // These pop-overs close while the members that their closed handlers write to still exist.
    closeMicControl();
    closeCamControl();
    closeRecordingControl();
    closeAllCallouts();
    // A notice already deleted elsewhere reads as null here, and deleting null does nothing.
    for (const QPointer<QWidget> &n : std::as_const(m_notices))
        delete n.data();
}

// Subscribes first and then applies the state the endpoint already has, since a change made before
// the view was added may not reach these handlers. Without an endpoint it stops after the menu
// text and leaves the bar as built.
void MeetingView::viewAdded()
{
    m_navigationString = QStringLiteral("Menu");
    btn_CurLayout->setText(m_navigationString);
    auto *app = meetingApp_Tellarion_Android::instance();
    m_endpoint = app ? app->o_MediaServer : nullptr;
    if (!m_endpoint)
        return;
    FMSEndpoint &ep = *m_endpoint;
    m_listening = true;
    ep.listen<MeetingEvent>(MeetingEvent::WEBCAM_STATUS_CHANGE, this, [this](const MeetingEvent &e) { handleCamStatus(e.data); });
    ep.listen<MeetingEvent>(MeetingEvent::MICROPHONE_STATUS_CHANGE, this, [this](const MeetingEvent &e) { handleMicStatus(e.data); });
    ep.listen<MeetingEvent>(MeetingEvent::MICROPHONE_LOCK_CHANGE, this, [this](const MeetingEvent &e) { handleMicLock(e.data); });
    // A user who loses the right to the view on screen is moved to the webcams. With "Chat" active
    // and canChat false the switch is raised; with "Webcams" active nothing happens, whatever the
    // rights are.
    ep.addEventListener(MeetingEvent::NAVIGATION_OPTIONS_CHANGE, this, [this](const session::SessionEvent &) {
        // Looked up again at event time, because the application, endpoint or navigator may be
        // gone by then.
        auto *a = meetingApp_Tellarion_Android::instance();
        if (!a || !m_endpoint || !a->navigator())
            return;
        const QString active = a->navigator()->activeViewName();
        if ((active == u"Chat" && !m_endpoint->canChat) || (active == u"Users" && !m_endpoint->canUserList))
            m_endpoint->raise(MeetingEvent(MeetingEvent::SWITCH_VIEW, QStringLiteral("Webcams")));
    });
    // The handler expects the reverse of micMuted: an unmuted microphone leads to "Mic on". It can
    // also show the button, so this call must stay ahead of the permission test further down,
    // which has the last word on visibility at the start.
    handleMicLock(session::SessionEvent::flagText(!ep.micMuted));
    ep.addEventListener(DepoEvent::DISABLE_EXHIBIT, this, [this](const session::SessionEvent &) { handleExhibitOff(); });
    using R = DepoScreenRules::Recording;
    ep.addEventListener(DepoEvent::START_RECORDING, this, [this](const session::SessionEvent &) { onRecording(R::On); });
    ep.addEventListener(DepoEvent::PAUSE_RECORDING, this, [this](const session::SessionEvent &) { onRecording(R::Paused); });
    ep.addEventListener(DepoEvent::STOP_RECORDING, this, [this](const session::SessionEvent &) { onRecording(R::Off); });
    // Catches up with a recording that began before this view was added. Running is tested before
    // paused, so it wins if both were set; with neither, the state shown is left as it is.
    if (ep.recording())
        onRecording(R::On);
    else if (ep.recordingPaused())
        onRecording(R::Paused);
    ep.listen<DepoEvent>(DepoEvent::NEW_HOST_NOTIFICATION, this, [this](const DepoEvent &e) { showNotification(e.data.toString()); });
    // A notice the endpoint already holds is shown at once, without waiting for the next event.
    if (!ep.notification.isEmpty())
        showNotification(ep.notification);
    // Ten events share one full refresh from the endpoint's flags, so the result does not depend
    // on which of them arrives or in what order.
    for (const QString &type : {DepoEvent::IS_DEMO_CHANGED, DepoEvent::DEMO_STENO_PLAYING, DepoEvent::DEMO_STENO_STOPPED,
                                DepoEvent::DEMO_STENO_ENABLED, DepoEvent::DEMO_STENO_DISABLED, DepoEvent::DEMO_VIDEO_PAUSED,
                                DepoEvent::DEMO_VIDEO_PLAYING, DepoEvent::DEMO_VIDEO_STOPPED, DepoEvent::DEMO_VIDEO_MUTED,
                                DepoEvent::DEMO_VIDEO_UNMUTED}) {
        ep.addEventListener(type, this, [this](const session::SessionEvent &) { setDemoAppearance(); });
    }
    // A device button needs both the device and the right to switch it. This is only the starting
    // state: the status events handled by handleMicStatus() and handleCamStatus() change it later.
    btn_OpenMic->setVisible(ep.hasMic && ep.canToggleMic);
    btn_OpenCam->setVisible(ep.hasVideo && ep.hasSWVideo() && ep.canToggleCam);
    btn_OpenRecording->setVisible(ep.canRecord);
    // A right the server grants or withdraws later shows or hides the button then.
    ep.addEventListener(MeetingEvent::PERMISSIONS_CHANGED, this, [this](const session::SessionEvent &) {
        btn_OpenRecording->setVisible(m_endpoint && m_endpoint->canRecord);
        // An open pop-over would go on offering recording commands after the right is gone, so it
        // closes along with the button.
        if (m_endpoint && !m_endpoint->canRecord)
            closeRecordingControl();
    });
    // Sending one's own camera keeps the window landscape.
    if (app && app->orientation()) {
        const bool ownCamera = ep.hasVideo && ep.hasSWVideo() && ep.canToggleCam;
        // "any" needs both conditions: with a camera of one's own the window stays landscape even
        // if portrait is enabled, and without one it turns only if portrait is enabled.
        app->orientation()->setAspectRatio(!ownCamera && app->b_EnablePortrait() ? QStringLiteral("any") : QStringLiteral("landscape"));
    }
    setDemoAppearance();
}

// Without a connection there is no meeting to show, so the exit is announced directly, without
// asking the exit question.
void MeetingView::viewActivated()
{
    if (!m_endpoint || !m_endpoint->connected())
        announceExit();
}

void MeetingView::viewRemoved()
{
    closeAllCallouts();
    // The flag skips the removal when viewAdded() found no endpoint or when the listeners have
    // already been removed.
    if (m_endpoint && m_listening)
        m_endpoint->removeListenersOf(this);
    m_listening = false;
}

// The result is true whatever the user will answer; the closing itself is left to exitAnswered().
// The flag is set before exit() because exit() returns early when the question is already open,
// and the answer to that open question must then close the window too.
bool MeetingView::askBeforeClosing()
{
    m_closeWindowOnExit = true;
    exit();
    return true;
}

void MeetingView::exitAnswered(bool leave)
{
    // The flag is read and cleared before the early return. Otherwise closing the window,
    // answering "No" and later pressing Exit with "Yes" would also close the window.
    const bool closeWindow = std::exchange(m_closeWindowOnExit, false);
    if (!leave)
        return;
    closeAllCallouts();
    // The announcement may remove or destroy this view, so its window is remembered beforehand, in
    // a pointer that turns null if the window is deleted. After the announcement only local
    // variables are used.
    QPointer<QWidget> window = this->window();
    announceExit();
    if (closeWindow && window) {
        // A plain close() on the main window could bring the exit question up again, so it gets
        // the call that skips asking.
        if (auto *main = qobject_cast<ui::MainWindow *>(window.data()))
            main->closeWithoutAsking();
        else
            window->close();
    }
}

void MeetingView::announceExit()
{
    if (auto *app = meetingApp_Tellarion_Android::instance())
        app->announce(QString::fromLatin1(ApplicationEvent::EXIT_APP));
}

void MeetingView::sendCall(const DepoScreenRules::Call &call)
{
    // Without an endpoint the request is dropped silently, so callers need no check of their own.
    if (m_endpoint)
        m_endpoint->callFMServer(call.name, std::nullopt, call.args);
}

// The one place that changes m_recording. A state whose label is empty hides the status text, and
// the button's new text also selects its picture through the callback given in the constructor.
void MeetingView::onRecording(DepoScreenRules::Recording r)
{
    m_recording = r;
    const QString label = DepoScreenRules::recordingLabel(r);
    lbl_RecordingStatus->setText(label);
    lbl_RecordingStatus->setVisible(!label.isEmpty());
    btn_OpenRecording->setText(r == DepoScreenRules::Recording::On       ? tr("Rec ●")
                               : r == DepoScreenRules::Recording::Paused ? tr("Rec ❚❚")
                                                                         : tr("Rec"));
}

void MeetingView::handleCamStatus(const QString &flag)
{
    // The flag arrives as text and only exactly "true" counts as on; an empty or any other value
    // hides the button.
    const bool on = flag == u"true";
    btn_OpenCam->setVisible(on);
    // The pop-over is anchored to this button and cannot sensibly stay open once the button is
    // hidden.
    if (!on)
        closeCamControl();
}

void MeetingView::handleMicStatus(const QString &flag)
{
    const bool on = flag == u"true";
    btn_OpenMic->setVisible(on);
    if (!on)
        closeMicControl();
}

// "true" relabels the button and also shows it. Any other value changes only the label, so a
// hidden button stays hidden.
void MeetingView::handleMicLock(const QString &flag)
{
    if (flag == u"true") {
        btn_OpenMic->setText(tr("Mic on"));
        btn_OpenMic->setVisible(true);
    } else {
        btn_OpenMic->setText(tr("Mic off"));
    }
}

// Opens the recording pop-over, or closes it when the pointer is still set. The panel receives the
// current recording state before the pop-over opens, so that it does not first appear with the
// wrong one.
void MeetingView::toggleRecording()
{
    if (co_RecordingWin) {
        closeRecordingControl();
        return;
    }
    co_RecordingWin = new ui::Callout;
    co_RecordingWin->setObjectName(QStringLiteral("co_RecordingWin"));
    // Forgotten whenever it closes, by a choice too.
    connect(co_RecordingWin, &ui::Popup::closed, this, [this] { co_RecordingWin = nullptr; });
    auto *panel = new overlays::RecordingControls(m_endpoint);
    panel->setCaller(co_RecordingWin);
    if (m_endpoint)
        panel->applyOpeningState(m_endpoint->recording(), m_endpoint->recordingPaused());
    co_RecordingWin->setContent(panel);
    co_RecordingWin->setVerticalPosition(ui::CalloutPosition::Before);
    co_RecordingWin->setHorizontalPosition(ui::CalloutPosition::Middle);
    co_RecordingWin->open(btn_OpenRecording, false);
}

void MeetingView::closeRecordingControl()
{
    if (co_RecordingWin)
        co_RecordingWin->close(false);
    // For a pop-over that was open, the closed handler may have cleared this already; setting it
    // again makes the result independent of that signal.
    co_RecordingWin = nullptr;
}

// The camera and microphone pop-overs hold the video subsystem's controls,
// made by class name; they work on the endpoint, so their data is what they
// set themselves up from.
ui::Callout *MeetingView::openDeviceControl(const QString &className, const amf::Value &data, QPushButton *anchor)
{
    auto *co = new ui::Callout;
    // If no view can be made for the class name, the pop-over still opens, only empty, and is
    // returned. Callers can therefore use the result without a null check.
    if (ui::View *controls = StandInScreen::createWithData(className, data))
        co->setContent(controls);
    co->setVerticalPosition(ui::CalloutPosition::Before);
    co->setHorizontalPosition(ui::CalloutPosition::Middle);
    co->open(anchor, false);
    return co;
}

void MeetingView::toggleCamControl()
{
    if (co_CameraWin) {
        closeCamControl();
        return;
    }
    const FMSEndpoint *ep = m_endpoint;
    // Without an endpoint the controls receive a default value and not a record, so they cannot
    // count on finding these keys.
    const amf::Value data = ep ? amf::Value::record({{"camMuted", ep->camMuted}, {"canToggleCam", ep->canToggleCam}}) : amf::Value();
    co_CameraWin = openDeviceControl(QStringLiteral("com.brevaxis.overlays.CamControls"), data, btn_OpenCam);
    co_CameraWin->setObjectName(QStringLiteral("co_CameraWin"));
    // Forgotten whenever it closes, by a choice too.
    connect(co_CameraWin, &ui::Popup::closed, this, [this] { co_CameraWin = nullptr; });
}

void MeetingView::toggleMicControl()
{
    if (co_MicrophoneWin) {
        closeMicControl();
        return;
    }
    const FMSEndpoint *ep = m_endpoint;
    const amf::Value data = ep ? amf::Value::record({{"hasMic", ep->hasMic}, {"micMuted", ep->micMuted}, {"canToggleMic", ep->canToggleMic}}) : amf::Value();
    co_MicrophoneWin = openDeviceControl(QStringLiteral("com.brevaxis.overlays.MicControls"), data, btn_OpenMic);
    co_MicrophoneWin->setObjectName(QStringLiteral("co_MicrophoneWin"));
}

void MeetingView::closeMicControl()
{
    if (co_MicrophoneWin)
        co_MicrophoneWin->close(false);
    co_MicrophoneWin = nullptr;
}

void MeetingView::closeCamControl()
{
    if (co_CameraWin)
        co_CameraWin->close(false);
    co_CameraWin = nullptr;
}

void MeetingView::showNotification(const QString &text)
{
    auto *popup = new overlays::InfoPopup;
    auto *app = meetingApp_Tellarion_Android::instance();
    // The notice belongs over whatever the user is looking at, which may be another view than this
    // one; this screen is the fallback when no active view is known.
    QWidget *over = app && app->navigator() && app->navigator()->activeView() ? app->navigator()->activeView() : this;
    popup->open(over);
    popup->lbl_Message->setTextFormat(Qt::PlainText); // a notice is text, markup or not
    popup->lbl_Message->setText(text);
    // Comes after the text is set, because the popup's fitted size depends on the message.
    sizeNotice(popup);
    // Kept so that placeCallouts() can fit the notice to a changed window and the destructor can
    // delete it.
    m_notices.append(popup);
}

// A notice's message is 900 wide, at least 250 high, within the window less
// 100 across and 50 down.
void MeetingView::sizeNotice(MessagePopup *popup) const
{
    // A window of 1200 by 800 gives limits of 1100 by 750, so the minimum stays 900 by 250. One of
    // 600 by 250 gives 500 by 200, which then serves as minimum and maximum alike. The floor of
    // 100 keeps the limits positive in a tiny window.
    const int maxW = qMax(100, window()->width() - 100);
    const int maxH = qMax(100, window()->height() - 50);
    popup->lbl_Message->setMinimumSize(qMin(900, maxW), qMin(250, maxH));
    popup->lbl_Message->setMaximumSize(maxW, maxH);
    popup->adjustSize();
}

void MeetingView::placeCallouts()
{
    for (ui::Callout *co : {co_CameraWin.data(), co_MicrophoneWin.data(), co_RecordingWin.data(), co_DemoOptions.data(),
                            co_ExhibitOptions.data(), co_ExhibitBrowser.data(), co_ConfirmExitBase.data()}) {
        // The anchoring buttons move when the window changes, so an open pop-over has to work out
        // its place again.
        if (co && co->isOpen())
            co->updatePlacement();
    }
    for (const QPointer<QWidget> &n : std::as_const(m_notices)) {
        if (auto *popup = qobject_cast<MessagePopup *>(n.data()); popup && popup->isOpen()) {
            // Resized first and centred second, since the centre position depends on the new size.
            sizeNotice(popup);
            popup->centerOverOwner();
        }
    }
}

QList<QWidget *> MeetingView::notices() const
{
    QList<QWidget *> out;
    for (const QPointer<QWidget> &n : m_notices) {
        // Deleted and hidden notices are only left out of the result; their entries stay in
        // m_notices.
        if (n && n->isVisible())
            out << n.data();
    }
    return out;
}

void MeetingView::exit()
{
    // One question at a time: a second request to leave keeps the open question and its answer
    // serves both.
    if (co_ConfirmExitBase && co_ConfirmExitBase->isOpen())
        return;
    co_ConfirmExitBase = new ui::Callout;
    co_ConfirmExitBase->setObjectName(QStringLiteral("co_ConfirmExit"));
    auto *question = new overlays::QuestionPopup;
    question->lbl_Message->setText(DepoScreenRules::EXIT_QUESTION);
    question->setCaller(co_ConfirmExitBase);
    co_ConfirmExitBase->setContent(question);
    // Only a committed close carrying "Yes" leaves. Dismissing the pop-over or giving another
    // answer also reaches exitAnswered(), with false, which is what clears a pending window close.
    connect(co_ConfirmExitBase, &ui::Popup::closed, this, [this](bool commit, const amf::Value &data) {
        exitAnswered(commit && data.toString() == u"Yes");
    });
    co_ConfirmExitBase->setVerticalPosition(ui::CalloutPosition::Before);
    co_ConfirmExitBase->setHorizontalPosition(ui::CalloutPosition::Middle);
    co_ConfirmExitBase->open(btn_Exit, false);
}

namespace {
// A colour of the application's action bar style, or `fallback`.
quint32 appBarColour(const QString &style, quint32 fallback)
{
    auto *app = meetingApp_Tellarion_Android::instance();
    if (!app || !app->navigator() || !app->navigator()->actionBar())
        return fallback;
    const amf::Value v = app->navigator()->actionBar()->style(style);
    // Undefined and null both count as a style that is not set.
    return v.isUndefined() || v.isNull() ? fallback : DepoScreenRules::menuBarLabelColor(v.toString(), fallback);
}

// An absent key gives no value at all, while a key holding empty text is passed on as a value, so
// the colour rule can tell the two apart.
std::optional<QString> skinValue(const char *key)
{
    auto *app = meetingApp_Tellarion_Android::instance();
    if (!app)
        return std::nullopt;
    const amf::Value &v = app->o_skinSettings.get(QString::fromLatin1(key));
    return v.isUndefined() || v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
}
} // namespace

quint32 MeetingView::getMenuBarLabelColor() const
{
    // Without a skin value the labels take the application bar's title colour.
    return DepoScreenRules::menuBarLabelColor(skinValue("menuBarLabelColor"), appBarColour(QStringLiteral("color"), 0xFFFFFF));
}

quint32 MeetingView::getMenuBarColor() const
{
    // The rule for label colours is reused for the background, as it takes just a skin value and a
    // fallback.
    return DepoScreenRules::menuBarLabelColor(skinValue("chromeColor"), appBarColour(QStringLiteral("chromeColor"), 0x1F2A36));
}

void MeetingView::styleBar(QWidget *bar, const QList<QWidget *> &labels) const
{
    // Colours come from the skin as numbers; only "#rrggbb" reaches the sheet.
    const QString id = bar->objectName();
    // The app's one bar look first, then the deposition skin's colours over it.
    bar->setStyleSheet(meetingApp_Tellarion_Android::barSheet(QLatin1Char('#') + id)
                       + QStringLiteral(" #%1 { background: %2; } #%1 QLabel, #%1 QPushButton { color: %3; }")
                             .arg(id, DepoScreenRules::colorName(getMenuBarColor()), DepoScreenRules::colorName(getMenuBarLabelColor())));
    // The shadow colour is derived from the label colour and has no skin key of its own, so the
    // two change together.
    const QColor shadow = QColor::fromRgb(getMenuBarLabelShadowColor());
    for (QWidget *label : labels) {
        // An effect can serve only one widget, so each label gets its own. The label takes
        // ownership, and styling the same bar again makes Qt delete the effect it replaces.
        auto *effect = new QGraphicsDropShadowEffect(label);
        effect->setColor(shadow);
        effect->setOffset(1, 1);
        effect->setBlurRadius(2);
        label->setGraphicsEffect(effect);
    }
}

quint32 MeetingView::getMenuBarLabelShadowColor() const
{
    return DepoScreenRules::menuBarLabelShadowColor(getMenuBarLabelColor());
}

} // namespace brevaxis::views
