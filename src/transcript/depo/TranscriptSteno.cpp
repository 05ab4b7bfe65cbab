/*
 * Ties the pane's transcript control to the media server's events, the device store and the
 * screen's full-screen layout. Work starts in viewAdded, which finds the endpoint, builds the save
 * objects and the feed, then registers the handlers that pass line events to the control. The
 * endpoint's receive flag decides between live rows and a notice row, and its export flag whether
 * saving is offered; later events switch both again. Without an endpoint none of this is set up: a
 * save request does nothing and a direct write reports failure.
 */
#include "TranscriptSteno.h"

#include "DepoPaneHost.h"
#include "StenoServerFeed.h"
#include "session/DepoEvent.h"
#include "session/FMSEndpoint.h"
#include "session/SessionText.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/services/MeetingBackground.h"
#include "transcript/HighlightId.h"
#include "transcript/SavedTranscripts.h"
#include "transcript/TranscriptExport.h"
#include "transcript/TranscriptSaveFlow.h"
#include "transcript/overlays/StenoSearchAndReport.h"
#include "transcript/overlays/TranscriptSaveRunner.h"
#include "transcript/ui/Steno.h"
#include "transcript/ui/StenoLineModel.h"
#include "transcript/ui/StenoText.h"
#include "transcript/ui/StenoToolRow.h"

#include <QDate>
#include <QToolButton>
#include <QVBoxLayout>

using session::DepoEvent;

TranscriptSteno::TranscriptSteno() : StenoView(CLASS_NAME)
{
    setActionBarVisible(false);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    stenoCtrl = new Steno(this, this);
    col->addWidget(stenoCtrl);
    // No pointer is kept here: feedOff and viewRemoved find this object again through
    // of(stenoCtrl), so it has to be made along with the control.
    new brevaxis::overlays::StenoSearchAndReport(stenoCtrl);
}

TranscriptSteno::~TranscriptSteno()
{
    // The handlers capture this, so they must be gone before the pane is, even when it is
    // destroyed without viewRemoved.
    stopListening();
}

QString TranscriptSteno::s_TranscriptID() const
{
    return m_flow ? m_flow->storeId() : QString();
}

void TranscriptSteno::viewAdded()
{
    auto *app = meetingApp_Tellarion_Android::instance();
    m_endpoint = app ? app->o_MediaServer : nullptr;
    if (!m_endpoint) {
        m_skip = true;
        return;
    }
    st_Save = app->st_Transcripts();
    s_HighlightID = HighlightId::remote(QString::number(m_endpoint->meetingID), QDate::currentDate());
    if (st_Save) {
        m_flow = std::make_unique<TranscriptSaveFlow>(TranscriptSaveFlow::Screen::RemotePane, *st_Save);
        // An app without storage gives a default-constructed Storage, so the exporter is built
        // either way.
        const storage::Storage files = app->storage() ? *app->storage() : storage::Storage();
        m_export = std::make_unique<TranscriptExport>(files, app->transcriptShareSheet());
        // The rows and the line mode are read through these callbacks when the runner calls them,
        // so a save takes the lines as they stand then. The runner is the last of the three
        // members declared, so it is destroyed before the flow and the exporter it was given.
        m_saving = std::make_unique<brevaxis::overlays::TranscriptSaveRunner>(
            *m_flow, *st_Save, *m_export, [this] { return stenoCtrl->rows()->toArray(); },
            [] { return MobileLineObject::mode(); });
        m_saving->setNotice([this] { stenoCtrl->showSaveNotice(); });
    }
    // Made before the handlers are registered, since feedOn uses m_feed without a test.
    m_feed = new StenoServerFeed(*m_endpoint, *stenoCtrl, this);
    // The skin's background piece behind the pane.
    if (!m_background)
        m_background = app->skinBackground(this);

    m_listening = true;
    FMSEndpoint &ep = *m_endpoint;
    ep.listen<DepoEvent>(DepoEvent::ADD_LINE, this, [this](const DepoEvent &e) { stenoCtrl->lineAdd(e.data); });
    ep.listen<DepoEvent>(DepoEvent::RMV_LINE, this, [this](const DepoEvent &) { stenoCtrl->lineRmv(); });
    ep.listen<DepoEvent>(DepoEvent::CLEAR_STENO, this, [this](const DepoEvent &) { stenoCtrl->clearStenoText(); });
    ep.listen<DepoEvent>(DepoEvent::BRIDGE_SECTIONAL_REPLACE, this, [this](const DepoEvent &e) {
        QList<LineObject> lines;
        const amf::Value &data = e.data[u"data"];
        for (int i = 0; i < data.size(); ++i)
            lines << LineObject(data.at(i));
        const int start = int(e.data[u"start"].toDouble());
        const int end = int(e.data[u"end"].toDouble());
        // A replace from 12 to 9 is traced and dropped with the rows untouched; equal ends, such
        // as 5 and 5, go through.
        if (end < start) {
            session::trace(QStringLiteral("TranscriptSteno: replace from %1 to %2 refused (reversed range)").arg(start).arg(end));
            return;
        }
        stenoCtrl->sectionalReplace(start, end, lines);
    });
    ep.listen<DepoEvent>(DepoEvent::BRIDGE_GLOBAL_REPLACE, this, [this](const DepoEvent &e) {
        stenoCtrl->globalReplace(e.data[u"oldVal"].toString(), e.data[u"newVal"].toString());
    });
    ep.addEventListener(DepoEvent::ENABLE_STENO, this, [this](const session::SessionEvent &) { feedOn(); });
    ep.addEventListener(DepoEvent::DISABLE_STENO, this, [this](const session::SessionEvent &) { feedOff(); });
    // Both events run one handler that reads the endpoint's flag, not the event's type, so the
    // flag has to be up to date when the event is sent.
    for (const QString &type : {DepoEvent::ENABLE_STENO_EXPORT, DepoEvent::DISABLE_STENO_EXPORT})
        ep.addEventListener(type, this, [this](const session::SessionEvent &) { applyExportRight(); });
    stenoCtrl->st_Main->setAllowMarkup(ep.canReceiveSteno);
    applyExportRight();
    if (ep.canReceiveSteno) {
        stenoCtrl->setEnabled(true);
        m_feed->netconn();
        m_feed->getHistory();
    } else {
        stenoCtrl->clearStenoText();
        stenoCtrl->setEnabled(false);
        stenoCtrl->rows()->insertAt(0, TranscriptSaveFlow::feedDisabledRow());
    }
}

void TranscriptSteno::feedOn()
{
    // Clearing first takes away the notice row, which would otherwise stay among the lines the
    // history brings.
    stenoCtrl->clearStenoText();
    stenoCtrl->setEnabled(true);
    m_feed->netconn();
    m_feed->getHistory();
    stenoCtrl->st_Main->setAllowMarkup(m_endpoint && m_endpoint->canReceiveSteno);
}

void TranscriptSteno::feedOff()
{
    // onFullscreenClick toggles, so without this test a pane of normal size would be switched to
    // full screen instead.
    if (b_isFullScreen())
        onFullscreenClick();
    brevaxis::overlays::StenoSearchAndReport::of(stenoCtrl)->closeMarkupReport();
    // History is cancelled before the clear, so that a load still running does not add rows to the
    // list that now holds the notice.
    stenoCtrl->cancelHistory();
    stenoCtrl->clearStenoText();
    stenoCtrl->setEnabled(false);
    stenoCtrl->rows()->insertAt(0, TranscriptSaveFlow::feedDisabledRow());
    stenoCtrl->st_Main->setAllowMarkup(m_endpoint && m_endpoint->canReceiveSteno);
}

void TranscriptSteno::stopListening()
{
    // The pointer turns null when the endpoint is destroyed first, and then there is nothing to
    // remove from. The flag makes a second call, as from the destructor after viewRemoved, do
    // nothing.
    if (m_listening && m_endpoint)
        m_endpoint->removeListenersOf(this);
    m_listening = false;
}

void TranscriptSteno::viewRemoved()
{
    // Comes before the m_skip test because the constructor makes the control and its report even
    // for a pane that finds no endpoint.
    brevaxis::overlays::StenoSearchAndReport::of(stenoCtrl)->closeMarkupReport();
    if (m_skip)
        return;
    stopListening();
    if (m_feed)
        m_feed->discoGuestFeed();
}

void TranscriptSteno::onFullscreenClick()
{
    DepoPaneHost *host = DepoPaneHost::of(this);
    if (host)
        host->closeAllCallouts();
    // Taken before setFullScreen changes the state; the host calls below need to know which way
    // the switch goes.
    const bool enter = !b_isFullScreen();
    setFullScreen(enter);
    const bool receive = m_endpoint && m_endpoint->canReceiveSteno;
    if (host) {
        host->setDepoActionBarShown(!enter);
        if (enter)
            host->hideDepoElements(!receive);
        else
            host->showDepoElements(receive);
    }
}

bool TranscriptSteno::exportAllowed() const
{
    return m_endpoint && m_endpoint->canExportSteno;
}

void TranscriptSteno::applyExportRight()
{
    // The right is set in two places that must agree: StenoText holds it for the whole class, not
    // for this pane alone, and the tool row for its save button.
    const bool on = exportAllowed();
    StenoText::setAllowSave(on);
    stenoCtrl->connBtn_hb->setSaveOffered(on);
    if (!on)
        closePopups(); // a withdrawn right closes a save dialog already open
}

void TranscriptSteno::saveTranscript()
{
    // Checked here as well as on the button, since this public method can be called without it.
    if (!exportAllowed())
        return;
    if (m_saving)
        m_saving->saveTranscript(this, stenoCtrl->connBtn_hb->save_btn);
}

bool TranscriptSteno::writeTranscriptToDisk(QString *error)
{
    // There is no flow before viewAdded has run, or when it found no endpoint or no transcript
    // store.
    if (!m_flow) {
        if (error)
            *error = QStringLiteral("The transcript could not be saved: it has no store.");
        return false;
    }
    const auto outcome = m_flow->storeNow(stenoCtrl->rows()->toArray());
    if (outcome.kind == TranscriptSaveFlow::Outcome::Kind::Saved)
        return true;
    // A caller that passes error gets a text on every failure: the flow's own message, or the
    // general sentence when that is empty.
    if (error)
        *error = outcome.message.isEmpty() ? QStringLiteral("The transcript could not be saved.") : outcome.message;
    return false;
}

void TranscriptSteno::closePopups()
{
    if (!m_saving)
        return;
    // Closing with false means without commit, as Cancel does in the delete dialog.
    if (ui::Popup *p = m_saving->savePopup())
        p->close(false);
    if (ui::Popup *p = m_saving->deletePopup())
        p->close(false);
}
