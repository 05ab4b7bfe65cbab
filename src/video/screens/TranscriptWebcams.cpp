/*
 * Joins the webcam tile engine to the session's events and to the deposition screen that holds
 * this pane. viewAdded() subscribes to the endpoint first and then creates the engine; from there,
 * tile events go straight to WebcamTiles, while transcript lines go to a two-entry buffer that
 * feeds the ticker labels. Tile changes come back through two callbacks and end in host(), which
 * yields the surrounding screen only while it is active, so requests to it are skipped otherwise.
 * Activation rebuilds the tiles, deactivation mutes and removes them, and removal also ends the
 * engine and the subscriptions.
 */
#include "TranscriptWebcams.h"

#include "session/DepoEvent.h"
#include "session/FMSEndpoint.h"
#include "session/MeetingEvent.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/services/MeetingBackground.h"
#include "transcript/MobileLineObject.h"
#include "transcript/depo/TranscriptHorizontal.h"
#include "transcript/depo/TranscriptSteno.h"
#include "transcript/ui/Steno.h"
#include "transcript/ui/StenoText.h"
#include "ui/ViewNavigator.h"
#include "video/TileContainer.h"
#include "video/VideoLayoutManagerMobile.h"

#include <QGestureEvent>
#include <QLabel>
#include <QPinchGesture>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <utility>

using session::DepoEvent;
using session::MeetingEvent;

namespace {
meetingApp_Tellarion_Android *app()
{
    return meetingApp_Tellarion_Android::instance();
}
} // namespace

TranscriptWebcams::TranscriptWebcams() : ui::View(CLASS_NAME)
{
    setActionBarVisible(false);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    Main_grp = new TileContainer(this);
    Main_grp->setObjectName(QStringLiteral("Main_grp"));
    // Installed before WebcamTiles is made below, so that the ChildAdded events of later tiles
    // reach eventFilter().
    Main_grp->installEventFilter(this);
    box->addWidget(Main_grp, 1);

    // The ticker: the line before above the latest; shown in full-screen mode,
    // where the transcript pane is hidden.
    stenoLines_vg = new QWidget(this);
    stenoLines_vg->setObjectName(QStringLiteral("stenoLines_vg"));
    auto *lines = new QVBoxLayout(stenoLines_vg);
    lines->setContentsMargins(8, 2, 8, 2);
    txt_LineTwo = new QLabel(stenoLines_vg);
    txt_LineOne = new QLabel(stenoLines_vg);
    for (QLabel *l : {txt_LineTwo, txt_LineOne}) {
        l->setTextFormat(Qt::PlainText);
        l->setStyleSheet(QStringLiteral("color: white; background: black;"));
        lines->addWidget(l);
    }
    txt_LineOne->setObjectName(QStringLiteral("txt_LineOne"));
    txt_LineTwo->setObjectName(QStringLiteral("txt_LineTwo"));
    stenoLines_vg->hide();
    box->addWidget(stenoLines_vg);

    fullScreen_btn = new QPushButton(style()->standardIcon(QStyle::SP_TitleBarMaxButton), QString(), this);
    fullScreen_btn->setObjectName(QStringLiteral("fullScreen_btn"));
    fullScreen_btn->setToolTip(QStringLiteral("Full screen"));
    fullScreenRestore_btn = new QPushButton(style()->standardIcon(QStyle::SP_TitleBarNormalButton), QString(), this);
    fullScreenRestore_btn->setObjectName(QStringLiteral("fullScreenRestore_btn"));
    fullScreenRestore_btn->setToolTip(QStringLiteral("Restore"));
    fullScreenRestore_btn->hide();
    // The buttons are in no layout: they float over the tiles, and placeButtons() sets their
    // position.
    for (QPushButton *b : {fullScreen_btn, fullScreenRestore_btn}) {
        b->setFixedSize(36, 36);
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, this, [this] { onFullscreenClick(); });
    }
    grabGesture(Qt::PinchGesture);
    m_tiles = new WebcamTiles(Main_grp, WebcamTiles::Rules{false, false, false, false}, this);
    m_tiles->tilesChanged = [this] { showDepo(); };
    // A missing endpoint counts as no transcript right, so the transcript is then hidden as well.
    m_tiles->tileRemoved = [this] { hideDepo(!(m_endpoint && m_endpoint->canReceiveSteno)); };
}

TranscriptWebcams::~TranscriptWebcams()
{
    // The engine lets go of the tile area while the area still exists.
    m_tiles->destroyEngine();
    // The listeners capture this, so they must go before the pane does; the endpoint may already
    // be gone, which the QPointer shows as null.
    if (m_endpoint)
        m_endpoint->removeListenersOf(this);
}

// Looks up the enclosing host and compares it with the navigator's active view. The cross-cast is
// needed because DepoPaneHost and ui::View are separate types of the same screen object. The
// const_cast only fits the lookup's parameter.
DepoPaneHost *TranscriptWebcams::host() const
{
    DepoPaneHost *h = DepoPaneHost::of(const_cast<TranscriptWebcams *>(this));
    auto *a = app();
    if (!h || !a || !a->navigator() || a->navigator()->activeView() != dynamic_cast<ui::View *>(h))
        return nullptr;
    return h;
}

void TranscriptWebcams::showDepo()
{
    if (DepoPaneHost *h = host())
        h->showDepoElements(m_endpoint && m_endpoint->canReceiveSteno);
}

void TranscriptWebcams::hideDepo(bool hideTranscript)
{
    if (DepoPaneHost *h = host())
        h->hideDepoElements(hideTranscript);
}

void TranscriptWebcams::viewAdded()
{
    auto *a = app();
    m_endpoint = a ? a->o_MediaServer : nullptr;
    if (!m_endpoint)
        return;
    FMSEndpoint *ep = m_endpoint;
    WebcamTiles *t = m_tiles;
    // Subscribes a handler that needs only the event's text; `this` is the owner by which
    // removeListenersOf() later finds it.
    const auto on = [&](const QString &type, std::function<void(const QString &)> f) {
        ep->listen<MeetingEvent>(type, this, [f = std::move(f)](const MeetingEvent &e) { f(e.data); });
    };
    ep->listen<DepoEvent>(DepoEvent::ADD_LINE, this, [this](const DepoEvent &e) { handleAddLine(e); });
    ep->addEventListener(DepoEvent::CLEAR_STENO, this, [this](const session::SessionEvent &) { handleClearSteno(); });
    on(MeetingEvent::WEBCAM_NEW, [t](const QString &id) { t->addUserVideo(id); });
    on(MeetingEvent::WEBCAM_DELETE, [t](const QString &id) { t->deleteUserVideo(id); });
    on(MeetingEvent::WEBCAM_PAUSED, [t](const QString &) { t->pauseSelf(); });
    on(MeetingEvent::WEBCAM_REFRESH_ALL, [t](const QString &) { t->addAllUserVideos(); });
    on(MeetingEvent::WEBCAM_VOIP_STARTED, [t](const QString &id) { t->updateUserGlow(id, true); });
    on(MeetingEvent::WEBCAM_VOIP_ENDED, [t](const QString &id) { t->updateUserGlow(id, false); });
    on(MeetingEvent::WEBCAM_LAYOUT_CHANGE, [t](const QString &name) { t->changeVideoLayout(name); });
    ep->addEventListener(DepoEvent::ENABLE_STENO, this, [this](const session::SessionEvent &) {
        if (DepoPaneHost *h = host())
            h->showDepoElements(true);
    });
    ep->addEventListener(DepoEvent::DISABLE_STENO, this, [this](const session::SessionEvent &) { hideDepo(true); });
    if (!a->s_skinPath.isEmpty())
        bg_sl = a->skinBackground(this);
    // The engine settings below need the engine, so they come after this call; effects stay off
    // until the first pinch turns them on.
    t->createEngine(ep);
    t->vlm_Main->setUseEffects(false);
    t->vlm_Main->setMode(QStringLiteral("Horizontal"), false);
    placeButtons();
}

void TranscriptWebcams::viewActivated()
{
    if (m_endpoint)
        m_tiles->deferRebuild();
}

void TranscriptWebcams::viewDeactivated()
{
    if (!m_endpoint)
        return;
    // Muting comes first, while there are still tiles to mute.
    m_tiles->muteAll(true);
    m_tiles->removeVids();
}

void TranscriptWebcams::viewRemoved()
{
    m_tiles->removeVids();
    m_tiles->destroyEngine();
    if (m_endpoint)
        m_endpoint->removeListenersOf(this);
}

void TranscriptWebcams::handleAddLine(const DepoEvent &e)
{
    const MobileLineObject line(e.data);
    // exchange() stores the new line in [0] and returns the old one for [1]. With "B" and "A"
    // held, adding "C" leaves "C" and "B"; "A" is dropped.
    m_tickerLines[1] = std::exchange(m_tickerLines[0], line.text());
    if (!stenoLines_vg->isHidden())
        fillTicker();
}

void TranscriptWebcams::handleClearSteno()
{
    m_tickerLines[0].clear();
    m_tickerLines[1].clear();
    // The labels are emptied even while hidden, unlike on a new line, so no cleared text stays in
    // them.
    fillTicker();
}

void TranscriptWebcams::fillTicker()
{
    txt_LineOne->setText(m_tickerLines[0]);
    txt_LineTwo->setText(m_tickerLines[1]);
}

void TranscriptWebcams::onFullscreenClick()
{
    DepoPaneHost *h = host();
    if (h)
        h->closeAllCallouts();
    // Null when the host is missing or is another kind of screen; the steps on vn_Steno are then
    // left out.
    auto *screen = dynamic_cast<brevaxis::views::TranscriptHorizontal *>(h);
    const bool steno = m_endpoint && m_endpoint->canReceiveSteno;
    if (!b_isFullScreen) {
        // webcamsFullScreen() reports this flag, so it is set before the host is asked to divide
        // its height.
        b_isFullScreen = true;
        if (screen) {
            // The minimum height is kept for the way back and set to 0, since otherwise the
            // transcript pane could not shrink to nothing.
            i_LastStenoMinHeight = screen->vn_Steno->minimumHeight();
            screen->vn_Steno->setMinimumHeight(0);
        }
        if (h) {
            h->setDepoActionBarShown(false);
            h->hideDepoElements(!steno);
        }
        fullScreen_btn->hide();
        fullScreenRestore_btn->show();
        if (TranscriptSteno *pane = screen ? screen->transcriptPane() : nullptr) {
            QFont f = txt_LineOne->font();
            // QFont takes only pixel sizes above 0, hence the lower bound of 1.
            f.setPixelSize(qMax(1, pane->stenoCtrl->st_Main->fontSize()));
            txt_LineOne->setFont(f);
            txt_LineTwo->setFont(f);
        }
        // Lines that came while the ticker was hidden are only in the buffer, so the labels are
        // filled before they show.
        fillTicker();
        stenoLines_vg->show();
    } else {
        b_isFullScreen = false;
        if (screen)
            screen->vn_Steno->setMinimumHeight(i_LastStenoMinHeight);
        if (h) {
            h->setDepoActionBarShown(true);
            h->showDepoElements(steno);
        }
        fullScreenRestore_btn->hide();
        fullScreen_btn->show();
        stenoLines_vg->hide();
    }
    placeButtons();
}

void TranscriptWebcams::gestureZoomHandler(double scaleY)
{
    if (b_isFullScreen || !m_tiles->vlm_Main)
        return;
    // From the first pinch on, the engine defers and animates its layouts.
    m_tiles->vlm_Main->setUseEffects(true);
    if (scaleY != 1) {
        if (DepoPaneHost *h = host())
            h->resizeVideoArea(scaleY);
    }
}

bool TranscriptWebcams::event(QEvent *e)
{
    if (e->type() == QEvent::Gesture) {
        auto *pinch = static_cast<QPinchGesture *>(static_cast<QGestureEvent *>(e)->gesture(Qt::PinchGesture));
        if (pinch) {
            // scaleFactor() is the step since the last change, not the total, so successive steps
            // multiply: 1.1 twice amounts to 1.21.
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                gestureZoomHandler(pinch->scaleFactor());
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonRelease && m_tiles->vlm_Main)
        m_tiles->vlm_Main->refresh();
    return ui::View::event(e);
}

// Any tap on the pane, tiles and buttons included, lays the tiles out again.
bool TranscriptWebcams::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == Main_grp && e->type() == QEvent::ChildAdded) {
        // A child may still be under construction at ChildAdded, so it is asked only whether it is
        // a widget.
        if (QObject *child = static_cast<QChildEvent *>(e)->child(); child && child->isWidgetType())
            child->installEventFilter(this);
    } else if (e->type() == QEvent::MouseButtonRelease && m_tiles->vlm_Main) {
        m_tiles->vlm_Main->refresh();
    }
    return ui::View::eventFilter(watched, e);
}

void TranscriptWebcams::resizeEvent(QResizeEvent *e)
{
    ui::View::resizeEvent(e);
    if (bg_sl)
        bg_sl->setGeometry(rect());
    placeButtons();
}

void TranscriptWebcams::placeButtons()
{
    for (QPushButton *b : {fullScreen_btn, fullScreenRestore_btn}) {
        // Six pixels from the top right corner: a pane 400 wide puts the 36-pixel button at x =
        // 358. One under 42 wide puts it at 0 instead of a negative x.
        b->move(qMax(0, width() - b->width() - 6), 6);
        // Siblings made later, such as a background, could otherwise cover the buttons.
        b->raise();
    }
}
