// The deposition base screen's demo pop-over and exhibit options: both send
// their requests and show only what the server confirmed.
#include "MeetingView.h"

#include "DepoExhibitPanel.h"
#include "session/FMSEndpoint.h"
#include "session/ui/MultiUserList.h"
#include "shell/ApplicationLink.h"
#include "shell/StandInScreen.h"
#include "shell/mobile/uicomponents/HugeCallout.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/Callout.h"
#include "ui/ViewNavigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevaxis::views {

namespace {
constexpr int kLabelWidth = 155;
constexpr int kButtonWidth = 160;

QLabel *rowLabel(const QString &text)
{
    auto *l = new QLabel(text);
    l->setFixedWidth(kLabelWidth);
    return l;
}

// The running exhibit's record as the endpoint keeps it.
amf::Value exhibitRecord(FMSEndpoint *ep)
{
    return ep ? ep->exhibitObject() : amf::Value::record({{"isController", false}});
}
} // namespace

// Makes the widgets that live as long as the screen. toggleDemoOptions() lends them to the
// pop-over while it is open and takes them back before it closes.
void MeetingView::buildDemoControls()
{
    btn_PlayPauseRealtime = new QPushButton(QStringLiteral("Play"), this);
    btn_PlayPauseRealtime->setObjectName(QStringLiteral("btn_PlayPauseRealtime"));
    btn_PlayPauseVideo = new QPushButton(QStringLiteral("Play"), this);
    btn_PlayPauseVideo->setObjectName(QStringLiteral("btn_PlayPauseVideo"));
    btn_MuteVideo = new QPushButton(QStringLiteral("Mute"), this);
    btn_MuteVideo->setObjectName(QStringLiteral("btn_MuteVideo"));
    hg_DemoStenoControls = new QWidget(this);
    // They are children of the screen without a place in its layout, so if visible they would lie
    // over its content.
    for (QWidget *w : {static_cast<QWidget *>(btn_PlayPauseRealtime), static_cast<QWidget *>(btn_PlayPauseVideo),
                       static_cast<QWidget *>(btn_MuteVideo), hg_DemoStenoControls})
        w->hide();
    for (QPushButton *b : {btn_PlayPauseRealtime, btn_PlayPauseVideo, btn_MuteVideo})
        b->setFixedWidth(kButtonWidth);
    // Handlers once, however often the pop-over is rebuilt.
    connect(btn_PlayPauseRealtime, &QPushButton::clicked, this, &MeetingView::demoRealtimePlay);
    connect(btn_PlayPauseVideo, &QPushButton::clicked, this, &MeetingView::demoVideoPlay);
    connect(btn_MuteVideo, &QPushButton::clicked, this, &MeetingView::demoVideoMute);
}

// Works everything out afresh from the endpoint's flags, so it can be called at any time and
// repeatedly. Without an endpoint the texts and visibility stay as they were.
void MeetingView::setDemoAppearance()
{
    FMSEndpoint *ep = endpoint();
    if (!ep)
        return;
    const DepoScreenRules::DemoLook look = DepoScreenRules::demoLook(
        {ep->isDemo, ep->isDemoStenoEnabled, ep->isDemoStenoPlaying, ep->isDemoVideoPlaying, ep->isDemoVideoPaused,
         ep->isDemoVideoMuted});
    // Stays without a value when there is no application link, which lets the title rule tell a
    // missing link from one with an empty title.
    std::optional<QString> linkTitle;
    if (auto *app = meetingApp_Tellarion_Android::instance(); app && app->o_AppLink)
        linkTitle = app->o_AppLink->title();
    m_meetingName = DepoScreenRules::meetingTitle(ep->isDemo, linkTitle, ep->meetingName);
    lbl_MeetingName->setText(m_meetingName); // plain text: a link's title is not markup
    btn_Demo->setVisible(look.demoButtonShown);
    // The label is input as well as display: demoRealtimePlay() puts the shown text into its
    // request. The same holds for the video and mute buttons below.
    btn_PlayPauseRealtime->setText(look.realtimeLabel);
    // The row also needs the pop-over to be open. While it is closed the row is a child of this
    // screen, and showing it would put it on top of the content.
    hg_DemoStenoControls->setVisible(look.realtimeRowShown && co_DemoOptions);
    btn_PlayPauseVideo->setText(look.videoLabel);
    btn_MuteVideo->setText(look.muteLabel);
}

double MeetingView::demoVideoTime() const
{
    FMSEndpoint *ep = endpoint();
    return ep ? ep->getDemoVideoTime() : 0;
}

// Opening builds a new box around the kept buttons, and closing moves them back to the screen. The
// rows, labels and Stop buttons are made anew at each opening.
void MeetingView::toggleDemoOptions()
{
    if (co_DemoOptions) {
        // Keep the buttons made once; the pop-over's content goes with it.
        for (QWidget *w : {static_cast<QWidget *>(btn_PlayPauseRealtime), static_cast<QWidget *>(btn_PlayPauseVideo),
                           static_cast<QWidget *>(btn_MuteVideo), hg_DemoStenoControls}) {
            w->hide();
            w->setParent(this);
        }
        co_DemoOptions->close(false);
        co_DemoOptions = nullptr;
        return;
    }
    co_DemoOptions = new ui::Callout;
    co_DemoOptions->setObjectName(QStringLiteral("co_DemoOptions"));
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(20);
    // A widget holds only one layout, so the one from the last opening must go before a new one
    // can be installed. Deleting a layout does not delete the widgets in it.
    delete hg_DemoStenoControls->layout();
    // Clears the label and Stop button of the last opening. The kept play button must not be a
    // child at this point or it would be deleted too; the closing branch has moved it to the
    // screen.
    qDeleteAll(hg_DemoStenoControls->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    auto *rt = new QHBoxLayout(hg_DemoStenoControls);
    rt->setContentsMargins(0, 0, 0, 0);
    rt->addWidget(rowLabel(QStringLiteral("Realtime")));
    btn_PlayPauseRealtime->setParent(hg_DemoStenoControls);
    rt->addWidget(btn_PlayPauseRealtime);
    auto *rtStop = new QPushButton(QStringLiteral("Stop"), hg_DemoStenoControls);
    rtStop->setObjectName(QStringLiteral("btn_StopRealtime"));
    rtStop->setFixedWidth(kButtonWidth);
    // This button is new at each opening, so it is connected here, unlike the kept buttons that
    // are connected once.
    connect(rtStop, &QPushButton::clicked, this, &MeetingView::demoRealtimeStop);
    rt->addWidget(rtStop);
    hg_DemoStenoControls->setParent(box);
    col->addWidget(hg_DemoStenoControls);
    auto *video = new QWidget(box);
    auto *vr = new QHBoxLayout(video);
    vr->setContentsMargins(0, 0, 0, 0);
    vr->addWidget(rowLabel(QStringLiteral("Video")));
    btn_PlayPauseVideo->setParent(video);
    vr->addWidget(btn_PlayPauseVideo);
    auto *vStop = new QPushButton(QStringLiteral("Stop"), video);
    vStop->setObjectName(QStringLiteral("btn_StopVideo"));
    vStop->setFixedWidth(kButtonWidth);
    connect(vStop, &QPushButton::clicked, this, &MeetingView::demoVideoStop);
    vr->addWidget(vStop);
    btn_MuteVideo->setParent(video);
    vr->addWidget(btn_MuteVideo);
    col->addWidget(video);
    // Changing a widget's parent hides it, so the kept buttons have to be shown explicitly. The
    // realtime row is left out because setDemoAppearance() decides on it.
    for (QPushButton *b : {btn_PlayPauseRealtime, btn_PlayPauseVideo, btn_MuteVideo})
        b->show();
    co_DemoOptions->setContent(box);
    co_DemoOptions->setVerticalPosition(ui::CalloutPosition::Before);
    co_DemoOptions->setHorizontalPosition(ui::CalloutPosition::Middle);
    co_DemoOptions->open(btn_Demo, false);
    // Has to follow the assignment of co_DemoOptions, since the realtime row is shown only while
    // that pointer is set.
    setDemoAppearance();
}

void MeetingView::demoRealtimePlay()
{
    // The label at the moment of the click goes into the call and tells play from pause. It is not
    // changed here; that waits for the endpoint's event.
    sendCall(DepoScreenRules::demoCall(DepoScreenRules::DemoButton::RealtimePlayPause, btn_PlayPauseRealtime->text(), demoVideoTime()));
}

void MeetingView::demoRealtimeStop()
{
    // Stop has a single meaning, so no label is needed to tell two requests apart.
    sendCall(DepoScreenRules::demoCall(DepoScreenRules::DemoButton::RealtimeStop, QString(), demoVideoTime()));
}

void MeetingView::demoVideoPlay()
{
    sendCall(DepoScreenRules::demoCall(DepoScreenRules::DemoButton::VideoPlayPause, btn_PlayPauseVideo->text(), demoVideoTime()));
}

void MeetingView::demoVideoStop()
{
    sendCall(DepoScreenRules::demoCall(DepoScreenRules::DemoButton::VideoStop, QString(), demoVideoTime()));
}

void MeetingView::demoVideoMute()
{
    sendCall(DepoScreenRules::demoCall(DepoScreenRules::DemoButton::Mute, btn_MuteVideo->text(), demoVideoTime()));
}

// The controller of the running exhibit gets the options, everyone else the browser. The record is
// read at each click, so a change of controller counts from the next one.
void MeetingView::toggleExhibitPopup()
{
    if (exhibitRecord(endpoint())[u"isController"].toBool())
        toggleExhibitOptions();
    else
        toggleExhibitBrowser();
}

// The exhibit browser, in-meeting (its lists come from the meeting's exhibit
// object), below the exhibits button; closing it closes the other pop-overs.
void MeetingView::toggleExhibitBrowser()
{
    if (co_ExhibitBrowser) {
        // The pointer is not cleared here, because the closed handler connected below does that.
        co_ExhibitBrowser->close(false);
        return;
    }
    co_ExhibitBrowser = new mobile::uicomponents::HugeCallout;
    co_ExhibitBrowser->setObjectName(QStringLiteral("co_ExhibitBrowser"));
    connect(co_ExhibitBrowser, &ui::Popup::closed, this, [this] {
        // Cleared first, so that closeAllCallouts() finds no browser and does not try to close it
        // a second time.
        co_ExhibitBrowser = nullptr;
        closeAllCallouts();
    });
    if (ui::View *browser = StandInScreen::createWithData(QStringLiteral("ExhibitBrowser"),
                                                          amf::Value::record({{"inMeeting", true}, {"record", amf::Value::record()}})))
        co_ExhibitBrowser->setContent(browser);
    co_ExhibitBrowser->setVerticalPosition(ui::CalloutPosition::After);
    co_ExhibitBrowser->setHorizontalPosition(ui::CalloutPosition::End);
    co_ExhibitBrowser->open(btn_Exhibits, false);
}

void MeetingView::toggleExhibitOptions()
{
    if (co_ExhibitOptions) {
        // The user list is kept between openings, so it is moved out before the pop-over closes.
        // Left inside, it would be deleted with the content and li_UserList, a plain pointer,
        // would dangle.
        if (li_UserList)
            li_UserList->setParent(this), li_UserList->hide();
        co_ExhibitOptions->close(false);
        co_ExhibitOptions = nullptr;
        return;
    }
    FMSEndpoint *ep = endpoint();
    // Made at the first opening only. This also keeps the connection below single, so one change
    // in the list sends one request however often the options are opened.
    if (!li_UserList) {
        li_UserList = new components::MultiUserList(this);
        if (ep) {
            // The rows have to exist before the editors among them can be marked, and the marks
            // before the list can scroll to a selected one.
            li_UserList->buildDataSet(ep->users(), {}, [ep](const QString &id) { return ep->getUser(id); });
            li_UserList->markEditors(exhibitRecord(ep)[u"editorsList"].toString());
        }
        li_UserList->scrollToSelected();
        // A change sends the whole list of selected users, not just the one that was added or
        // removed.
        connect(li_UserList, &components::MultiUserList::updateExhibit, this, [this] {
            sendCall(DepoScreenRules::meetingStateCall({{QStringLiteral("Exhibit_Editors"), amf::Value(li_UserList->selectedList())}}));
        });
    }
    co_ExhibitOptions = new ui::Callout;
    co_ExhibitOptions->setObjectName(QStringLiteral("co_ExhibitOptions"));
    auto *box = new QWidget;
    box->setFixedSize(600, 500);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(20);
    auto *heading = new QLabel(QStringLiteral("Markup Users:"), box);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    col->addWidget(heading);
    li_UserList->setParent(box);
    li_UserList->show();
    col->addWidget(li_UserList, 1);
    auto *buttons = new QHBoxLayout;
    auto *stop = new QPushButton(QStringLiteral("Stop"), box);
    stop->setObjectName(QStringLiteral("btn_StopExhibit"));
    auto *stamp = new QPushButton(QStringLiteral("Stamp"), box);
    stamp->setObjectName(QStringLiteral("btn_StampExhibit"));
    auto *submit = new QPushButton(QStringLiteral("Submit"), box);
    submit->setObjectName(QStringLiteral("btn_SubmitExhibit"));
    for (QPushButton *b : {stop, stamp, submit})
        buttons->addWidget(b, 1);
    col->addLayout(buttons);
    // The three act on the live exhibit panel of the active screen as it was
    // when the options opened, then close the options. A panel gone meanwhile
    // (the exhibit ended) is not touched; with the exhibit still running and
    // no panel to act on, Stop ends it itself.
    v_Exhibits = activeExhibitPanel();
    // Turns a panel operation into a click handler. The inner lambda copies the member pointer, so
    // it stays valid after this method returns, and a pointer to a virtual method still calls the
    // real panel's override.
    const auto act = [this](void (DepoExhibitPanel::*operation)()) {
        return [this, operation] {
            // The guarded pointer holds the panel as a widget and turns null when it is deleted.
            // DepoExhibitPanel is not itself a widget type, so the cast crosses over to it at run
            // time.
            DepoExhibitPanel *panel = v_Exhibits ? dynamic_cast<DepoExhibitPanel *>(v_Exhibits.data()) : nullptr;
            // With no panel left, Stamp and Submit send nothing and just close the options.
            if (panel)
                (panel->*operation)();
            else if (operation == &DepoExhibitPanel::stopExhibit && endpoint() && endpoint()->exhibit())
                sendCall(DepoScreenRules::meetingStateCall({{QStringLiteral("Exhibit"), amf::Value(QStringLiteral("End Exhibit"))}}));
            // The operation may already have closed the options, for instance through
            // closeAllCallouts(). Without this test the toggle would then open them again.
            if (co_ExhibitOptions)
                toggleExhibitOptions();
        };
    };
    connect(stop, &QPushButton::clicked, this, act(&DepoExhibitPanel::stopExhibit));
    connect(stamp, &QPushButton::clicked, this, act(&DepoExhibitPanel::stampExhibit));
    connect(submit, &QPushButton::clicked, this, act(&DepoExhibitPanel::submitExhibit));
    co_ExhibitOptions->setContent(box);
    co_ExhibitOptions->setVerticalPosition(ui::CalloutPosition::Before);
    co_ExhibitOptions->setHorizontalPosition(ui::CalloutPosition::Middle);
    co_ExhibitOptions->open(btn_Exhibits, false);
}

// The panel is the active screen's: the options act on what everybody sees.
QWidget *MeetingView::activeExhibitPanel() const
{
    auto *app = meetingApp_Tellarion_Android::instance();
    // When the active view is not a meeting screen the cast gives null, and this screen's own
    // panel is used.
    auto *active = app && app->navigator() ? qobject_cast<MeetingView *>(app->navigator()->activeView()) : nullptr;
    DepoExhibitPanel *panel = (active ? active : this)->liveExhibitPanel();
    // No panel stays null through the cast, and a panel that is not a widget gives null as well.
    return dynamic_cast<QWidget *>(panel);
}

void MeetingView::closeAllCallouts()
{
    // Closing goes through the toggle because it rescues the kept widgets first. The test is
    // essential, as the toggle would otherwise open the pop-over.
    if (co_DemoOptions)
        toggleDemoOptions();
    if (co_ExhibitBrowser) {
        // The browser's closed handler calls this very method, so the pointer is cleared and the
        // handler disconnected before the close; otherwise the method would run again inside
        // itself.
        ui::Callout *browser = co_ExhibitBrowser;
        co_ExhibitBrowser = nullptr;
        browser->disconnect(this);
        browser->close(false);
    }
    if (co_ExhibitOptions)
        toggleExhibitOptions();
}

} // namespace brevaxis::views
