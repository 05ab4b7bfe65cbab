/*
 * Handles the stream commands of one connection and filters the media that flows through it.
 * Commands change a slot per stream id, which records what the stream publishes or plays and the
 * player's switches. Incoming media goes from the publishing slot to the application's live
 * stream, and relayed media passes the playing slot's switches before it is sent. A stream has to
 * be created before it can publish or play, and starting either one first ends whatever the stream
 * was doing.
 */
#include "ClientStreams.h"

#include "OnDemandStreams.h"
#include "ServerApplication.h"
#include "ServerClient.h"
#include "rtmp/Control.h"

namespace mediaserver {

using amf::Value;
using rtmp::Command;
using rtmp::Message;
namespace msg = rtmp::msg;

namespace {
constexpr quint32 kCsidData = 5;
constexpr quint32 kCsidAudio = 6;
constexpr quint32 kCsidVideo = 7;
} // namespace

void ClientStreams::stopAll()
{
    for (quint32 id : m_streams.keys())
        stop(id);
}

bool ClientStreams::handle(const Command &c, quint32 streamId)
{
    const QString &n = c.name;
    const Value arg0 = c.args.value(0);
    if (n == QLatin1String("createStream")) {
        // Ids start at 1 and are not reused after deleteStream; in RTMP, 0 is the connection's own
        // control stream.
        const quint32 id = m_nextStream++;
        m_streams.insert(id, {});
        m_client.sendResult(c.transactionId, Value(double(id)));
        return true;
    }
    // These need no work here, only an answer. getStreamLength is left alone when the application
    // has its own handler: it then falls through to the final false.
    if (n == QLatin1String("releaseStream") || n == QLatin1String("FCUnpublish") || n == QLatin1String("FCSubscribe")
        || (n == QLatin1String("getStreamLength") && !m_client.application()->handles(n)) || n == QLatin1String("_checkbw")) {
        m_client.answer(c, CallAnswer::result());
        return true;
    }
    if (n == QLatin1String("FCPublish")) {
        m_client.answer(c, CallAnswer::result());
        m_client.sendCommand(Command{QStringLiteral("onFCPublish"), 0, Value::null(),
                            {ServerClient::info(QStringLiteral("NetStream.Publish.Start"), QStringLiteral("status"), arg0.toString())}});
        return true;
    }
    if (n == QLatin1String("deleteStream")) {
        // The stream to delete is named by the argument, not by the stream the command came on.
        // stop() has to run before the slot is removed, because it reads there what to end.
        const quint32 id = quint32(arg0.toDouble());
        stop(id);
        m_streams.remove(id);
        return true;
    }
    // Everything below works on an existing stream, so a command on an unknown id is reported as
    // not handled.
    if (!m_streams.contains(streamId))
        return false;
    Slot &slot = m_streams[streamId];
    if (n == QLatin1String("publish")) {
        const QString name = arg0.toString();
        LiveStream &live = m_client.application()->liveStream(name);
        // A name is refused only while a different client publishes it; the same client may
        // publish it again.
        if (name.isEmpty() || (live.isPublished() && live.publisher() != &m_client)) {
            m_client.sendStatus(streamId, QStringLiteral("NetStream.Publish.BadName"), QStringLiteral("error"),
                       QStringLiteral("%1 is already published.").arg(name));
            return true;
        }
        stop(streamId);
        m_streams[streamId].publishing = name;
        live.setPublisher(&m_client, streamId);
        m_client.sendStatus(streamId, QStringLiteral("NetStream.Publish.Start"), QStringLiteral("status"),
                   QStringLiteral("%1 is now published.").arg(name));
        m_client.application()->announce(name, true);
        return true;
    }
    if (n == QLatin1String("play")) {
        OnDemandStreams *od = m_client.application()->onDemand();
        const double start = c.args.size() > 1 ? c.args.value(1).toDouble() : -2;
        if (od) {
            // An application of recorded streams plays its files only.
            stop(streamId);
            // The slot is marked as playing only after a successful start, so a failed play leaves
            // the stream idle. There is no fallback to a live stream of the same name.
            if (!od->play(m_client, streamId, arg0.toString(), start)) {
                m_client.sendStatus(streamId, QStringLiteral("NetStream.Play.StreamNotFound"), QStringLiteral("error"),
                                    QStringLiteral("Failed to play %1; stream not found.").arg(arg0.toString()));
                return true;
            }
            m_streams[streamId].playing = arg0.toString();
            m_streams[streamId].onDemand = true;
            return true;
        }
        play(streamId, arg0.toString());
        return true;
    }
    if (n == QLatin1String("closeStream")) {
        stop(streamId);
        return true;
    }
    if (n == QLatin1String("receiveAudio") || n == QLatin1String("receiveVideo")) {
        (n == QLatin1String("receiveAudio") ? slot.audio : slot.video) = c.args.value(0).toBool();
        return true;
    }
    if (n == QLatin1String("receiveVideoFPS")) {
        slot.fps = c.args.value(0).toDouble();
        return true;
    }
    if (n == QLatin1String("pause")) {
        // For a live stream the flag is all there is: sendMedia() drops audio and video while it
        // is set, and they are not kept for later. A recorded stream is also told to pause at its
        // source.
        slot.paused = arg0.toBool();
        if (slot.onDemand)
            m_client.application()->onDemand()->pause(m_client, streamId, slot.paused);
        m_client.sendStatus(streamId, slot.paused ? QStringLiteral("NetStream.Pause.Notify") : QStringLiteral("NetStream.Unpause.Notify"),
                   QStringLiteral("status"), slot.playing);
        return true;
    }
    if (n == QLatin1String("seek")) {
        m_client.sendStatus(streamId, QStringLiteral("NetStream.Seek.Notify"), QStringLiteral("status"), slot.playing);
        if (slot.onDemand) {
            // The client sends milliseconds and the recorded streams take seconds, so 2500 becomes
            // 2.5. A live stream has no position to go to, so its player is primed again instead.
            m_client.application()->onDemand()->seek(m_client, streamId, c.args.value(0).toDouble() / 1000.0);
            return true;
        }
        if (LiveStream *live = m_client.application()->stream(slot.playing))
            live->primePlayer(&m_client, streamId);
        return true;
    }
    return false;
}

void ClientStreams::play(quint32 streamId, const QString &name)
{
    stop(streamId);
    m_streams[streamId].playing = name;
    LiveStream &live = m_client.application()->liveStream(name);
    m_client.send(rtmp::Control::userControl({msg::StreamBegin, streamId, 0}));
    m_client.sendStatus(streamId, QStringLiteral("NetStream.Play.Reset"), QStringLiteral("status"),
               QStringLiteral("Playing and resetting %1.").arg(name));
    m_client.sendStatus(streamId, QStringLiteral("NetStream.Play.Start"), QStringLiteral("status"),
               QStringLiteral("Started playing %1.").arg(name));
    m_client.send(Command::dataMessage(QStringLiteral("|RtmpSampleAccess"), {Value(false), Value(false)}, false, streamId));
    // Priming comes before joining the players, so what a new player needs first is sent ahead of
    // relayed messages.
    live.primePlayer(&m_client, streamId);
    live.addPlayer(&m_client, streamId);
}

// Ends both playing and publishing on a stream. The fields are cleared on the way, so a second
// call finds nothing to do.
void ClientStreams::stop(quint32 streamId)
{
    auto it = m_streams.find(streamId);
    if (it == m_streams.end() || !m_client.application())
        return;
    if (it->onDemand) {
        if (OnDemandStreams *od = m_client.application()->onDemand())
            od->stop(m_client, streamId);
        it->onDemand = false;
        // Cleared here so that the live branch below does not look for a live stream with the
        // recorded file's name.
        it->playing.clear();
    }
    if (!it->playing.isEmpty()) {
        if (LiveStream *live = m_client.application()->stream(it->playing))
            live->removePlayer(&m_client, streamId);
        it->playing.clear();
    }
    if (it->publishing.isEmpty())
        return;
    // Copied because the field is cleared before the name is used for the lookup, the status and
    // the announcement.
    const QString name = it->publishing;
    it->publishing.clear();
    LiveStream *live = m_client.application()->stream(name);
    // If another client is the publisher by now, its stream must not be ended from here.
    if (!live || live->publisher() != &m_client)
        return;
    live->clearPublisher();
    // A closed connection gets no status, but the application still learns that the stream has
    // ended.
    if (m_client.state() != ServerClient::State::Closed)
        m_client.sendStatus(streamId, QStringLiteral("NetStream.Unpublish.Success"), QStringLiteral("status"), name);
    m_client.application()->announce(name, false);
}

void ClientStreams::publisherMessage(const Message &m)
{
    const auto it = m_streams.constFind(m.streamId);
    if (it == m_streams.constEnd() || it->publishing.isEmpty() || !m_client.application())
        return m_client.record(QStringLiteral("media message on stream %1, which publishes nothing").arg(m.streamId));
    LiveStream *live = m_client.application()->stream(it->publishing);
    if (!live)
        return;
    if (m.type == msg::Audio || m.type == msg::Video)
        return live->relay(m);
    auto data = Command::fromDataMessage(m);
    if (!data)
        return m_client.record(QStringLiteral("data message: ") + data.error());
    // "@setDataFrame" carries the metadata the players get as "onMetaData".
    QList<Value> args = data->args;
    QString name = data->name;
    // The wrapper is taken off: "@setDataFrame", "onMetaData", {...} goes out as "onMetaData",
    // {...}.
    if (name == QLatin1String("@setDataFrame") && !args.isEmpty())
        name = args.takeFirst().toString();
    Message out = Command::dataMessage(name, args, false, 0, kCsidData);
    // Keeps the rebuilt message on the same timeline as the publisher's audio and video.
    out.timestamp = m.timestamp;
    live->relay(out);
}

void ClientStreams::sendMedia(const Message &m)
{
    auto it = m_streams.find(m.streamId);
    if (it == m_streams.end() || !m_client.isConnected())
        return;
    Slot &s = *it;
    if (m.type == msg::Audio && (!s.audio || s.paused))
        return;
    if (m.type == msg::Video) {
        if (!s.video || s.paused)
            return;
        // A limit of 0 stops video altogether; this also keeps the division below to positive
        // limits.
        if (s.fps == 0)
            return;
        // With a limit of 10 frames the gap is 100 ms: of frames at 0, 40, 80 and 120, those at 0
        // and 120 are sent. `sentVideo` lets the first frame through, as `lastVideo` means nothing
        // until then. The unsigned difference stays right when timestamps wrap.
        if (s.fps > 0 && s.sentVideo && double(m.timestamp - s.lastVideo) < 1000.0 / s.fps)
            return;
        s.lastVideo = m.timestamp;
        s.sentVideo = true;
    }
    Message out = m;
    // The chunk stream is chosen by message type, whatever the publisher used. Data messages reach
    // this point even while the player is paused.
    out.csid = m.type == msg::Audio ? kCsidAudio : m.type == msg::Video ? kCsidVideo : kCsidData;
    m_client.send(out);
}

} // namespace mediaserver
