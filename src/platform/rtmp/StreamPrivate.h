#pragma once
// The inside of a Stream: its server id, the operations waiting for it, the
// attached sources and the receive switches.
#include "Command.h"
#include "Control.h"
#include "Stream.h"

#include <QPointer>
#include <functional>

namespace rtmp {

class StreamPrivate {
public:
    // Chunk streams of a stream's messages.
    static constexpr quint32 kDataCsid = 5;
    static constexpr quint32 kAudioCsid = 6;
    static constexpr quint32 kVideoCsid = 7;
    static constexpr quint32 kCommandCsid = 8;
    // Tags written before the server made the stream wait, up to this many bytes.
    static constexpr qsizetype kMaxQueuedBytes = 8 << 20;

    StreamPrivate(Stream *q, Connection *connection);

    void connectionUp();
    void connectionDown();
    void handleMessage(const Message &m);
    void handleCommand(const Command &c);
    void handleUserControl(const UserControl &e);

    void whenReady(std::function<void()> op);
    void command(const QString &name, const QList<amf::Value> &args);
    void sendBufferLength();
    void sendTag(const FlvTag &tag);
    void deliver(const FlvTag &tag);
    void deliverAggregate(const Message &m);
    // The attached source's tags, put on the stream's one clock: the first
    // tag after an attach lands at the stream time of its arrival, the later
    // ones keep the source's own spacing; never behind what was sent of the
    // same kind.
    struct SourceClock {
        bool aligned = false;
        qint64 offset = 0;
        qint64 last = -1;
    };
    void attach(QPointer<TagSource> &slot, QMetaObject::Connection &link, TagSource *source, SourceClock &clock);
    FlvTag onStreamClock(const FlvTag &tag, SourceClock &clock) const;
    void dispatchData(const Command &c);

    Stream *q;
    QPointer<Connection> connection;
    quint32 id = 0;
    Stream::Mode mode = Stream::Mode::Idle;
    QString name;
    ClientObject *client = nullptr;
    quint32 bufferTime = 0;
    QPointer<TagSource> audio;
    QPointer<TagSource> video;
    QMetaObject::Connection audioLink;
    QMetaObject::Connection videoLink;
    SourceClock audioClock;
    SourceClock videoClock;
    qint64 publishStartMs = 0; // the app clock when publishing began
    bool receiveAudio = true;
    bool receiveVideo = true;
    double fps = 0;
    qint64 lastVideoTs = -1;
    bool paused = false;
    double volume = 1;
    quint32 position = 0;   // timestamp of the last tag received
    bool creating = false;
    QList<std::function<void()>> ops;
    qsizetype queuedBytes = 0;
    bool dropReported = false;
};

} // namespace rtmp
