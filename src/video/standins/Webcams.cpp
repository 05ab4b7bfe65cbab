// Stand-in for the standard meeting's webcam screen until the video
// subsystem lands: the standard-meeting base (action bar, menu hint, panels,
// countdown) over one plain tile per incoming participant, each painting the
// stream's decoded pictures with the participant's name. The real screen's
// layouts, self tile and pause handling come with the subsystem.
#include "StandInTile.h"
#include "session/FMSEndpoint.h"
#include "session/MeetingEvent.h"
#include "session/meeting/MeetingView.h"
#include "ui/ViewRegistry.h"

#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <cmath>

namespace {

class WebcamsStandIn : public kv3::views::MeetingView {
public:
    WebcamsStandIn() : kv3::views::MeetingView(QStringLiteral("Webcams"))
    {
        m_grid = new QGridLayout(content);
        m_grid->setContentsMargins(4, 4, 4, 4);
        m_grid->setSpacing(4);
    }
    ~WebcamsStandIn() override { holdVideo(); }

protected:
    void onMeetingViewAdd() override
    {
        MeetingView::onMeetingViewAdd();
        FMSEndpoint *ep = endpoint();
        if (!ep)
            return;
        using session::MeetingEvent;
        for (const QString &type : {MeetingEvent::WEBCAM_REFRESH_ALL, MeetingEvent::WEBCAM_LAYOUT_CHANGE, MeetingEvent::WEBCAM_NEW,
                                    MeetingEvent::WEBCAM_DELETE, MeetingEvent::WEBCAM_PAUSED, MeetingEvent::WEBCAM_VOIP_STARTED,
                                    MeetingEvent::WEBCAM_VOIP_ENDED, MeetingEvent::VIDEO_PROFILE_CHANGED,
                                    MeetingEvent::VIDEO_PROFILE_DEFAULT_CHANGED})
            ep->addEventListener(type, this, [this](const session::SessionEvent &) { rebuild(); });
        ep->addEventListener(MeetingEvent::ENABLE_DOWNLOAD, this, [this](const session::SessionEvent &) { showButton(btn_Files, true); });
        showButton(btn_Files, ep->canDownload);
        rebuild();
    }
    void onMeetingViewRemove() override
    {
        holdVideo();
        MeetingView::onMeetingViewRemove();
    }

private:
    // The tiles' streams get their video again while shown, and are held
    // when the screen goes.
    void holdVideo()
    {
        FMSEndpoint *ep = endpoint();
        for (const QString &stream : std::as_const(m_streams))
            if (ep)
                ep->muteIncomingVideoStream(stream, true);
    }
    void rebuild()
    {
        FMSEndpoint *ep = endpoint();
        if (!ep)
            return;
        qDeleteAll(m_tiles);
        m_tiles.clear();
        m_streams.clear();
        for (const amf::Value &entry : ep->incomingStreamNames()) {
            const QString stream = entry[u"stream"].toString();
            if (stream == ep->userID())
                continue; // the self tile comes with the real screen
            ep->muteIncomingVideoStream(stream, false);
            auto *tile = new StandInTile(entry[u"user"].toString(), ep->getIncomingVideo(stream), content);
            tile->setProperty("stream", stream);
            m_tiles.append(tile);
            m_streams.append(stream);
        }
        // A near-square grid.
        const int n = int(m_tiles.size());
        const int cols = n > 0 ? int(std::ceil(std::sqrt(double(n)))) : 1;
        for (int i = 0; i < n; ++i)
            m_grid->addWidget(m_tiles.at(i), i / cols, i % cols);
    }

    QGridLayout *m_grid;
    QList<StandInTile *> m_tiles;
    QStringList m_streams;
};

const bool registered = [] {
    ui::registerView<WebcamsStandIn>(QStringLiteral("Webcams"));
    return true;
}();

} // namespace
