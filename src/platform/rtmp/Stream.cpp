/*
 * Drives one media stream from creation on the server to close. Calls such as publish and play
 * become operations for whenReady, which runs them at once if the server id is known and otherwise
 * queues them and, on a connected connection, asks for the id with createStream. The reply stores
 * the id and replays the queue in order. Outgoing tags go from a source through onStreamClock and
 * writeTag to sendTag; incoming messages go through handleMessage or handleCommand to deliver or
 * dispatchData, which raise signals or call the client object. Closed is final: publish and play
 * do nothing from then on.
 */
#include "Stream.h"

#include "Aggregate.h"
#include "Connection.h"
#include "ConnectionPrivate.h"
#include "StreamPrivate.h"
#include "clock/Clock.h"

namespace rtmp {

StreamPrivate::StreamPrivate(Stream *q, Connection *connection) : q(q), connection(connection)
{
}

// Asks for a stream id at most once at a time: `creating` stays set until the reply, so operations
// queued meanwhile share the one request. The reply may outlive the stream, which is why the
// callback holds a QPointer and tests it before touching anything.
void StreamPrivate::connectionUp()
{
    if (id != 0 || creating || mode == Stream::Mode::Closed || !connection)
        return;
    creating = true;
    Command c;
    c.name = QStringLiteral("createStream");
    QPointer<Stream> self(q);
    connection->d->sendCommand(c, 0, ConnectionPrivate::kCommandCsid, [self](const Command &a, bool isError) {
        if (!self)
            return;
        StreamPrivate *d = self->d.get();
        d->creating = false;
        // An error reply is turned into id 0, so a refusal and a reply without a usable id take
        // the same failure branch. Operations stay queued in that case, and the next whenReady
        // tries again.
        const quint32 sid = isError ? 0 : quint32(a.args.value(0).toDouble());
        if (sid == 0) {
            const QString why = isError ? StatusEvent{a.args.value(0)}.description()
                                        : QStringLiteral("the server gave no stream id");
            emit self->status(StatusEvent::make(code::StreamFailed, QStringLiteral("error"),
                                                QStringLiteral("createStream failed: %1").arg(why)));
            return;
        }
        // The id must be set before the queue is replayed, because command() and sendTag() drop
        // their work while it is 0.
        d->id = sid;
        if (d->connection)
            d->connection->d->bindStream(sid, self);
        // The list is moved out first, so an operation that closes the stream or queues more does
        // not change the list being walked.
        const auto pending = std::exchange(d->ops, {});
        d->queuedBytes = 0;
        for (const auto &op : pending) {
            // An operation can end in the stream being deleted or closed. `self` is tested first
            // because `d` dies with the stream.
            if (!self || d->id == 0)
                return;
            op();
        }
    });
}

// The server's id means nothing once the connection is gone, and waiting operations have nowhere
// to go. Closing the mode also makes connectionUp return early, so this stream is not created
// again on a later connection.
void StreamPrivate::connectionDown()
{
    id = 0;
    creating = false;
    ops.clear();
    queuedBytes = 0;
    if (mode != Stream::Mode::Closed)
        mode = Stream::Mode::Closed;
}

// Runs `op` now or keeps it for the createStream reply. Callers must capture values that outlive
// the call, and read the id inside the operation, since it may still be 0 when they queue it.
void StreamPrivate::whenReady(std::function<void()> op)
{
    if (mode == Stream::Mode::Closed)
        return;
    if (id != 0) {
        op();
        return;
    }
    // Queued before connectionUp is called, so the operation is already in the list when the reply
    // replays it.
    ops.append(std::move(op));
    if (connection && connection->isConnected())
        connectionUp();
}

// Sends on the stream's own id and expects no reply, hence the empty callback. Results come back
// as onStatus, which handleCommand takes.
void StreamPrivate::command(const QString &name, const QList<amf::Value> &args)
{
    if (!connection || id == 0)
        return;
    Command c;
    c.name = name;
    c.args = args;
    connection->d->sendCommand(c, id, kCommandCsid, {});
}

void StreamPrivate::sendBufferLength()
{
    if (connection && id != 0)
        connection->d->send(Control::userControl({msg::SetBufferLength, id, bufferTime}));
}

void StreamPrivate::sendTag(const FlvTag &tag)
{
    if (!connection || id == 0)
        return;
    Message m;
    m.type = tag.type;
    // Audio goes on chunk stream 6, video on 7 and whatever else on 5. The message type is the tag
    // type as it stands, the reverse of the cast in handleMessage.
    m.csid = tag.type == FlvTag::Audio ? kAudioCsid : tag.type == FlvTag::Video ? kVideoCsid : kDataCsid;
    m.timestamp = tag.timestamp;
    m.streamId = id;
    m.payload = tag.data;
    connection->d->send(m);
}

void StreamPrivate::deliver(const FlvTag &tag)
{
    // Set before the receive switches and the frame limit are looked at, so time() moves on even
    // when the tag itself is held back.
    position = tag.timestamp;
    if (tag.type == FlvTag::Audio) {
        if (receiveAudio)
            emit q->audioTag(tag);
        return;
    }
    // A codec's sequence header carries no picture and is sent once, at the
    // start: it passes while video is held, so the video decodes when it is
    // switched on later.
    const bool sequenceHeader = tag.codecId() == 7 && tag.data.size() > 1 && tag.data[1] == 0;
    if (!receiveVideo && !sequenceHeader)
        return;
    // Drops a frame that follows the last one let through too closely. At 10 fps the gap is 100
    // ms: after a frame at 1000, one at 1040 is dropped and one at 1100 passes. Key frames pass at
    // any gap, as does a timestamp lower than the last, which happens after a jump back.
    if (fps > 0 && !tag.isKeyFrame() && lastVideoTs >= 0 && qint64(tag.timestamp) - lastVideoTs < qint64(1000.0 / fps)
        && qint64(tag.timestamp) >= lastVideoTs)
        return;
    // Only frames let through move the reference. Were dropped frames counted too, a steady 40 ms
    // source limited to 10 fps would never reach the 100 ms gap.
    lastVideoTs = tag.timestamp;
    emit q->videoTag(tag);
}

void StreamPrivate::deliverAggregate(const Message &m)
{
    auto tags = Aggregate::split(m.payload, m.timestamp);
    if (!tags) {
        emit q->asyncError(tags.error());
        return;
    }
    // A slot connected to audioTag or videoTag may delete the stream, so the loop checks before
    // each further tag.
    QPointer<Stream> self(q);
    for (const FlvTag &t : *tags) {
        if (!self)
            return;
        if (t.type == FlvTag::Script)
            continue; // metadata comes as data messages
        deliver(t);
    }
}

void StreamPrivate::dispatchData(const Command &c)
{
    QString handler = c.name;
    QList<amf::Value> args = c.args;
    // The wrapper's first argument is the real handler name. "@setDataFrame" with ("onMetaData",
    // info) becomes handler "onMetaData" with (info), which puts the info at index 0 for the
    // metaData signal below.
    if (handler == QLatin1String("@setDataFrame") && !args.isEmpty()) {
        handler = args.takeFirst().toString();
    }
    QPointer<Stream> self(q);
    if (handler == QLatin1String("onMetaData"))
        emit q->metaData(args.value(0));
    if (!self)
        return;
    amf::Value ignored;
    // The client object is asked after the signal, so metadata can reach both. The stream is
    // tested again afterwards because the handler may have deleted it, and `q` must not be used
    // then.
    const bool offered = client && client->invoke(handler, args, &ignored);
    if (!self || offered)
        return;
    // Without a client object, metadata and the server's sample-access notes need no handler.
    if (handler == QLatin1String("onMetaData") || handler.startsWith(QLatin1Char('|')))
        return;
    emit q->asyncError(QStringLiteral("the stream's data called \"%1\", which this client does not offer").arg(handler));
}

void StreamPrivate::handleMessage(const Message &m)
{
    switch (m.type) {
    case msg::Audio:
    case msg::Video:
        deliver(FlvTag{FlvTag::Type(m.type), m.timestamp, m.payload});
        break;
    case msg::Aggregate:
        deliverAggregate(m);
        break;
    case msg::DataAmf0:
    case msg::DataAmf3: {
        auto c = Command::fromDataMessage(m);
        if (!c)
            emit q->asyncError(c.error());
        else
            dispatchData(*c);
        break;
    }
    default:
        break;
    }
}

void StreamPrivate::handleCommand(const Command &c)
{
    if (c.name == QLatin1String("onStatus")) {
        const StatusEvent e{c.args.value(0)};
        const QString code = e.code();
        // The flag follows the server's notice and is changed before the signal, so a slot that
        // asks isPaused() gets the new state.
        if (code == QLatin1String(code::PauseNotify))
            paused = true;
        else if (code == QLatin1String(code::UnpauseNotify))
            paused = false;
        emit q->status(e);
        return;
    }
    dispatchData(c);
}

void StreamPrivate::handleUserControl(const UserControl &)
{
    // Stream begin, EOF and dry need nothing here; the status codes that follow say it.
}

// Swaps the source in a slot, where null only detaches. The old link is cut first, or two sources
// would feed one track. Only `aligned` is reset: `last` stays, which keeps the next source from
// going behind what was already sent. The lambda keeps a reference to `clock`, so it must be a
// member that lives as long as the link.
void StreamPrivate::attach(QPointer<TagSource> &slot, QMetaObject::Connection &link, TagSource *source, SourceClock &clock)
{
    QObject::disconnect(link);
    slot = source;
    clock.aligned = false;
    if (source)
        link = QObject::connect(source, &TagSource::tag, q, [this, &clock](const FlvTag &t) { q->writeTag(onStreamClock(t, clock)); });
}

FlvTag StreamPrivate::onStreamClock(const FlvTag &tag, SourceClock &clock) const
{
    FlvTag out = tag;
    // The first tag after an attach fixes the offset. With publishing begun at 10000, a tag
    // stamped 5000 that arrives at 12000 gets offset -3000 and goes out at 2000; the next, stamped
    // 5020, goes out at 2020. A new source starting at 0 when the clock reads 15000 gets offset
    // 5000 and continues at 5000.
    if (!clock.aligned) {
        const qint64 now = std::max<qint64>(0, clk::Clock::instance().nowMs() - publishStartMs);
        clock.offset = now - qint64(tag.timestamp);
        clock.aligned = true;
    }
    qint64 at = std::max<qint64>(0, qint64(tag.timestamp) + clock.offset);
    // A tag that would land behind the previous one is given the same time, so timestamps of one
    // kind never fall within a publish.
    if (at < clock.last)
        at = clock.last;
    clock.last = at;
    out.timestamp = quint32(at);
    return out;
}

Stream::Stream(Connection *connection, QObject *parent)
    : QObject(parent), d(std::make_unique<StreamPrivate>(this, connection))
{
    // Without a connection the stream starts out Closed, and the mode checks turn later calls into
    // no-ops.
    if (connection)
        connection->d->addStream(this);
    else
        d->mode = Mode::Closed;
}

Stream::~Stream()
{
    // close() can return before its own removeStream call, when there was no id or the stream was
    // already closed. Removing it here as well keeps the connection from holding a pointer to a
    // dead stream.
    close();
    if (d->connection)
        d->connection->d->removeStream(this);
}

Connection *Stream::connection() const { return d->connection; }
quint32 Stream::streamId() const { return d->id; }
Stream::Mode Stream::mode() const { return d->mode; }
QString Stream::name() const { return d->name; }
void Stream::setClient(ClientObject *client) { d->client = client; }
ClientObject *Stream::client() const { return d->client; }
quint32 Stream::bufferTime() const { return d->bufferTime; }
TagSource *Stream::audioSource() const { return d->audio; }
TagSource *Stream::videoSource() const { return d->video; }
bool Stream::receivingAudio() const { return d->receiveAudio; }
bool Stream::receivingVideo() const { return d->receiveVideo; }
double Stream::receiveVideoFps() const { return d->fps; }
bool Stream::isPaused() const { return d->paused; }
void Stream::setVolume(double volume) { d->volume = qBound(0.0, volume, 1.0); }
double Stream::volume() const { return d->volume; }

// The value is kept in any mode but sent only while playing; play() sends the stored one itself.
// The operation reads it when it runs, so a queued one carries the latest setting.
void Stream::setBufferTime(quint32 ms)
{
    d->bufferTime = ms;
    if (d->mode == Mode::Playing)
        d->whenReady([this] { d->sendBufferLength(); });
}

void Stream::publish(const QString &name, const QString &type)
{
    if (d->mode == Mode::Closed)
        return;
    d->mode = Mode::Publishing;
    d->name = name;
    // Stream time counts from this call, not from the server's reply, so tags written while the id
    // is awaited keep their real spacing. Both clocks start afresh because their offsets and last
    // times belong to the previous start.
    d->publishStartMs = clk::Clock::instance().nowMs();
    d->audioClock = {};
    d->videoClock = {};
    d->whenReady([this, name, type] { d->command(QStringLiteral("publish"), {name, type}); });
}

void Stream::attachAudio(TagSource *source)
{
    d->attach(d->audio, d->audioLink, source, d->audioClock);
}

void Stream::attachVideo(TagSource *source)
{
    d->attach(d->video, d->videoLink, source, d->videoClock);
}

void Stream::writeTag(const FlvTag &tag)
{
    if (d->mode != Mode::Publishing)
        return;
    // With an id the tag goes straight out. Before that it is queued behind the publish command,
    // which publish() queued earlier, so the server sees publish first.
    if (d->id != 0) {
        d->sendTag(tag);
        return;
    }
    // Only payload bytes count towards the cap of 8388608. A tag that would pass it is dropped
    // whole, and the error is raised once for the stream's lifetime rather than for each lost tag.
    if (d->queuedBytes + tag.data.size() > StreamPrivate::kMaxQueuedBytes) {
        if (!d->dropReported) {
            d->dropReported = true;
            emit asyncError(QStringLiteral("the stream is not created yet; tags beyond %1 bytes are dropped")
                                .arg(StreamPrivate::kMaxQueuedBytes));
        }
        return;
    }
    d->queuedBytes += tag.data.size();
    d->whenReady([this, tag] { d->sendTag(tag); });
}

void Stream::send(const QString &handler, const QList<amf::Value> &args)
{
    if (d->mode != Mode::Publishing)
        return;
    d->whenReady([this, handler, args] {
        if (d->connection)
            d->connection->d->send(Command::dataMessage(handler, args, false, d->id, StreamPrivate::kDataCsid));
    });
}

void Stream::play(const QString &name, double start, double length, bool reset)
{
    if (d->mode == Mode::Closed)
        return;
    d->mode = Mode::Playing;
    d->name = name;
    // Forgets the last video time, so the frame limit does not measure the new stream's first
    // frame against the old one.
    d->lastVideoTs = -1;
    d->whenReady([this, name, start, length, reset] {
        // The buffer length is sent ahead of play, so the server knows it when it starts sending.
        // The receive switches are read when the operation runs, not when play() was called.
        d->sendBufferLength();
        d->command(QStringLiteral("play"), {name, start, length, reset});
        // Switches turned off before playing hold from the start.
        if (!d->receiveAudio)
            d->command(QStringLiteral("receiveAudio"), {false});
        if (!d->receiveVideo)
            d->command(QStringLiteral("receiveVideo"), {false});
    });
}

void Stream::receiveAudio(bool on)
{
    // The flag also works locally: deliver() drops audio already on its way when the switch goes
    // off.
    d->receiveAudio = on;
    if (d->mode == Mode::Playing)
        d->whenReady([this, on] { d->command(QStringLiteral("receiveAudio"), {on}); });
}

void Stream::receiveVideo(bool on)
{
    d->receiveVideo = on;
    if (d->mode == Mode::Playing)
        d->whenReady([this, on] { d->command(QStringLiteral("receiveVideo"), {on}); });
}

void Stream::setReceiveVideoFps(double fps)
{
    // Zero, negative and NaN values all fail the comparison and mean no limit.
    d->fps = fps > 0 ? fps : 0;
    d->lastVideoTs = -1;
    // Applied here, not asked of the server: a server's thinning may drop key
    // frames, which the decoder needs.
}

void Stream::pause()
{
    if (d->mode != Mode::Playing)
        return;
    // Set without waiting for the server, so togglePause() works at once; handleCommand later sets
    // it from the server's notice. The position goes out in milliseconds and is read when the
    // operation runs.
    d->paused = true;
    d->whenReady([this] { d->command(QStringLiteral("pause"), {true, double(d->position)}); });
}

void Stream::resume()
{
    if (d->mode != Mode::Playing)
        return;
    d->paused = false;
    d->whenReady([this] { d->command(QStringLiteral("pause"), {false, double(d->position)}); });
}

void Stream::togglePause()
{
    if (d->paused)
        resume();
    else
        pause();
}

void Stream::seek(double seconds)
{
    if (d->mode != Mode::Playing)
        return;
    d->lastVideoTs = -1;
    // The bound keeps the product within 32 bits: 4294967 s is 4294967000 ms, just under 2^32.
    // Outside the range `position` stays as it was, though the command is still sent. For example,
    // seek(12.5) sets 12500 and time() gives 12.5 until the next tag.
    if (seconds >= 0 && seconds < 4294967.0)
        d->position = quint32(seconds * 1000.0);
    d->whenReady([this, seconds] { d->command(QStringLiteral("seek"), {seconds * 1000.0}); });
}

double Stream::time() const
{
    return d->position / 1000.0;
}

void Stream::close()
{
    if (d->mode == Mode::Closed)
        return;
    // The mode changes first, so writeTag and whenReady refuse work from here on. The sources are
    // only unlinked, not deleted.
    d->mode = Mode::Closed;
    QObject::disconnect(d->audioLink);
    QObject::disconnect(d->videoLink);
    d->audio = nullptr;
    d->video = nullptr;
    d->ops.clear();
    d->queuedBytes = 0;
    // Clears the member but keeps the number, which both closing commands still need. Without an
    // id or a live connection there is nothing to tell the server.
    const quint32 sid = std::exchange(d->id, 0);
    if (sid == 0 || !d->connection || !d->connection->isConnected())
        return;
    Command closeStream;
    closeStream.name = QStringLiteral("closeStream");
    d->connection->d->sendCommand(closeStream, sid, StreamPrivate::kCommandCsid, {});
    // closeStream travels on the stream itself, while deleteStream goes on stream 0, as
    // createStream did, and names the stream in its argument.
    Command deleteStream;
    deleteStream.name = QStringLiteral("deleteStream");
    deleteStream.args = {double(sid)};
    d->connection->d->sendCommand(deleteStream, 0, ConnectionPrivate::kCommandCsid, {});
    d->connection->d->removeStream(this);
}

} // namespace rtmp
