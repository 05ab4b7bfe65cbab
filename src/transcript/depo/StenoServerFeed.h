#pragma once
// The media server's feed of a transcript control: the live line from the
// "stenoLine" shared object over the endpoint's connection, and the
// transcript so far from "getDocData". Syncs are ignored while the user may
// not receive the transcript. A history that never answers ends with the
// control's own timeout, so the buffer never grows without end.
#include <QObject>
#include "session/FMSEndpoint.h"
#include "transcript/ui/Steno.h"

#include <QPointer>

class FMSEndpoint;
class Steno;
namespace rtmp {
class SharedObject;
struct SyncChange;
}

class StenoServerFeed : public QObject {
    Q_OBJECT
public:
    StenoServerFeed(FMSEndpoint &endpoint, Steno &control, QObject *parent = nullptr);
    ~StenoServerFeed() override;

    // Attaches to "stenoLine" and opens a live row; a second call does nothing.
    void netconn();
    bool attached() const { return m_so != nullptr; }
    // Asks for the history unless one is pending or the connection is down.
    void getHistory();
    // Detaches and clears; with nothing attached, does nothing.
    void discoGuestFeed();

private:
    void onSync();

    QPointer<FMSEndpoint> m_endpoint;
    QPointer<Steno> m_control;
    rtmp::SharedObject *m_so = nullptr;
    QString m_time;
    int m_page = 0;
    int m_line = 0;
};
