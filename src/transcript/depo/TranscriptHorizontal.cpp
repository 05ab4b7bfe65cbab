/*
 * Stacks three navigators in one column and keeps their heights in step with what the meeting
 * shows. Adding the screen fills the navigators and subscribes to the endpoint; session events and
 * calls through the pane host then change m_layout, and applyLayout() carries its result over to
 * the widgets. The layout is computed from a snapshot of the active views, so those are pushed
 * before the first computation. Leaving goes through one question whose answer may first store the
 * transcript again. Removal closes what hangs on the screen before it empties the navigators.
 */
#include "TranscriptHorizontal.h"

#include "TranscriptSteno.h"
#include "session/DepoEvent.h"
#include "session/FMSEndpoint.h"
#include "session/MeetingEvent.h"
#include "shell/brevaxis/overlays/ErrorPopup.h"
#include "shell/brevaxis/overlays/QuestionPopup.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "transcript/ui/Steno.h"
#include "transcript/ui/StenoText.h"
#include "transcript/ui/StenoToolRow.h"
#include "device/ScreenOrientation.h"
#include "ui/Callout.h"
#include "ui/ViewNavigator.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevaxis::views {

using session::DepoEvent;
using session::MeetingEvent;

namespace {
ui::ViewNavigator *pane(const QString &name, QWidget *parent)
{
    auto *nav = new ui::ViewNavigator(parent);
    nav->setObjectName(name);
    return nav;
}
} // namespace

TranscriptHorizontal::TranscriptHorizontal() : MeetingView(CLASS_NAME)
{
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    svn_Main = new QWidget(content);
    svn_Main->setObjectName(QStringLiteral("svn_Main"));
    auto *split = new QVBoxLayout(svn_Main);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    vn_Steno = pane(QStringLiteral("vn_Steno"), svn_Main);
    vn_Webcams = pane(QStringLiteral("vn_Webcams"), svn_Main);
    vn_Empty = pane(QStringLiteral("vn_Empty"), svn_Main);
    for (ui::ViewNavigator *n : {vn_Steno, vn_Webcams, vn_Empty})
        split->addWidget(n);
    col->addWidget(svn_Main, 1);
    // Owned by the screen and only lent to the full chat: openChat() moves it into the chat's bar,
    // closeFullChat() takes it back.
    lbl_ChatTitle = new QLabel(this);
    lbl_ChatTitle->setObjectName(QStringLiteral("lbl_ChatTitle"));
    lbl_ChatTitle->setTextFormat(Qt::PlainText);
    lbl_ChatTitle->setAlignment(Qt::AlignCenter);
    lbl_ChatTitle->hide();
    btn_CurLayout->setVisible(false);
    btn_Exit->setVisible(true);
}

// Repeats part of viewRemoved(), so a screen destroyed without being removed still closes its
// popups and drops its listeners, whose lambdas hold this. closeFullChat() has to run before the
// title label is deleted, because it still hides and reparents that label.
TranscriptHorizontal::~TranscriptHorizontal()
{
    hideChatPreview();
    closeFullChat();
    if (o_TechHelpWin)
        o_TechHelpWin->close(false);
    if (co_ConfirmExit)
        co_ConfirmExit->close(false);
    if (FMSEndpoint *ep = endpoint())
        ep->removeListenersOf(this);
    delete lbl_ChatTitle;
}

// Null while the navigator has no active view or shows one of another class, so callers test the
// result.
TranscriptSteno *TranscriptHorizontal::transcriptPane() const
{
    return qobject_cast<TranscriptSteno *>(vn_Steno->activeView());
}

void TranscriptHorizontal::viewAdded()
{
    MeetingView::viewAdded();
    vn_Steno->setFirstView(TranscriptSteno::CLASS_NAME);
    vn_Webcams->setFirstView(WEBCAMS_SCREEN);
    vn_Empty->setFirstView(QStringLiteral("NoContent"));
    vn_Empty->pushFirstView();
    // Without an endpoint only the empty pane gets a view; panes() then reports not ready, and
    // m_skip tells viewRemoved() that there are no subscriptions to undo.
    FMSEndpoint *ep = endpoint();
    if (!ep) {
        m_skip = true;
        return;
    }
    vn_Steno->pushFirstView();
    vn_Webcams->pushFirstView();
    ep->listen<MeetingEvent>(MeetingEvent::ERROR_CONNECTION_TERMINATED, this,
                             [this](const MeetingEvent &e) { connectionTerminated(e.data); });
    for (const QString &type : {DepoEvent::ENABLE_GROUP_CHAT, DepoEvent::DISABLE_GROUP_CHAT})
        ep->addEventListener(type, this, [this](const session::SessionEvent &) { applyGroupChat(); });
    for (const QString &type : {MeetingEvent::ALERT_NEW, MeetingEvent::CHAT_NEW, MeetingEvent::PRIVATE_CHAT_NEW})
        ep->listen<MeetingEvent>(type, this, [this](const MeetingEvent &e) { chatPreview(e.data); });
    // The webcams pane lays out on the transcript right as it changes.
    ep->addEventListener(DepoEvent::ENABLE_STENO, this, [this](const session::SessionEvent &) { showDepoElements(true); });
    ep->addEventListener(DepoEvent::DISABLE_STENO, this, [this](const session::SessionEvent &) { hideDepoElements(true); });
    ep->listen<DepoEvent>(DepoEvent::BEGIN_TECH_HELP, this, [this](const DepoEvent &e) { openTechHelp(e.data); });
    ep->addEventListener(DepoEvent::START_EXHIBIT, this, [this](const session::SessionEvent &) { openExhibitPanel(); });
    // The panel follows an update itself.
    ep->addEventListener(DepoEvent::UPDATE_EXHIBIT, this, [](const session::SessionEvent &) {});
    for (const QString &type : {DepoEvent::STOP_EXHIBIT, DepoEvent::CLOSE_EXHIBIT})
        ep->addEventListener(type, this, [this](const session::SessionEvent &) { closeExhibitPanel(); });
    // Events sent before the subscriptions above were not heard here, so the current state of
    // chat, transcript and exhibit is read once from the endpoint.
    applyGroupChat();
    showDepoElements(ep->canReceiveSteno);
    if (ep->exhibit())
        openExhibitPanel();
    if (auto *app = meetingApp_Tellarion_Android::instance(); app && app->orientation())
        m_orientationWatch = connect(app->orientation(), &dev::ScreenOrientation::orientationChanged, this,
                                     &TranscriptHorizontal::orientationChanged);
}

// Runs at each activation and covers the streams known at that moment; one that joins later is not
// touched here.
void TranscriptHorizontal::viewActivated()
{
    MeetingView::viewActivated();
    if (FMSEndpoint *ep = endpoint()) {
        for (const amf::Value &entry : ep->incomingStreamNames())
            ep->muteIncomingVideoStream(entry[u"stream"].toString(), false);
    }
}

// The order matters: transcriptPane() finds nothing once the navigators are emptied, so the
// transcript's popups are closed first.
void TranscriptHorizontal::viewRemoved()
{
    MeetingView::closeMicControl();
    MeetingView::closeCamControl();
    MeetingView::closeRecordingControl();
    if (TranscriptSteno *t = transcriptPane())
        t->closePopups();
    hideChatPreview();
    closeFullChat();
    // The help chat belongs to this meeting: it does not outlive the screen.
    if (o_TechHelpWin)
        o_TechHelpWin->close(false);
    // The panel's own subscriptions end with the screen's.
    closeExhibitPanel();
    if (!m_skip) {
        if (FMSEndpoint *ep = endpoint())
            ep->removeListenersOf(this);
        disconnect(m_orientationWatch);
    }
    // The panes' screens end with the screen.
    for (ui::ViewNavigator *n : {vn_Steno, vn_Webcams, vn_Empty})
        n->popAll();
    MeetingView::viewRemoved();
}

// A snapshot taken anew for each layout change. It is ready only when both the transcript and the
// webcams view are active; with either missing, that pane's values fall back to 0 or false.
DepoPaneLayout::Panes TranscriptHorizontal::panes() const
{
    DepoPaneLayout::Panes p;
    auto *webcams = dynamic_cast<DepoWebcamsPane *>(vn_Webcams->activeView());
    TranscriptSteno *steno = transcriptPane();
    p.ready = steno && webcams;
    p.tiles = webcams ? webcams->tileCount() : 0;
    p.webcamsFullScreen = webcams && webcams->webcamsFullScreen();
    p.transcriptFullScreen = steno && steno->b_isFullScreen();
    return p;
}

void TranscriptHorizontal::applyLayout()
{
    const DepoPaneLayout::Shares &s = m_layout.shares();
    auto *split = static_cast<QVBoxLayout *>(svn_Main->layout());
    const std::tuple<ui::ViewNavigator *, bool, double> panesShown[] = {
        {vn_Steno, s.transcriptShown, s.transcript}, {vn_Webcams, s.webcamsShown, s.webcams}, {vn_Empty, s.emptyShown, s.empty}};
    // Shares of 72 and 28 become stretch factors 7200 and 2800, so fractions down to a hundredth
    // survive the conversion to int.
    for (const auto &[nav, shown, share] : panesShown) {
        nav->setVisible(shown);
        // Hundredths of a percent as stretch; a share of 0 keeps a line.
        split->setStretchFactor(nav, qMax(1, int(share * 100)));
    }
    // An empty optional leaves the tool row as it is; the test asks whether there is a value,
    // which may itself be false and hide the row.
    if (const std::optional<bool> tools = m_layout.toolRowVisible(); tools && transcriptPane())
        transcriptPane()->stenoCtrl->connBtn_hb->setVisible(*tools);
}

void TranscriptHorizontal::showDepoElements(bool showTranscript)
{
    m_layout.showDepoElements(showTranscript, panes());
    applyLayout();
}

void TranscriptHorizontal::hideDepoElements(bool hideTranscript)
{
    m_layout.hideDepoElements(hideTranscript, panes());
    applyLayout();
}

void TranscriptHorizontal::resizeVideoArea(double factor)
{
    m_layout.resizeVideoArea(factor);
    applyLayout();
}

void TranscriptHorizontal::setDepoActionBarShown(bool shown)
{
    actionBar->setVisible(shown);
}

// A missing endpoint counts as chat switched off. Switching off also drops preview lines still
// waiting for their frame.
void TranscriptHorizontal::applyGroupChat()
{
    FMSEndpoint *ep = endpoint();
    const bool on = ep && ep->canGroupChat;
    if (!on)
        hideChatPreview();
    btn_expandChat->setVisible(on);
}

void TranscriptHorizontal::connectionTerminated(const QString &data)
{
    auto *popup = new overlays::ErrorPopup;
    auto *app = meetingApp_Tellarion_Android::instance();
    // Another view may be in front of this screen when the connection goes, so the message opens
    // over the navigator's active view and falls back to this one.
    QWidget *over = app && app->navigator() && app->navigator()->activeView() ? app->navigator()->activeView() : this;
    popup->open(over);
    popup->lbl_Message->setTextFormat(Qt::PlainText);
    popup->lbl_Message->setText(DepoScreenRules::connectionLostText(data));
}

void TranscriptHorizontal::exit()
{
    askToLeave({});
}

// Asks once, then runs the given function if the user leaves. While the question is open, a later
// request only replaces that function, and an empty one, as from exit(), keeps the function
// already waiting.
void TranscriptHorizontal::askToLeave(std::function<void()> left)
{
    if (co_ConfirmExit && co_ConfirmExit->isOpen()) {
        if (left)
            m_afterLeaving = std::move(left);
        return;
    }
    m_afterLeaving = std::move(left);
    TranscriptSteno *steno = transcriptPane();
    const bool saved = steno && !steno->s_TranscriptID().isEmpty();
    const bool markup = steno && steno->stenoCtrl->st_Main->allowMarkup();
    co_ConfirmExit = new ui::Callout;
    co_ConfirmExit->setObjectName(QStringLiteral("co_ConfirmExit"));
    auto *question = new overlays::QuestionPopup;
    question->lbl_Message->setText(DepoScreenRules::exitQuestion(saved, markup));
    question->setCaller(co_ConfirmExit);
    co_ConfirmExit->setContent(question);
    connect(co_ConfirmExit, &ui::Popup::closed, this, [this](bool commit, const amf::Value &data) {
        // Taken out of the member before anything runs, so it is called at most once and a later
        // question starts without it.
        const std::function<void()> next = std::exchange(m_afterLeaving, {});
        // Any close other than a committed "Yes" means staying.
        const bool leave = commit && data.toString() == u"Yes";
        // A transcript stored before is stored again so the copy holds every
        // line since; a write that fails says why and keeps the screen.
        if (TranscriptSteno *t = transcriptPane(); leave && t && !t->s_TranscriptID().isEmpty()) {
            QString error;
            if (!t->writeTranscriptToDisk(&error)) {
                showSaveError(error);
                // The pending function is dropped here too: after a failed write the user has to
                // ask to leave again.
                exitAnswered(false);
                return;
            }
        }
        exitAnswered(leave);
        if (leave && next)
            next();
    });
    co_ConfirmExit->setVerticalPosition(ui::CalloutPosition::Before);
    co_ConfirmExit->setHorizontalPosition(ui::CalloutPosition::Middle);
    co_ConfirmExit->open(btn_Exit, false);
}

// Shown as plain text, so characters such as < in the message are not read as markup.
void TranscriptHorizontal::showSaveError(const QString &message)
{
    auto *popup = new overlays::ErrorPopup;
    popup->open(this);
    popup->lbl_Message->setTextFormat(Qt::PlainText);
    popup->lbl_Message->setText(message);
}

} // namespace brevaxis::views
