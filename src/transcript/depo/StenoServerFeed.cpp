#include "StenoServerFeed.h"

#include "rtmp/SharedObject.h"
#include "session/FMSEndpoint.h"
#include "transcript/ui/Steno.h"

StenoServerFeed::StenoServerFeed(FMSEndpoint &endpoint, Steno &control, QObject *parent)
    : QObject(parent), m_endpoint(&endpoint), m_control(&control)
{
}

StenoServerFeed::~StenoServerFeed()
{
    if (m_so)
        m_so->close();
}

void StenoServerFeed::netconn()
{
    if (m_so || !m_endpoint || !m_control)
        return;
    m_so = new rtmp::SharedObject(QStringLiteral("stenoLine"), false, this);
    connect(m_so, &rtmp::SharedObject::sync, this, &StenoServerFeed::onSync);
    if (rtmp::Connection *nc = m_endpoint->nc_Connect())
        m_so->connect(nc);
    m_control->addLiveLine();
}

void StenoServerFeed::onSync()
{
    if (!m_endpoint || !m_control || !m_endpoint->canReceiveSteno)
        return;
    const amf::Value &d = m_so->data();
    // The text goes with the numbers of the sync before; the new ones count
    // from the next text change or live row.
    if (const amf::Value &text = d.get(u"lnText"); !text.isUndefined())
        m_control->updateLineData(text.toString());
    bool changed = false;
    if (const amf::Value &t = d.get(u"lnTime"); !t.isUndefined() && t.toString() != m_time) {
        m_time = t.toString();
        changed = true;
    }
    if (const amf::Value &p = d.get(u"lnPage"); !p.isUndefined() && int(p.toDouble()) != m_page) {
        m_page = int(p.toDouble());
        changed = true;
    }
    if (const amf::Value &n = d.get(u"lnNumber"); !n.isUndefined() && int(n.toDouble()) != m_line) {
        m_line = int(n.toDouble());
        changed = true;
    }
    if (changed)
        m_control->latestInfo(m_time, 0, m_line, m_page);
}

void StenoServerFeed::getHistory()
{
    if (!m_endpoint || !m_control || m_control->historyPending() || !m_endpoint->connected())
        return;
    m_control->beginHistory();
    QPointer<Steno> control = m_control;
    const quint64 request = m_control->historyRequest();
    // An answer after the time-out, after the right was withdrawn or to an
    // earlier request is dropped: it would rebuild from an older snapshot.
    rtmp::Responder answer;
    answer.onResult = [control, request](const amf::Value &records) {
        if (control && control->awaitsHistory(request))
            control->historyLineData(records);
    };
    answer.onStatus = [control, request](const amf::Value &) {
        // A failed history shows the lines buffered meanwhile as they are.
        if (control && control->awaitsHistory(request))
            control->historyFault();
    };
    m_endpoint->callFMServer(QStringLiteral("getDocData"), answer);
}

void StenoServerFeed::discoGuestFeed()
{
    if (!m_so)
        return;
    m_so->disconnect(this);
    m_so->close();
    m_so->deleteLater();
    m_so = nullptr;
    if (m_control) {
        m_control->resetGuestFeed();
        m_control->updateLineData(QString());
    }
}
