#pragma once
// "Start Now": seeds the exhibit's markup object with its page records when
// the object has none yet, then announces the exhibit in the meeting state.
//
// It opens the persistent markup object (named after the record's file name)
// on the endpoint's connection and waits for its syncs: once the server has
// confirmed a write of ours, or the first sync shows page_1 already there
// (the exhibit was shown before and its markup stays; page records of another
// file under the same object name are written over), it closes the object
// and sends "sendUpdateMeetingState" with the five Exhibit pairs. It has no
// time limit and sends nothing until then.
#include "amf/AmfValue.h"

#include <QObject>
#include <QPointer>

class FMSEndpoint;
namespace rtmp {
class SharedObject;
struct SyncChange;
}

class ExhibitStarter : public QObject {
    Q_OBJECT
public:
    // `imageHost`: the file-storage host part of the page-image addresses.
    ExhibitStarter(FMSEndpoint *endpoint, const amf::Value &record, const QString &title, const QString &editors,
                   const QString &imageHost, QObject *parent = nullptr);
    ~ExhibitStarter() override;

    // The page records for a record: page_1..page_N, or page_1 alone with
    // the address without a page number for a record of one page.
    static QList<std::pair<QString, amf::Value>> pageRecords(const amf::Value &record, const QString &imageHost);
    // The five meeting-state pairs, in order.
    static amf::Value meetingStateChange(const QString &userId, const QString &title, const amf::Value &record,
                                         const QString &editors);

    bool start();
    bool wrotePages() const { return m_wrote; }

signals:
    void finished();

private:
    void onSync(const QList<rtmp::SyncChange> &changes);
    void finish();

    QPointer<FMSEndpoint> m_endpoint;
    amf::Value m_record;
    QString m_title, m_editors, m_host;
    rtmp::SharedObject *m_object = nullptr;
    bool m_wrote = false;
    bool m_done = false;
};
