/*
 * Turns RTMP messages and transport events into TrafficEntry records and keeps them in arrival
 * order. addMessage() and addEvent() both end in add(), which stores the entry and then signals
 * it; named() and count() search the stored list.
 */
#include "TrafficRecord.h"

#include "rtmp/Command.h"
#include "rtmp/SoMessage.h"

namespace mediaserver {

QString TrafficEntry::toString() const
{
    // Indexed by the Direction enum, so the order must match In, Out, Event.
    static const char *dirs[] = {"in", "out", "event"};
    return QStringLiteral("#%1 %2 type=%3 stream=%4 ts=%5 %6 %7")
        .arg(client)
        .arg(QLatin1String(dirs[direction]))
        .arg(type)
        .arg(streamId)
        .arg(timestamp)
        .arg(name, detail);
}

void TrafficRecord::add(TrafficEntry entry)
{
    m_entries.append(entry);
    // The signal carries the stored entry by reference, so a listener that wants to keep it should
    // take a copy.
    emit added(m_entries.constLast());
}

void TrafficRecord::addMessage(int client, TrafficEntry::Direction d, const rtmp::Message &m)
{
    TrafficEntry e;
    e.client = client;
    e.direction = d;
    e.type = m.type;
    e.streamId = m.streamId;
    e.timestamp = m.timestamp;
    switch (m.type) {
    case rtmp::msg::CommandAmf0:
    case rtmp::msg::CommandAmf3: {
        // A message that cannot be decoded is still recorded, with "?" as its name and the
        // decoding error as its detail.
        auto c = rtmp::Command::fromMessage(m);
        e.name = c ? c->name : QStringLiteral("?");
        e.detail = c ? c->toString() : c.error();
        break;
    }
    case rtmp::msg::DataAmf0:
    case rtmp::msg::DataAmf3: {
        auto c = rtmp::Command::fromDataMessage(m);
        e.name = c ? c->name : QStringLiteral("?");
        e.detail = c ? c->toString() : c.error();
        break;
    }
    case rtmp::msg::SharedObjectAmf0:
    case rtmp::msg::SharedObjectAmf3: {
        auto so = rtmp::SoMessage::decode(m);
        e.name = so ? so->name : QStringLiteral("?");
        e.detail = so ? so->toString() : so.error();
        break;
    }
    case rtmp::msg::Audio:
    case rtmp::msg::Video:
        if (m_skipMedia) {
            // A media entry keeps its header fields and size only.
            e.detail = QStringLiteral("%1 bytes").arg(m.payload.size());
            break;
        }
        // With skipping off, the first 16 payload bytes are shown in hex: bytes 0 and 31 give "00
        // 1f".
        e.detail = QString::fromLatin1(m.payload.left(16).toHex(' '));
        break;
    default:
        e.detail = QString::fromLatin1(m.payload.left(16).toHex(' '));
        break;
    }
    add(e);
}

void TrafficRecord::addEvent(int client, const QString &text)
{
    TrafficEntry e;
    e.client = client;
    e.direction = TrafficEntry::Event;
    e.name = text;
    add(e);
}

QList<TrafficEntry> TrafficRecord::named(const QString &name, TrafficEntry::Direction dir) const
{
    QList<TrafficEntry> out;
    // Event acts as a wildcard here and matches entries of every direction.
    for (const TrafficEntry &e : m_entries)
        if (e.name == name && (dir == TrafficEntry::Event || e.direction == dir))
            out.append(e);
    return out;
}

int TrafficRecord::count(quint8 type, TrafficEntry::Direction dir) const
{
    int n = 0;
    // Here the direction must match exactly, so Event selects only events, which addEvent() leaves
    // at type 0.
    for (const TrafficEntry &e : m_entries)
        n += (e.type == type && e.direction == dir) ? 1 : 0;
    return n;
}

} // namespace mediaserver
