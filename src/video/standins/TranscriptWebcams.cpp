// Stand-in for the deposition's webcams pane until the video subsystem
// lands: one plain tile per incoming participant with a stream, showing the
// stream's decoded pictures and the participant's id, so that the media path
// shows on the deposition screen before the real tiles and layouts come.
#include "StandInTile.h"
#include "media/Video.h"
#include "session/FMSEndpoint.h"
#include "session/MeetingEvent.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "transcript/depo/DepoPaneHost.h"
#include "ui/View.h"
#include "ui/ViewRegistry.h"

#include <QGestureEvent>
#include <QGridLayout>
#include <QPinchGesture>
#include <QLabel>
#include <QPointer>

namespace {

// Keeps no state per stream: a webcam event throws the tiles away and rebuild() makes them again
// from the endpoint's current list. The host pane hears of it only when the number of tiles
// changes.
class TranscriptWebcamsStandIn : public ui::View, public DepoWebcamsPane {
public:
    TranscriptWebcamsStandIn() : ui::View(QStringLiteral("TranscriptWebcams"))
    {
        setActionBarVisible(false);
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(4, 4, 4, 4);
        // Qt delivers gesture events only to widgets that grabbed the gesture; without this,
        // event() would not see a pinch.
        grabGesture(Qt::PinchGesture);
    }
    ~TranscriptWebcamsStandIn() override
    {
        // The listeners capture this, so they must be gone before the object is. The pointer is
        // null if the endpoint was destroyed first.
        if (m_endpoint)
            m_endpoint->removeListenersOf(this);
    }
    int tileCount() const override { return int(m_tiles.size()); }
    bool webcamsFullScreen() const override { return false; }

protected:
    // A pinch shares the height anew (the screen clamps it to 10..100).
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Gesture) {
            // gesture() gives null when the event carries no pinch; such an event goes on to the
            // base class.
            if (auto *pinch = static_cast<QPinchGesture *>(static_cast<QGestureEvent *>(e)->gesture(Qt::PinchGesture))) {
                if (DepoPaneHost *host = DepoPaneHost::of(this); host && pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                    host->resizeVideoArea(pinch->scaleFactor());
                // The pinch counts as handled even when there is no host or the scale did not
                // change.
                return true;
            }
        }
        return ui::View::event(e);
    }
    void viewAdded() override
    {
        auto *app = meetingApp_Tellarion_Android::instance();
        m_endpoint = app ? app->o_MediaServer : nullptr;
        if (!m_endpoint)
            return;
        using session::MeetingEvent;
        for (const QString &type : {MeetingEvent::WEBCAM_NEW, MeetingEvent::WEBCAM_DELETE, MeetingEvent::WEBCAM_REFRESH_ALL})
            m_endpoint->addEventListener(type, this, [this](const session::SessionEvent &) { rebuild(); });
        // Streams that were there before the listeners were added raise no event here, so the
        // first tiles are built directly.
        rebuild();
    }
    void viewRemoved() override
    {
        // Without this, a later viewAdded() would add a second set of listeners and an event would
        // rebuild twice.
        if (m_endpoint)
            m_endpoint->removeListenersOf(this);
    }

private:
    void rebuild()
    {
        if (!m_endpoint)
            return;
        // Taken before the old tiles go, since the comparison at the end needs the former count.
        const int before = int(m_tiles.size());
        qDeleteAll(m_tiles);
        m_tiles.clear();
        for (const amf::Value &entry : m_endpoint->incomingStreamNames()) {
            const QString user = entry[u"user"].toString();
            const QString stream = entry[u"stream"].toString();
            if (user == m_endpoint->userID())
                continue;
            m_endpoint->setStreamReceives(stream, std::nullopt, true);
            auto *tile = new StandInTile(user, m_endpoint->getIncomingVideo(stream), this);
            // The column is the number of tiles made so far, so a skipped entry leaves no gap in
            // the single row.
            const int i = int(m_tiles.size());
            m_grid->addWidget(tile, 0, i);
            m_tiles.append(tile);
        }
        DepoPaneHost *host = DepoPaneHost::of(this);
        // Going from 2 tiles to 3 shows the deposition elements and from 3 to 1 hides them; a
        // refresh that ends with the same count leaves the host alone.
        if (!host || before == m_tiles.size())
            return;
        if (m_tiles.size() > before)
            host->showDepoElements(m_endpoint->canReceiveSteno);
        else
            host->hideDepoElements(!m_endpoint->canReceiveSteno);
    }

    QPointer<FMSEndpoint> m_endpoint;
    QGridLayout *m_grid;
    QList<StandInTile *> m_tiles;
};

// Initialising this constant registers the view at load, so no other code has to call anything for
// it.
const bool registered = [] {
    ui::registerView<TranscriptWebcamsStandIn>(QStringLiteral("TranscriptWebcams"));
    return true;
}();

} // namespace
