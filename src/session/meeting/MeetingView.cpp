/*
 * Builds the frame shared by meeting screens, a bar with menu, title, device and exit buttons
 * above an empty content area, and keeps it in step with the media server. The constructor makes
 * the widgets and connects the clicks; the endpoint is looked up and listened to only when the
 * view is added, and let go when it is removed. In between, server events show and hide buttons,
 * close device panels, turn the screen and run the recording countdown. The background widget is
 * borrowed from the application and must be handed back before this view is destroyed.
 */
#include "MeetingView.h"

#include "HostLogin.h"
#include "NavigateMessage.h"
#include "RecDelayMsg.h"
#include "ui/BarButton.h"
#include "session/DepoEvent.h"
#include "session/FMSEndpoint.h"
#include "session/MeetingEvent.h"
#include "shell/ApplicationEvent.h"
#include "shell/ApplicationLink.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/services/MeetingBackground.h"
#include "device/ScreenOrientation.h"
#include "ui/Callout.h"
#include "ui/ViewNavigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>

namespace kv3::views {

using session::MeetingEvent;

namespace {
// One opener serves all meeting views. It is created on first use and stays empty until
// setNavigationOpener() is called, so callers test it before calling it.
MeetingView::NavigationOpener &navigationOpener()
{
    static MeetingView::NavigationOpener opener;
    return opener;
}

QPushButton *barButton(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Tapping a bar button leaves the keyboard focus where it was, for instance in a text field.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A bar button with a picture; the text names it (tooltip, accessible name).
QPushButton *pictureButton(const char *name, const QString &text, ui::BarButton::PictureFor picture, QWidget *parent)
{
    auto *b = new ui::BarButton(text, std::move(picture), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Gives a picture function that ignores the button's text. The name is captured as its own
// QString, so it does not depend on the pointer passed in.
ui::BarButton::PictureFor always(const char *picture)
{
    return [name = QString::fromLatin1(picture)](const QString &) { return name; };
}

meetingApp_Tellarion_Android *app()
{
    return meetingApp_Tellarion_Android::instance();
}

// A skin colour as the records hold it ("0x" text or a number); white when
// it does not read as one.
QColor skinColor(const amf::Value &v)
{
    // Only the low 24 bits count, so any alpha bits in the number are dropped.
    if (v.isNumber())
        return QColor::fromRgb(QRgb(quint32(v.toInt()) & 0xFFFFFF));
    QString text = v.toString().trimmed();
    if (text.startsWith(u"0x", Qt::CaseInsensitive))
        text = text.mid(2);
    else if (text.startsWith(u'#'))
        text = text.mid(1);
    // "0x1A2B3C" and "#1A2B3C" both arrive here as "1A2B3C", giving red 0x1A, green 0x2B and blue
    // 0x3C. Empty text, or text that is not hexadecimal, fails the conversion and gives white.
    bool ok = false;
    const uint rgb = text.toUInt(&ok, 16);
    return ok ? QColor::fromRgb(QRgb(rgb & 0xFFFFFF)) : QColor(Qt::white);
}
} // namespace

void MeetingView::setNavigationOpener(NavigationOpener opener)
{
    navigationOpener() = std::move(opener);
}

MeetingView::MeetingView(const QString &className, QWidget *parent) : ui::View(className, parent)
{
    // The meeting name is shown by lbl_MeetingName in the title area, so the view's own title
    // stays empty.
    setTitle(QString());
    setActionBarVisible(true);
    setAutoFillBackground(true);

    // The bar's three areas; each area hosts one holder, so that a button
    // hidden here stays hidden however often the bar hosts the holder again.
    auto *nav = new QWidget(this);
    nav->setObjectName(QStringLiteral("meetingNavigation"));
    auto *navRow = new QHBoxLayout(nav);
    navRow->setContentsMargins(0, 0, 0, 0);
    btn_CurLayout = barButton("btn_CurLayout", QString(), nav);
    // A second name for the same button, not another widget.
    btn_Menu = btn_CurLayout;
    navRow->addWidget(btn_CurLayout);

    lbl_MeetingName = new QLabel(this);
    lbl_MeetingName->setObjectName(QStringLiteral("lbl_MeetingName"));
    lbl_MeetingName->setTextFormat(Qt::PlainText);
    lbl_MeetingName->setAlignment(Qt::AlignCenter);
    QFont tf = lbl_MeetingName->font();
    tf.setBold(true);
    lbl_MeetingName->setFont(tf);

    auto *actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("meetingActions"));
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    btn_expandChat = pictureButton("btn_expandChat", tr("Chat"), always("chat"), actions);
    btn_OpenCam = pictureButton("btn_OpenCam", tr("Camera"), always("camera"), actions);
    // The picture follows the button's text, so handleMicLock() changes both with one setText().
    // The strings must be the same in both places: any text other than the translated "Mic on"
    // gives "mic-off".
    btn_OpenMic = pictureButton("btn_OpenMic", tr("Mic off"), [](const QString &t) {
        return t == tr("Mic on") ? QStringLiteral("mic") : QStringLiteral("mic-off");
    }, actions);
    btn_Files = pictureButton("btn_Files", tr("Files"), always("files"), actions);
    btn_Resize = pictureButton("btn_Resize", tr("Resize"), always("resize"), actions);
    btn_Exit = pictureButton("btn_Exit", tr("Exit"), always("exit"), actions);
    for (QPushButton *b : {btn_expandChat, btn_OpenCam, btn_OpenMic, btn_Files, btn_Resize, btn_Exit})
        actionRow->addWidget(b);
    // At first a screen shows neither the chat, the file-share nor the
    // resize button; the screens that use them show them.
    for (QPushButton *b : {btn_expandChat, btn_Files, btn_Resize})
        showButton(b, false);

    // The server's recording, said beside the title while it runs.
    lbl_Recording = new QLabel(tr("\u25CF Recording"), this);
    lbl_Recording->setObjectName(QStringLiteral("lbl_Recording"));
    lbl_Recording->setStyleSheet(QStringLiteral("color: #E02020; font-weight: bold;"));
    lbl_Recording->setAccessibleName(tr("Recording"));
    lbl_Recording->hide();

    setNavigationContent({nav});
    setTitleContent({lbl_MeetingName, lbl_Recording});
    setActionContent({actions});

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    content = new QWidget(this);
    content->setObjectName(QStringLiteral("meetingContent"));
    col->addWidget(content, 1);

    connect(btn_CurLayout, &QPushButton::clicked, this, [this] { toggleNavigation(); });
    connect(btn_expandChat, &QPushButton::clicked, this, [this] { openChat(); });
    connect(btn_OpenCam, &QPushButton::clicked, this, &MeetingView::openCamControl);
    connect(btn_OpenMic, &QPushButton::clicked, this, &MeetingView::openMicControl);
    // The application is looked up at the time of the click; without a navigator the click does
    // nothing.
    connect(btn_Files, &QPushButton::clicked, this, [] {
        if (auto *a = app(); a && a->navigator())
            a->navigator()->pushView(QStringLiteral("FileBrowser"));
    });
    // Nothing in a standard meeting acts on it; it bubbles for whoever does.
    connect(btn_Resize, &QPushButton::clicked, this, [this] {
        if (m_endpoint)
            m_endpoint->raise(session::DepoEvent(session::DepoEvent::RESIZE_STENO, amf::Value()));
    });
    connect(btn_Exit, &QPushButton::clicked, this, [this] { exit(); });
}

MeetingView::~MeetingView()
{
    // Repeats the clean-up of onMeetingViewRemove() for a view destroyed without being removed
    // first. The handlers capture this, so none may stay attached.
    if (m_endpoint)
        m_endpoint->removeListenersOf(this);
    // The skin background belongs to the application and moves on.
    if (m_background && m_background->parent() == this) {
        // Qt deletes child widgets with their parent, so the background must be detached before
        // that happens. The parent test leaves it alone when another screen has already taken it
        // over.
        m_background->hide();
        m_background->setParent(nullptr);
    }
    if (m_navCallout)
        m_navCallout->close(false);
    if (m_navigateMessage)
        m_navigateMessage->close(false);
}

void MeetingView::showButton(QPushButton *button, bool shown)
{
    // A hidden widget leaves its layout, a shown one takes its place again.
    button->setVisible(shown);
}

void MeetingView::setNavigationString(const QString &text)
{
    m_navigationString = text;
    btn_CurLayout->setText(text);
}

FMSEndpoint *MeetingView::endpoint() const
{
    return m_endpoint;
}

overlays::HostLogin *MeetingView::mc_HostLogin() const
{
    return m_hostLogin;
}

overlays::RecDelayMsg *MeetingView::o_RecCntDwn() const
{
    return m_recCntDwn;
}

overlays::NavigateMessage *MeetingView::navigateMessage() const
{
    return m_navigateMessage;
}

ui::Callout *MeetingView::navCallout() const
{
    return m_navCallout;
}

void MeetingView::setNavCallout(ui::Callout *callout)
{
    // Whoever opens the menu callout registers it here, so that the next tap on the menu button
    // and the removal of the view can close it.
    m_navCallout = callout;
}

void MeetingView::viewAdded()
{
    onMeetingViewAdd();
}

void MeetingView::viewActivated()
{
    onMeetingViewActivate();
}

void MeetingView::viewRemoved()
{
    onMeetingViewRemove();
}

void MeetingView::onMeetingViewAdd()
{
    auto *a = app();
    // Without an application or endpoint the view is still given its menu text and colour below,
    // but hears no server events.
    m_endpoint = a ? a->o_MediaServer : nullptr;
    if (m_endpoint) {
        FMSEndpoint &ep = *m_endpoint;
        m_listening = true;
        ep.listen<MeetingEvent>(MeetingEvent::WEBCAM_STATUS_CHANGE, this, [this](const MeetingEvent &e) { handleCamStatus(e.data); });
        ep.listen<MeetingEvent>(MeetingEvent::MICROPHONE_STATUS_CHANGE, this, [this](const MeetingEvent &e) { handleMicStatus(e.data); });
        ep.listen<MeetingEvent>(MeetingEvent::RECORDING_DELAY, this, [this](const MeetingEvent &e) { onRecordingDelay(e.data); });
        ep.listen<MeetingEvent>(MeetingEvent::RECORDING_STATUS, this, [this](const MeetingEvent &e) {
            // A recording status of either kind ends the countdown, as the wait it showed is over.
            dropCountdown();
            lbl_Recording->setVisible(e.data == u"true");
        });
        // The event reports only changes, so a recording already running when the screen opens is
        // read from the endpoint.
        lbl_Recording->setVisible(ep.recording());
        ep.listen<MeetingEvent>(MeetingEvent::MICROPHONE_LOCK_CHANGE, this, [this](const MeetingEvent &e) { handleMicLock(e.data); });
        ep.addEventListener(MeetingEvent::NAVIGATION_OPTIONS_CHANGE, this, [this](const session::SessionEvent &) { onNavigationOptionsChange(); });
        // Applies the current state as if an event had come: a microphone that is not muted reads
        // "Mic on". This can also show the button, so it must run before the check below that may
        // hide it.
        handleMicLock(session::SessionEvent::flagText(!ep.micMuted));
        ep.addEventListener(MeetingEvent::DISABLE_DOWNLOAD, this, [this](const session::SessionEvent &) { handleDownloadOff(); });
        // A meeting that reserves the device for hosts keeps the button, so
        // that a non-host can reach the host login through it.
        if ((!ep.hasMic || !ep.canToggleMic) && !ep.restrictAudioToHost)
            showButton(btn_OpenMic, false);
        // The camera button needs hasVideo, hasSWVideo() and canToggleCam together. With hasVideo
        // false it is hidden, unless restrictVideoToHost is set, in which case it stays as the way
        // to the host login.
        if ((!ep.hasVideo || !ep.hasSWVideo() || !ep.canToggleCam) && !ep.restrictVideoToHost)
            showButton(btn_OpenCam, false);
        // Landscape where video is available, otherwise the application's own ratio;
        // handleCamStatus() switches between the same two.
        if (a->orientation())
            a->orientation()->setAspectRatio(ep.hasVideo && ep.hasSWVideo() ? QStringLiteral("landscape") : a->s_AspectRatio());
        // A title from the application link takes precedence over the server's meeting name, which
        // is used when the link is absent or its title is empty.
        const QString linkTitle = a->o_AppLink ? a->o_AppLink->title() : QString();
        m_meetingName = linkTitle.isEmpty() ? ep.meetingName : linkTitle;
        lbl_MeetingName->setText(m_meetingName);
        applyBackground();
    }
    setNavigationString(QStringLiteral("Menu"));
    const amf::Value viewColor = a ? a->o_skinSettings.get(u"viewColor") : amf::Value();
    QPalette pal = palette();
    // A skin without a viewColor gives white, as does a colour that cannot be read.
    pal.setColor(QPalette::Window, viewColor.isUndefined() ? QColor(Qt::white) : skinColor(viewColor));
    setPalette(pal);
}

void MeetingView::applyBackground()
{
    auto *a = app();
    if (!a || !a->mb_BG)
        return;
    m_background = a->mb_BG;
    // Taking the widget as a child removes it from the screen that had it before. Qt hides a
    // widget when its parent changes, hence the show() below; lower() keeps it behind the content.
    m_background->setParent(this);
    m_background->setGeometry(rect());
    m_background->lower();
    m_background->show();
}

void MeetingView::resizeEvent(QResizeEvent *e)
{
    ui::View::resizeEvent(e);
    // The background is resized only while it is still this view's child, since another screen may
    // have taken it.
    if (m_background && m_background->parent() == this)
        m_background->setGeometry(rect());
    // Panels that are not open are null here and skipped; the others are placed again because the
    // right edge has moved.
    for (QWidget *panel : {m_micControls.data(), m_camControls.data(), static_cast<QWidget *>(m_hostLogin.data())})
        if (panel)
            placeAtRightEdge(panel);
}

void MeetingView::onMeetingViewRemove()
{
    if (m_navCallout && m_navCallout->isOpen())
        m_navCallout->close(false);
    m_navCallout = nullptr;
    // The hint points at this screen's button: it goes with the screen, never
    // covering the next one.
    if (m_navigateMessage && m_navigateMessage->isOpen())
        m_navigateMessage->close(false);
    // The flag is cleared afterwards, so a repeated removal does not go to the endpoint again.
    if (m_endpoint && m_listening)
        m_endpoint->removeListenersOf(this);
    m_listening = false;
    if (m_background && m_background->parent() == this) {
        // Hidden and left without a parent, the background waits for the next screen's
        // applyBackground().
        m_background->hide();
        m_background->setParent(nullptr);
    }
}

void MeetingView::onMeetingViewActivate()
{
    auto *a = app();
    // A meeting screen is of no use without a live connection, so the application is told to exit
    // and no hint is shown.
    if (!a || !a->o_MediaServer || !a->o_MediaServer->connected()) {
        announceExit();
        return;
    }
    showNavigationHint();
}

void MeetingView::showNavigationHint()
{
    auto *a = app();
    // The hint points at the menu button, so it needs that button not to be hidden. It is also
    // skipped once the setting exists, whatever value the setting holds.
    if (!a || btn_CurLayout->isHidden() || a->o_userSettings.contains(QString::fromLatin1(HIDE_NAV_CALLOUT)))
        return;
    m_navigateMessage = new overlays::NavigateMessage;
    m_navigateMessage->open(btn_CurLayout, true);
    m_navigateMessage->label->setText(QString::fromLatin1(NAV_HINT_TEXT));
    // The text is set after opening, so the hint has to be fitted to it again.
    m_navigateMessage->refit();
    // Recorded as soon as the hint is shown, not when it is closed, so that later screens do not
    // show it again.
    a->o_userSettings.set(QString::fromLatin1(HIDE_NAV_CALLOUT), amf::Value(true));
}

void MeetingView::announceExit()
{
    // This only announces the wish to leave; the view does not close itself.
    if (auto *a = app())
        a->announce(QString::fromLatin1(ApplicationEvent::EXIT_APP));
}

void MeetingView::exit()
{
    announceExit();
}

void MeetingView::handleDownloadOff()
{
    showButton(btn_Files, false);
}

void MeetingView::handleCamStatus(const QString &data)
{
    auto *a = app();
    // Only the exact text "true" counts as on; any other value is handled as off.
    if (data == u"true") {
        if (a && a->orientation())
            a->orientation()->setAspectRatio(QStringLiteral("landscape"));
        showButton(btn_OpenCam, true);
        return;
    }
    if (a && a->orientation())
        a->orientation()->setAspectRatio(a->s_AspectRatio());
    // With the button gone the user could no longer reach the camera panel through it, so an open
    // panel is closed as well.
    showButton(btn_OpenCam, false);
    closePanel(m_camControls);
}

void MeetingView::handleMicStatus(const QString &data)
{
    if (data == u"true") {
        showButton(btn_OpenMic, true);
        return;
    }
    // The same rule as for the camera, but the screen orientation is left alone.
    showButton(btn_OpenMic, false);
    closePanel(m_micControls);
}

void MeetingView::handleMicLock(const QString &data)
{
    if (data == u"true") {
        btn_OpenMic->setText(tr("Mic on"));
        btn_OpenMic->setProperty("icon", QStringLiteral("micOnIcon"));
        // Only the "on" state makes the button visible; the "off" state changes its text and
        // leaves its visibility as it was.
        showButton(btn_OpenMic, true);
    } else {
        btn_OpenMic->setText(tr("Mic off"));
        btn_OpenMic->setProperty("icon", QStringLiteral("micOffIcon"));
    }
}

void MeetingView::toggleNavigation()
{
    // The menu button works as a switch: a tap while the callout is open closes it and must return
    // here, or the opener below would bring it up again at once.
    if (m_navCallout && m_navCallout->isOpen()) {
        m_navCallout->close(false);
        m_navCallout = nullptr;
        return;
    }
    if (navigationOpener())
        navigationOpener()(*this);
}

void MeetingView::onNavigationOptionsChange()
{
    auto *a = app();
    if (!a || !m_endpoint || !a->navigator())
        return;
    const QString active = a->navigator()->activeViewName();
    // Someone looking at a view whose right was just withdrawn is sent to "Webcams": on "Chat"
    // with canChat now false, the event is raised, while on "Users" only canUserList matters. The
    // switch itself is left to the event's listeners.
    if ((active == u"Chat" && !m_endpoint->canChat) || (active == u"Users" && !m_endpoint->canUserList))
        m_endpoint->raise(MeetingEvent(MeetingEvent::SWITCH_VIEW, QStringLiteral("Webcams")));
}

void MeetingView::dropCountdown()
{
    // The area is read before the box is deleted. geometry() is in the parent's coordinates, which
    // are this view's, so update() can take the rectangle as it is.
    if (m_recCntDwn && m_recCntDwn->parent() == this) {
        // Its shadow reaches past its edges: the area under both is drawn again.
        const QRect under = m_recCntDwn->geometry().adjusted(-24, -24, 24, 24);
        delete m_recCntDwn.data();
        update(under);
    }
    m_recCntDwn = nullptr;
}

void MeetingView::onRecordingDelay(const QString &data)
{
    // A new delay replaces a countdown still running, so there is never more than one box.
    dropCountdown();
    bool ok = false;
    const double seconds = data.trimmed().toDouble(&ok);
    // "5" starts a countdown of five seconds. Empty text, "abc", "0", "-1", "nan" and "inf" start
    // none, though the previous countdown has been dropped by then.
    if (!ok || !std::isfinite(seconds) || seconds <= 0)
        return;
    m_recCntDwn = new overlays::RecDelayMsg(this);
    m_recCntDwn->setDelay(seconds);
    m_recCntDwn->beginCntDwn(); // the text first: the box is sized to it
    m_recCntDwn->adjustSize();
    // Centred using the size just adjusted: in a view 800 wide, a box 200 wide starts at x = 300.
    m_recCntDwn->move((width() - m_recCntDwn->width()) / 2, (height() - m_recCntDwn->height()) / 2);
    m_recCntDwn->show();
    m_recCntDwn->raise();
}

} // namespace kv3::views
