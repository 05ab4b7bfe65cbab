/*
 * Replays loaded tags into a live stream by comparing each tag's time with the clock time since
 * the start. Tags have to be loaded or set before starting, and a timer then sends whatever has
 * fallen due.
 */
#include "FlvFilePublisher.h"

#include "FlvFile.h"
#include "ServerClient.h"
#include "rtmp/Message.h"

namespace mediaserver {

FlvFilePublisher::FlvFilePublisher(ServerApplication &app, const QString &streamName) : m_app(app), m_name(streamName) {}

base::Status FlvFilePublisher::load(const QString &path)
{
    auto tags = FlvFile::read(path);
    if (!tags)
        return base::fail(tags.error());
    if (tags->isEmpty())
        return base::fail(QStringLiteral("%1 holds no tags").arg(path));
    m_tags = std::move(tags).value();
    return base::Status::success();
}

void FlvFilePublisher::start()
{
    if (m_tags.isEmpty())
        return;
    m_startMs = clk::Clock::instance().nowMs();
    m_loopOffset = 0;
    m_next = 0;
    m_timer = clk::Clock::instance().repeating(kTickMs, [this] { tick(); });
    tick();
}

void FlvFilePublisher::tick()
{
    LiveStream &live = m_app.liveStream(m_name);
    const qint64 elapsed = clk::Clock::instance().nowMs() - m_startMs;
    const quint32 first = m_tags.first().timestamp;
    // One loop at most per tick, so a long jump of the clock sends a bounded burst.
    for (qsizetype sentNow = 0; sentNow < m_tags.size(); ++sentNow) {
        const rtmp::FlvTag &tag = m_tags.at(m_next);
        // Times count from the first tag, so a file that begins at 5000 ms starts at once.
        const quint32 at = m_loopOffset + (tag.timestamp - first);
        if (qint64(at) > elapsed)
            return;
        rtmp::Message m;
        m.csid = tag.type == rtmp::FlvTag::Audio ? 4 : tag.type == rtmp::FlvTag::Video ? 6 : 5;
        m.type = quint8(tag.type);
        m.timestamp = at;
        m.payload = tag.data;
        live.relay(m);
        ++m_sent;
        if (++m_next == m_tags.size()) {
            m_next = 0;
            // The next loop begins one tick after the last tag: tags at 0 and 40 repeat at 60 and
            // 100, so timestamps keep rising across loops.
            m_loopOffset = at + kTickMs;
        }
    }
}

} // namespace mediaserver
