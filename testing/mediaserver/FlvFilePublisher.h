#pragma once
// Publishes the tags of an FLV file as a live stream of an application, paced
// by their timestamps on the app clock and looped, as an external encoder or
// a recorded participant would: players of the stream get them like those of
// any live stream.
#include "base/Expected.h"
#include "clock/Clock.h"
#include "rtmp/FlvTag.h"

#include <QList>
#include <QString>

namespace mediaserver {

class ServerApplication;

class FlvFilePublisher {
public:
    static constexpr int kTickMs = 20;

    FlvFilePublisher(ServerApplication &app, const QString &streamName);

    base::Status load(const QString &path);
    void setTags(QList<rtmp::FlvTag> tags) { m_tags = std::move(tags); }
    void start();
    void stop() { m_timer.stop(); }
    bool isRunning() const { return m_timer.isActive(); }
    // Tags sent so far, over every loop.
    qint64 sent() const { return m_sent; }

private:
    void tick();

    ServerApplication &m_app;
    QString m_name;
    QList<rtmp::FlvTag> m_tags;
    clk::Timer m_timer;
    qint64 m_startMs = 0;
    quint32 m_loopOffset = 0;
    qsizetype m_next = 0;
    qint64 m_sent = 0;
};

} // namespace mediaserver
