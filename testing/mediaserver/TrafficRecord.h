#pragma once
// Everything that crossed the server's connections, in order, for tests to
// assert on: one entry per RTMP message in either direction plus the
// transport events (handshake form, tunnel requests, closes).
#include "rtmp/Message.h"

#include <QList>
#include <QObject>
#include <QString>

namespace mediaserver {

struct TrafficEntry {
    enum Direction { In, Out, Event };
    int client = 0;          // the server's id of the connection
    Direction direction = Event;
    quint8 type = 0;         // RTMP message type (0 for events)
    quint32 streamId = 0;
    quint32 timestamp = 0;
    QString name;            // command / data name, shared-object name, or the event text
    QString detail;          // a one-line rendering of the content

    QString toString() const;
};

class TrafficRecord : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void add(TrafficEntry entry);
    void addMessage(int client, TrafficEntry::Direction d, const rtmp::Message &m);
    void addEvent(int client, const QString &text);
    void clear() { m_entries.clear(); }

    const QList<TrafficEntry> &entries() const { return m_entries; }
    // Entries with this command/data/object name (any direction when dir is Event).
    QList<TrafficEntry> named(const QString &name, TrafficEntry::Direction dir = TrafficEntry::Event) const;
    int count(quint8 type, TrafficEntry::Direction dir) const;

    // Keeps audio/video payloads out of the record (only counted), on by default.
    void setSkipMedia(bool skip) { m_skipMedia = skip; }

signals:
    void added(const mediaserver::TrafficEntry &entry);

private:
    QList<TrafficEntry> m_entries;
    bool m_skipMedia = true;
};

} // namespace mediaserver
