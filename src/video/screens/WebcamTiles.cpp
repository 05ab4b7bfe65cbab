/*
 * Keeps the tile widgets in Main_grp and the entries of the layout engine in step with the
 * endpoint's user records and streams. createEngine comes first, since adding tiles does nothing
 * without an engine and an endpoint. Additions make a tile, attach its picture, then hand it to
 * the engine, while removals take the engine's entry out before the widget. The widgets under
 * Main_grp are the only list of tiles, and m_self additionally points at the own one. Rebuilds and
 * the switch to the paused picture finish in a deferred call, which checks the state again.
 */
#include "WebcamTiles.h"

#include "clock/Clock.h"
#include "media/VideoInput.h"
#include "session/FMSEndpoint.h"
#include "session/SessionText.h"
#include "video/TileContainer.h"
#include "video/UserVideoMobile.h"
#include "video/VideoLayoutManagerMobile.h"

namespace {
const QString kPip = QStringLiteral("PIP");

media::VideoInput *cameraOf(const FMSEndpoint *ep)
{
    return ep ? qobject_cast<media::VideoInput *>(ep->userCamera.data()) : nullptr;
}
} // namespace

WebcamTiles::WebcamTiles(TileContainer *area, Rules rules, QObject *parent)
    : QObject(parent), Main_grp(area), m_rules(rules)
{
}

WebcamTiles::~WebcamTiles()
{
    // The engine is also a QObject child of this object; deleting it here first calls its
    // destroy() and leaves no child to delete twice.
    destroyEngine();
}

void WebcamTiles::createEngine(FMSEndpoint *endpoint)
{
    m_endpoint = endpoint;
    destroyEngine();
    vlm_Main = new VideoLayoutManagerMobile(Main_grp, 0, 0, 5, 5, this);
    vlm_Main->setUseEffects(false);
}

// Can be called repeatedly. The tiles stay in the area; the null pointer is what makes the other
// methods skip their engine work.
void WebcamTiles::destroyEngine()
{
    if (!vlm_Main)
        return;
    vlm_Main->destroy();
    delete vlm_Main;
    vlm_Main = nullptr;
}

QList<UserVideoMobile *> WebcamTiles::tiles() const
{
    // Direct children only, so a tile that dropTile has unparented no longer counts, even though
    // its deletion is still pending.
    return Main_grp->findChildren<UserVideoMobile *>(Qt::FindDirectChildrenOnly);
}

UserVideoMobile *WebcamTiles::tileOf(const QString &userID) const
{
    for (UserVideoMobile *tile : tiles()) {
        if (tile->userID == userID)
            return tile;
    }
    return nullptr;
}

QString WebcamTiles::ratioFor(const QString &id) const
{
    const QString fallback = QStringLiteral("4:3");
    if (!m_rules.endpointAspectRatio || !m_endpoint)
        return fallback;
    const QString ratio = m_endpoint->getAspectRatio(id);
    const auto [w, h] = VideoLayoutManagerMobile::ratioParts(ratio);
    // Written as a negated test so that a part that is not a number is refused along with zero and
    // negative ones.
    if (!(w > 0 && h > 0)) {
        session::trace(QStringLiteral("Webcams: aspect ratio \"%1\" of %2 unusable, the tile keeps 4:3").arg(ratio, id));
        return fallback;
    }
    return ratio;
}

bool WebcamTiles::ownGlow() const
{
    if (!m_endpoint)
        return false;
    const std::optional<amf::Value> own = m_endpoint->getUser(m_endpoint->userID());
    // A missing user record counts as no glow. The own tile reads "glowStatus" whatever
    // glowFromTransmitting says.
    return own && (*own)[u"glowStatus"].toBool();
}

// Callers must have checked m_endpoint, which is used here without a test. The tile is visible and
// found by tileOf on return, but the engine does not know it until the caller adds it.
UserVideoMobile *WebcamTiles::makeTile(const QString &id, const QString &name)
{
    auto *tile = new UserVideoMobile(Main_grp);
    tile->autoHideUserName = m_rules.endpointAutoHide && m_endpoint->autoHideUserNames;
    connect(tile, &UserVideoMobile::webcamSelected, this, &WebcamTiles::setMainVideo);
    tile->setUserName(name);
    tile->userID = id;
    tile->setAspectRatio(ratioFor(id));
    tile->show();
    return tile;
}

// The checks run from cheap to specific: the own id goes to addSelfVideo, then the right to
// receive is tested, then the user's record. With canReceiveVideo false and
// hostsWithoutReceiveRight true, a record whose "IsHost" is false stops here, while a host's goes
// on.
void WebcamTiles::addUserVideo(const QString &id)
{
    if (!m_endpoint || !vlm_Main)
        return;
    if (id.isEmpty()) {
        session::trace(QStringLiteral("Webcams: a webcam without a stream name, no tile"));
        return;
    }
    if (id == m_endpoint->userID()) {
        addSelfVideo();
        return;
    }
    const bool mayReceive = m_endpoint->canReceiveVideo;
    if (!mayReceive && !m_rules.hostsWithoutReceiveRight)
        return;
    const std::optional<amf::Value> record = m_endpoint->getUser(id);
    if (!record)
        return;
    if (!mayReceive && !(*record)[u"IsHost"].toBool())
        return;
    if ((*record)[u"hasVideoStream"].toBool()) {
        // A repeated event for the same user must not create a second tile, because tileOf would
        // only ever find the first.
        if (tileOf(id)) {
            session::trace(QStringLiteral("Webcams: %1 already has a tile").arg(id));
        } else {
            m_endpoint->muteIncomingVideoStream(id, false);
            const QString name = (*record)[u"UserName"].toString();
            UserVideoMobile *tile = makeTile(id, name);
            tile->attachVideo(m_endpoint->getIncomingVideo(id));
            vlm_Main->addVideo(id, name, tile, true, false);
            const QString glow = m_rules.glowFromTransmitting ? QStringLiteral("isTransmittingAudio") : QStringLiteral("glowStatus");
            if ((*record)[glow].toBool())
                tile->showGlow();
        }
    }
    // The new tile is now the last child and would be drawn over the own one. This and the
    // callback below also run when the record has no video stream or the tile already existed.
    if (vlm_Main->getMode() == kPip)
        putMeOnTop();
    if (tilesChanged)
        tilesChanged();
}

void WebcamTiles::addSelfVideo()
{
    if (!m_endpoint || !vlm_Main)
        return;
    // The parent is checked too: after deleteUserVideo drops the own tile, m_self still points at
    // it until the event loop deletes it, and such a tile must be replaced instead of reused.
    if (m_self && m_self->parentWidget() == Main_grp) {
        // A camera switched between front and back reaches the preview here.
        m_self->attachCamera(nullptr);
        m_self->attachCamera(cameraOf(m_endpoint));
        return;
    }
    if (m_endpoint->hasSWVideo() && !m_endpoint->camMuted) {
        const QString own = m_endpoint->userID();
        m_self = makeTile(own, m_endpoint->userName);
        if (!m_endpoint->camPaused)
            m_self->attachCamera(cameraOf(m_endpoint));
        vlm_Main->addVideo(own, m_endpoint->userName, m_self, false, true);
        if (ownGlow())
            m_self->showGlow();
        // Pausing waits until the engine holds the tile; the camera was not attached above, so the
        // preview does not appear first.
        if (m_endpoint->camPaused)
            pauseSelf();
    }
    vlm_Main->refresh();
    if (tilesChanged)
        tilesChanged();
}

void WebcamTiles::addAllUserVideos()
{
    if (!m_endpoint || !vlm_Main)
        return;
    // Starting from an empty area keeps addUserVideo from taking old tiles for duplicates.
    removeVids();
    const QString own = m_endpoint->userID();
    const QList<amf::Value> entries = m_endpoint->incomingStreamNames();
    for (const amf::Value &entry : entries) {
        const QString stream = entry[u"stream"].toString();
        // In PIP the own tile is left to the deferred call, so it is created after the others. In
        // other modes it takes its place in stream order, and the deferred call then only attaches
        // the camera again.
        if (stream == own && vlm_Main->getMode() == kPip)
            continue;
        addUserVideo(stream);
    }
    clk::Clock::instance().defer([this] { addSelfVideo(); }, this);
}

void WebcamTiles::deferRebuild()
{
    clk::Clock::instance().defer([this] { addAllUserVideos(); }, this);
}

// tileRemoved runs only if a tile was found; the engine is told to forget the id either way.
void WebcamTiles::deleteUserVideo(const QString &id)
{
    if (vlm_Main)
        vlm_Main->removeVideo(id);
    UserVideoMobile *tile = tileOf(id);
    if (!tile) {
        session::trace(QStringLiteral("Webcams: no tile of %1 to remove").arg(id));
        return;
    }
    dropTile(tile);
    if (tileRemoved)
        tileRemoved();
}

// Unparenting takes the tile out of tiles() at once, while deleteLater keeps the pointer valid for
// the rest of the current call.
void WebcamTiles::dropTile(UserVideoMobile *tile)
{
    disconnect(tile, nullptr, this, nullptr);
    tile->hide();
    tile->setParent(nullptr);
    tile->deleteLater();
}

void WebcamTiles::pauseSelf()
{
    if (!m_self || !m_endpoint)
        return;
    m_self->attachCamera(nullptr);
    clk::Clock::instance().defer([this] {
        // The own tile may have been removed between the request and this call; m_self is then
        // null.
        if (!m_self || !m_endpoint)
            return;
        m_endpoint->playSelfStream();
        m_self->attachVideo(m_endpoint->getIncomingVideo(m_endpoint->userID()));
    }, this);
}

void WebcamTiles::putMeOnTop()
{
    if (!m_self || m_self->parentWidget() != Main_grp)
        return;
    // Out of the area and in again as its last child: drawn above the others,
    // the name shown afresh.
    const bool shown = !m_self->isHidden();
    // setParent hides a widget and resets its position, so visibility and geometry are carried
    // across by hand.
    const QRect at = m_self->geometry();
    m_self->setParent(nullptr);
    m_self->setParent(Main_grp);
    m_self->setGeometry(at);
    m_self->setVisible(shown);
    if (ownGlow())
        m_self->showGlow();
}

void WebcamTiles::changeVideoLayout(const QString &name)
{
    if (!vlm_Main)
        return;
    if (name == kPip)
        putMeOnTop();
    vlm_Main->setMode(name, true);
}

void WebcamTiles::setMainVideo(const QString &id)
{
    if (!vlm_Main || !m_endpoint || vlm_Main->getMode() != kPip)
        return;
    // The tile already in the centre needs no new layout, and the own tile never becomes the main
    // video by a tap.
    if (id == vlm_Main->centerVidID() || id == m_endpoint->userID())
        return;
    vlm_Main->setMode(kPip, true, id);
}

void WebcamTiles::updateUserGlow(const QString &id, bool on)
{
    for (UserVideoMobile *tile : tiles()) {
        if (tile->userID != id)
            continue;
        if (on)
            tile->showGlow();
        else
            tile->hideGlow();
    }
}

void WebcamTiles::updateAspectRatio(const QString &id)
{
    if (UserVideoMobile *tile = tileOf(id))
        tile->setAspectRatio(ratioFor(id));
}

void WebcamTiles::removeVids()
{
    if (vlm_Main)
        vlm_Main->removeAll();
    // The camera is detached while m_self still points at the tile. Neither callback is run from
    // here.
    if (m_self)
        m_self->attachCamera(nullptr);
    // tiles() returns a separate list, so unparenting inside the loop does not disturb it.
    for (UserVideoMobile *tile : tiles())
        dropTile(tile);
    m_self = nullptr;
}

// Needs no engine and touches no tiles; it acts on whatever streams the endpoint lists at the time
// of the call.
void WebcamTiles::muteAll(bool mute)
{
    if (!m_endpoint)
        return;
    const QList<amf::Value> entries = m_endpoint->incomingStreamNames();
    for (const amf::Value &entry : entries)
        m_endpoint->muteIncomingVideoStream(entry[u"stream"].toString(), mute);
}
