/*
 * Connects the endpoint's meeting events to a WebcamTiles object and ties both to the screen's
 * life cycle. Adding the screen subscribes, creates the engine and sets it up; activation resumes
 * the incoming streams and schedules a rebuild; deactivation stops them and empties the area but
 * keeps the engine. Removal undoes the adding. m_added records that the adding step ran with an
 * endpoint, and the later steps depend on it.
 */
#include "Webcams.h"

#include "session/FMSEndpoint.h"
#include "session/MeetingEvent.h"
#include "video/TileContainer.h"
#include "video/UserVideoMobile.h"
#include "video/VideoLayoutManagerMobile.h"

#include <QPushButton>
#include <QVBoxLayout>

using session::MeetingEvent;

Webcams::Webcams() : kv3::views::MeetingView(CLASS_NAME)
{
    Main_grp = new TileContainer(content);
    Main_grp->setObjectName(QStringLiteral("Main_grp"));
    auto *box = new QVBoxLayout(content);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(Main_grp);
    m_tiles = new WebcamTiles(Main_grp, WebcamTiles::Rules{}, this);
}

Webcams::~Webcams()
{
    // The engine lets go of the tile area while the area still exists.
    Main_grp->removeResizeHandler(this);
    m_tiles->destroyEngine();
}

void Webcams::onMeetingViewAdd()
{
    MeetingView::onMeetingViewAdd();
    FMSEndpoint *ep = endpoint();
    if (!ep)
        return;
    m_added = true;
    // A plain pointer is enough for the handlers: m_tiles is made in the constructor, is never
    // replaced, and the subscriptions are dropped by onMeetingViewRemove.
    WebcamTiles *t = m_tiles;
    // Each handler gets only the event's data string, which is a user id for most types and a
    // layout name for WEBCAM_LAYOUT_CHANGE.
    const auto on = [&](const QString &type, std::function<void(const QString &)> f) {
        ep->listen<MeetingEvent>(type, this, [f = std::move(f)](const MeetingEvent &e) { f(e.data); });
    };
    on(MeetingEvent::WEBCAM_NEW, [t](const QString &id) { t->addUserVideo(id); });
    on(MeetingEvent::WEBCAM_DELETE, [t](const QString &id) { t->deleteUserVideo(id); });
    on(MeetingEvent::WEBCAM_PAUSED, [t](const QString &) { t->pauseSelf(); });
    on(MeetingEvent::WEBCAM_REFRESH_ALL, [t](const QString &) { t->addAllUserVideos(); });
    on(MeetingEvent::WEBCAM_VOIP_STARTED, [t](const QString &id) { t->updateUserGlow(id, true); });
    on(MeetingEvent::WEBCAM_VOIP_ENDED, [t](const QString &id) { t->updateUserGlow(id, false); });
    on(MeetingEvent::WEBCAM_LAYOUT_CHANGE, [t](const QString &name) { t->changeVideoLayout(name); });
    on(MeetingEvent::ENABLE_DOWNLOAD, [this](const QString &) { handleDownloadOn(); });
    on(MeetingEvent::VIDEO_PROFILE_CHANGED, [t](const QString &id) { t->updateAspectRatio(id); });
    on(MeetingEvent::VIDEO_PROFILE_DEFAULT_CHANGED, [this](const QString &) { onProfileDefaultChanged(); });
    // The permission may have been granted before the subscription above, in which case no event
    // would announce it.
    if (ep->canDownload)
        handleDownloadOn();
    // Subscribed before the engine: the default size is set before it lays out.
    Main_grp->addResizeHandler(this, [this] { handleStageResize(); });
    t->createEngine(ep);
    // The profile goes in before handleStageResize below, which computes the tile height from the
    // engine's aspect ratio.
    if (ep->defaultVideoProfile())
        t->vlm_Main->setDefaultVideoProfile(*ep->defaultVideoProfile());
    t->vlm_Main->setUseEffects(false);
    t->vlm_Main->setMode(ep->videoLayout(), false);
    handleStageResize();
    t->vlm_Main->refresh();
}

void Webcams::onMeetingViewActivate()
{
    MeetingView::onMeetingViewActivate();
    FMSEndpoint *ep = endpoint();
    if (!ep || !ep->connected() || !m_added)
        return;
    // Streams are resumed before the deferred rebuild attaches them to new tiles.
    m_tiles->muteAll(false);
    m_tiles->deferRebuild();
}

void Webcams::viewDeactivated()
{
    if (!endpoint() || !m_added)
        return;
    // The engine survives with its mode, so the next activation only has to add tiles again.
    m_tiles->muteAll(true);
    m_tiles->removeVids();
}

void Webcams::onMeetingViewRemove()
{
    // Listeners go first, so that no meeting event reaches the tiles once the engine is gone.
    if (FMSEndpoint *ep = endpoint(); ep && m_added)
        ep->removeListenersOf(this);
    Main_grp->removeResizeHandler(this);
    m_tiles->destroyEngine();
    m_added = false;
    MeetingView::onMeetingViewRemove();
}

// Also called directly, as a resize may come before the engine exists and is then ignored.
void Webcams::handleStageResize()
{
    VideoLayoutManagerMobile *engine = m_tiles->vlm_Main;
    if (!engine)
        return;
    const double arW = engine->aspectRatioWidth(), arH = engine->aspectRatioHeight();
    // Guards the division below; a ratio that is not a number fails the test as well.
    if (!(arW > 0 && arH > 0))
        return;
    // An area 800 wide with a 4:3 ratio gives tiles of 200 by 200 * 3 / 4 = 150.
    const double width = Main_grp->width() / 4.0;
    engine->setDefaultSize(width, width * arH / arW, false);
}

void Webcams::handleDownloadOn()
{
    showButton(btn_Files, true);
}

void Webcams::onProfileDefaultChanged()
{
    FMSEndpoint *ep = endpoint();
    VideoLayoutManagerMobile *engine = m_tiles->vlm_Main;
    if (!ep || !engine)
        return;
    // Without a default profile at the endpoint the engine keeps the one it has, and the size is
    // still computed anew.
    if (ep->defaultVideoProfile())
        engine->setDefaultVideoProfile(*ep->defaultVideoProfile());
    // As a resize of the area: the new default size, then a layout pass.
    handleStageResize();
    engine->refresh();
    engine->refresh();
}
