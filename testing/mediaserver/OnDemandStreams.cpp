/*
 * Reads whole media files into tag lists and sends them to players at the pace of a clock. play
 * makes a Player, announces the stream and calls seek, which picks the first tag and sets the
 * clock base; a repeating timer then calls tick, which works out how far to send and leaves the
 * sending to sendUpTo. pause and seek only move the base and the next index, so position is
 * computed, not counted. Players are found by client and stream id together, and players of one
 * file share its loaded tags.
 */
#include "OnDemandStreams.h"

#include "ServerClient.h"
#include "rtmp/Command.h"
#include "rtmp/Control.h"
#include "rtmp/FlvReader.h"
#include "rtmp/Message.h"
#include "rtmp/Mp3Tags.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mediaserver {

using amf::Value;

// The play position is baseTs plus the clock time gone by since baseClockMs, so both must be set
// together. next is the index of the first tag not yet sent.
struct OnDemandStreams::Player {
    QPointer<ServerClient> client;
    quint32 streamId = 0;
    QString name;
    std::shared_ptr<const Media> media;
    qsizetype next = 0;
    qint64 baseClockMs = 0; // clock time at which the play position was `baseTs`
    quint32 baseTs = 0;
    bool paused = false;
    bool ended = false;
    clk::Timer timer;
};

OnDemandStreams::OnDemandStreams(ServerApplication &app, const QString &folder, QObject *parent)
    : QObject(parent), m_app(app), m_folder(folder)
{
    app.onCall(QStringLiteral("getStreamLength"), [this](ServerClient &, const QList<Value> &args) {
        const QString name = args.value(0).toString();
        m_log << QStringLiteral("getStreamLength ") + name;
        // An answer set by a test wins over the file, even for a name that has no file.
        if (m_lengthAnswers.contains(name))
            return CallAnswer::result(m_lengthAnswers.value(name));
        const double length = lengthOf(name);
        if (length < 0)
            return CallAnswer::error(QStringLiteral("No stream %1.").arg(name));
        return CallAnswer::result(Value(length));
    });
    app.setOnDemand(this);
}

OnDemandStreams::~OnDemandStreams()
{
    // Another object may have taken the place since; only its own registration is undone.
    if (m_app.onDemand() == this)
        m_app.setOnDemand(nullptr);
}

QString OnDemandStreams::fileOf(const QString &name) const
{
    QString rel = name;
    QString ext = QStringLiteral(".flv");
    if (rel.startsWith(QLatin1String("mp3:"))) {
        rel = rel.mid(4);
        ext = QStringLiteral(".mp3");
    } else if (rel.startsWith(QLatin1String("flv:"))) {
        rel = rel.mid(4);
    }
    // Tested by whole segments: "a/../b" is refused, but "a..b" is an ordinary name. An empty
    // result means no file.
    if (rel.isEmpty() || rel.startsWith(QLatin1Char('/')) || rel.contains(QLatin1Char('\\'))
        || rel.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return {};
    if (!rel.endsWith(ext, Qt::CaseInsensitive))
        rel += ext;
    const QString path = QDir(m_folder).filePath(rel);
    return QFileInfo(path).isFile() ? path : QString();
}

const OnDemandStreams::Media *OnDemandStreams::media(const QString &name)
{
    const QString path = fileOf(name);
    if (path.isEmpty())
        return nullptr;
    // Keyed by path, so "clip" and "flv:clip" share one entry. A file is read once and later
    // changes to it go unseen; a failed read is not kept and is tried again.
    if (auto it = m_media.constFind(path); it != m_media.constEnd())
        return it->get();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = f.readAll();
    auto m = std::make_shared<Media>();
    if (path.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive)) {
        rtmp::Mp3Tags reader;
        auto tags = reader.feed(bytes);
        if (!tags)
            return m_log << tags.error(), nullptr;
        m->tags = *tags;
        m->lengthSec = reader.durationMs() / 1000.0;
    } else {
        // A truncated file plays the tags it holds whole.
        rtmp::FlvReader reader;
        auto tags = reader.feed(bytes);
        if (!tags)
            return m_log << tags.error(), nullptr;
        m->tags = *tags;
        // The last tag's timestamp serves as the length: 12500 ms gives 12.5 s.
        if (!m->tags.isEmpty())
            m->lengthSec = m->tags.last().timestamp / 1000.0;
    }
    m_media.insert(path, m);
    return m.get();
}

double OnDemandStreams::lengthOf(const QString &name)
{
    const Media *m = media(name);
    return m ? m->lengthSec : -1;
}

bool OnDemandStreams::play(ServerClient &client, quint32 streamId, const QString &name, double startSec)
{
    const Media *found = media(name);
    if (!found)
        return false;
    // Comes after the lookup, so an unknown name leaves what is playing on this stream alone.
    stop(client, streamId);
    auto p = std::make_unique<Player>();
    p->client = &client;
    p->streamId = streamId;
    p->name = name;
    p->media = m_media.value(fileOf(name));
    m_log << QStringLiteral("play %1").arg(name);
    // These messages, the statuses and the metadata have to precede the first tag, which the seek
    // below may send at once.
    client.send(rtmp::Control::userControl({rtmp::msg::StreamIsRecorded, streamId, 0}));
    client.send(rtmp::Control::userControl({rtmp::msg::StreamBegin, streamId, 0}));
    client.sendStatus(streamId, QStringLiteral("NetStream.Play.Reset"), QStringLiteral("status"),
                      QStringLiteral("Playing and resetting %1.").arg(name));
    client.sendStatus(streamId, QStringLiteral("NetStream.Play.Start"), QStringLiteral("status"),
                      QStringLiteral("Started playing %1.").arg(name));
    Value meta = Value::record({{"duration", found->lengthSec}});
    client.send(rtmp::Command::dataMessage(QStringLiteral("onMetaData"), {meta}, false, streamId, 5));
    // The player lives on the heap, so this reference stays good for the timer when the vector
    // grows or moves its pointers.
    Player &ref = *p;
    // Must be in the list before seek, which finds the player there.
    m_players.push_back(std::move(p));
    seek(client, streamId, startSec > 0 ? startSec : 0);
    ref.timer = clk::Clock::instance().repeating(kTickMs, [this, &ref] { tick(ref); }, this);
    return true;
}

bool OnDemandStreams::playing(const ServerClient &client, quint32 streamId) const
{
    for (const auto &p : m_players)
        if (p->client == &client && p->streamId == streamId)
            return true;
    return false;
}

void OnDemandStreams::pause(ServerClient &client, quint32 streamId, bool paused)
{
    for (auto &p : m_players) {
        if (p->client != &client || p->streamId != streamId)
            continue;
        // A repeated resume must not reset the clock base of a stream that is already running.
        if (p->paused == paused)
            return;
        p->paused = paused;
        if (!paused) {
            // Go on from the last tag sent less the lead, so the client's
            // buffer is not sent twice.
            const qsizetype last = qMax<qsizetype>(0, p->next - 1);
            const quint32 ts = p->next > 0 ? p->media->tags.at(last).timestamp : p->baseTs;
            // With the last tag at 8000 and a lead of 1000 the base is 7000, so the next tick
            // reaches 8000 and goes on with what follows. The test keeps the unsigned subtraction
            // from wrapping: 400 gives 0.
            p->baseTs = ts > quint32(m_leadMs) ? ts - quint32(m_leadMs) : 0;
            p->baseClockMs = clk::Clock::instance().nowMs();
        }
        return;
    }
}

void OnDemandStreams::seek(ServerClient &client, quint32 streamId, double seconds)
{
    for (auto &p : m_players) {
        if (p->client != &client || p->streamId != streamId)
            continue;
        const auto &tags = p->media->tags;
        const quint32 target = quint32(qMax(0.0, seconds) * 1000);
        // The key frame at or before the target (audio-only media: the tag).
        qsizetype from = 0;
        bool hasVideo = false;
        for (qsizetype i = 0; i < tags.size(); ++i) {
            // Stops at the first tag past the target, though never at the very first tag. With key
            // frames at 0, 4000 and 8000 and a target of 6500, from ends at the one at 4000. Until
            // a video tag turns up, from follows each tag; after that only key frames move it.
            if (tags[i].timestamp > target && (hasVideo || i > 0))
                break;
            if (tags[i].type == rtmp::FlvTag::Video) {
                hasVideo = true;
                if (tags[i].isKeyFrame())
                    from = i;
            } else if (!hasVideo) {
                from = i;
            }
        }
        p->next = from;
        // Lets a stream that has ended play again; its timer is still running.
        p->ended = false;
        // The clock starts at the chosen tag, not at the target: from 4000 with a lead of 1000,
        // the tick below sends up to 5000.
        p->baseTs = from < tags.size() ? tags[from].timestamp : 0;
        p->baseClockMs = clk::Clock::instance().nowMs();
        m_log << QStringLiteral("seek %1 %2").arg(p->name).arg(p->baseTs);
        // tick does nothing while paused, so the sending has to happen here.
        if (p->paused) {
            // Paused media shows the picture at the new place: the tags from
            // the key frame up to it go out at once.
            sendUpTo(*p, target);
        }
        tick(*p);
        return;
    }
}

void OnDemandStreams::stop(ServerClient &client, quint32 streamId)
{
    // Also sweeps out players whose client has been deleted.
    std::erase_if(m_players, [&](const auto &p) { return !p->client || (p->client == &client && p->streamId == streamId); });
}

void OnDemandStreams::sendUpTo(Player &p, qint64 ms)
{
    const auto &tags = p.media->tags;
    while (p.next < tags.size() && qint64(tags[p.next].timestamp) <= ms) {
        const rtmp::FlvTag &tag = tags[p.next++];
        rtmp::Message m;
        // Data tags share chunk stream 5 with the metadata and the end message. The type carries
        // over unchanged because FLV and RTMP number audio, video and AMF0 data alike (8, 9, 18).
        m.csid = tag.type == rtmp::FlvTag::Audio ? 6 : tag.type == rtmp::FlvTag::Video ? 7 : 5;
        m.type = quint8(tag.type);
        m.timestamp = tag.timestamp;
        m.streamId = p.streamId;
        m.payload = tag.data;
        p.client->send(m);
        ++m_sent;
    }
}

void OnDemandStreams::tick(Player &p)
{
    if (!p.client || !p.client->isConnected() || p.paused || p.ended)
        return;
    const auto &tags = p.media->tags;
    // With baseTs 4000, 500 ms gone by and a lead of 1000, tags up to 5500 are due.
    const qint64 playedTo = qint64(p.baseTs) + clk::Clock::instance().nowMs() - p.baseClockMs + m_leadMs;
    sendUpTo(p, playedTo);
    if (p.next < tags.size())
        return;
    // The end: once the client has played its lead too.
    const quint32 lastTs = tags.isEmpty() ? 0 : tags.last().timestamp;
    // With a last tag at 10000 and a lead of 1000, everything is sent by position 9000, but the
    // end is told only at 10000.
    if (playedTo - m_leadMs < qint64(lastTs))
        return;
    // Keeps later ticks from telling the end again, until a seek clears it.
    p.ended = true;
    p.client->send(rtmp::Command::dataMessage(QStringLiteral("onPlayStatus"),
                                              {Value::record({{"code", "NetStream.Play.Complete"}, {"level", "status"}})},
                                              false, p.streamId, 5));
    p.client->sendStatus(p.streamId, QStringLiteral("NetStream.Play.Stop"), QStringLiteral("status"),
                         QStringLiteral("Stopped playing %1.").arg(p.name));
}

} // namespace mediaserver
