/*
 * Runs a short sequence driven by the syncs of one shared object. start() opens the object,
 * onSync() decides whether page records must be written or are already there, and finish() closes
 * it, sends the meeting state and emits finished(). m_wrote and m_done carry the progress between
 * syncs, so that the pages are written once and the announcement goes out once.
 */
#include "ExhibitStarter.h"

#include "AppSharedDataMgr.h"
#include "ExhibitRecord.h"
#include "FileStorageAddresses.h"
#include "SharedPageData.h"
#include "rtmp/SharedObject.h"
#include "session/FMSEndpoint.h"

ExhibitStarter::ExhibitStarter(FMSEndpoint *endpoint, const amf::Value &record, const QString &title, const QString &editors,
                               const QString &imageHost, QObject *parent)
    : QObject(parent), m_endpoint(endpoint), m_record(record), m_title(title), m_editors(editors), m_host(imageHost)
{
}

ExhibitStarter::~ExhibitStarter()
{
    // finish() leaves m_object set, so after a finished start this is a second close().
    if (m_object)
        m_object->close();
}

QList<std::pair<QString, amf::Value>> ExhibitStarter::pageRecords(const amf::Value &record, const QString &imageHost)
{
    // pages() may write XF_Pages and needs a Value it can change, which the const parameter is
    // not.
    amf::Value r = record;
    const int pages = ExhibitRecord::pages(r);
    const FileStorageAddresses addresses(imageHost, QString());
    const double w = record[u"XF_SplitWidth"].toDouble(), h = record[u"XF_SplitHeight"].toDouble();
    QList<std::pair<QString, amf::Value>> out;
    // A count of 0 still gives one record: 0 and 1 both yield page_1, 3 yields page_1 to page_3.
    for (int n = 1; n <= std::max(1, pages); ++n) {
        const markup::SharedPageData page(n, addresses.exhibitImage(record, n), std::isfinite(w) ? w : 0, std::isfinite(h) ? h : 0);
        out.append({markup::SharedPageData::slotName(n), page.toValue()});
    }
    return out;
}

amf::Value ExhibitStarter::meetingStateChange(const QString &userId, const QString &title, const amf::Value &record,
                                              const QString &editors)
{
    const auto pair = [](const QString &label, const amf::Value &data) {
        amf::Value p = amf::Value::record();
        p.set(QStringLiteral("label"), amf::Value(label));
        p.set(QStringLiteral("data"), data);
        return p;
    };
    return amf::Value::list({pair(QStringLiteral("Exhibit"), amf::Value(QStringLiteral("Start Exhibit"))),
                             pair(QStringLiteral("Exhibit_Controller"), amf::Value(userId)),
                             pair(QStringLiteral("Exhibit_Title"), amf::Value(title)),
                             pair(QStringLiteral("Exhibit_File"), record),
                             pair(QStringLiteral("Exhibit_Editors"), amf::Value(editors))});
}

bool ExhibitStarter::start()
{
    // An instance starts only once: m_object stays set even when its connect fails, so a second
    // call returns false.
    if (!m_endpoint || !m_endpoint->nc_Connect() || m_object)
        return false;
    const QString name = markup::AppSharedDataMgr::getSafeSharedObjectName(ExhibitRecord::fileName(m_record));
    m_object = new rtmp::SharedObject(name, true, this);
    // Connected before the object is opened, so that no early sync is missed.
    connect(m_object, &rtmp::SharedObject::sync, this, &ExhibitStarter::onSync);
    return m_object->connect(m_endpoint->nc_Connect());
}

void ExhibitStarter::onSync(const QList<rtmp::SyncChange> &changes)
{
    if (m_done)
        return;
    // A Success change is the server's confirmation of a write and ends the wait without looking
    // at the page data.
    for (const rtmp::SyncChange &c : changes)
        if (c.code == rtmp::SyncChange::Code::Success)
            return finish();
    // Two file names can map to one object name: page records of another
    // file (page_1 names another hash) are written over with this file's.
    const auto first = markup::SharedPageData::fromValue(m_object->data()[markup::SharedPageData::slotName(1)]);
    // The hash must be followed by "&" or end the address. Otherwise an encoded hash "ab" would
    // also match "xf=abc" and another file's pages would be kept.
    const QString ours = QStringLiteral("xf=") + FileStorageAddresses::encoded(ExhibitRecord::text(m_record, ExhibitRecord::XF_Filehash));
    const bool otherFile = first && !first->backgroundURL.contains(ours + u'&') && !first->backgroundURL.endsWith(ours);
    if (!first || otherFile) {
        if (m_wrote)
            return; // waiting for the server to confirm
        // Set before the writes, so that a sync raised while they run cannot start them again.
        m_wrote = true;
        for (const auto &[slot, value] : pageRecords(m_record, m_host))
            m_object->setProperty(slot, value);
        return;
    }
    finish();
}

void ExhibitStarter::finish()
{
    m_done = true;
    if (m_object) {
        // Disconnected first, so that closing brings no further sync here. The object is not
        // deleted, since finish() runs inside its signal; as a child it goes with the starter.
        m_object->disconnect(this);
        m_object->close();
    }
    // The endpoint is held weakly. When it is gone nothing is sent, but finished() is still
    // emitted.
    if (m_endpoint)
        m_endpoint->callFMServer(QStringLiteral("sendUpdateMeetingState"), std::nullopt,
                                 {meetingStateChange(m_endpoint->userID(), m_title, m_record, m_editors)});
    emit finished();
}
