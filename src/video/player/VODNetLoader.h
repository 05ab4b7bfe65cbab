#pragma once
// The loader of one on-demand media: it turns an address into FLV tags.
//
// An rtmp address ("rtmp[s|t|e]://host/app/name", "…/app/mp3:folder/song")
// opens a connection of its own to the media server's application (not the
// meeting's), creates the stream and plays the name; for an address that
// contains "/mp3:" it asks "getStreamLength" for "mp3:" and the part after
// the first "/mp3:" (up to a second one) on that connection and keeps the
// number answered as mp3Duration. Pause and seek go to the server; after a
// seek, tags are dropped until the server confirms it.
//
// An http or https address is downloaded progressively through the app's own
// HTTP stack (TLS verified, no redirects) and read as it comes: an FLV file's
// tags, or MP3 frames as audio tags. The download must keep arriving (a stall
// of `stallMs` fails it) and is capped in size.
//
// Failures come once, as failed() with a sentence for the user; warning()
// reports what does not stop playback (an unusable length answer, a file cut
// short). Everything runs on the event thread.
#include "clock/Clock.h"
#include "rtmp/ClientObject.h"
#include "rtmp/FlvTag.h"

#include <QObject>
#include <QPointer>
#include "remoting/HttpExchange.h"
#include "rtmp/Connection.h"
#include "rtmp/Stream.h"
#include <QUrl>
#include <memory>

namespace rtmp {
class Connection;
class Stream;
struct StatusEvent;
class FlvReader;
class Mp3Tags;
} // namespace rtmp
namespace remoting {
class HttpExchange;
}

class VODNetLoader : public QObject, public rtmp::ClientObject {
    Q_OBJECT
public:
    enum class State { Idle, Connecting, Loading, Done, Failed };
    Q_ENUM(State)

    static constexpr qint64 kMaxHttpBytes = 1024LL * 1024 * 1024;
    static constexpr int kStallMs = 15000;

    explicit VODNetLoader(QObject *parent = nullptr);
    ~VODNetLoader() override;

    // Starts loading; `mp3` reads an http body as MP3 frames.
    void load(const QString &address, bool mp3);
    State state() const { return m_state; }
    bool isRtmp() const { return m_rtmp; }
    // The media stream (rtmp), once created.
    rtmp::Stream *stream() const;
    rtmp::Connection *connection() const { return m_connection; }
    double mp3Duration() const { return m_mp3Duration; }
    qint64 bytesLoaded() const { return m_loaded; }
    qint64 bytesTotal() const { return m_total; }
    void setStallMs(int ms) { m_stallMs = ms; }

    void pause();
    void resume();
    void seek(double seconds);
    void setBufferTime(int ms);

    // The application address and stream name of an rtmp address.
    struct RtmpTarget {
        QString appUrl;
        QString streamName;
    };
    static RtmpTarget splitRtmp(const QString &address);
    // The name "getStreamLength" is asked for; empty without "/mp3:".
    static QString lengthStreamName(const QString &address);

    // rtmp::ClientObject: the stream's data messages.
    bool invoke(const QString &name, const QList<amf::Value> &args, amf::Value *result) override;
    bool offers(const QString &name) const override;

signals:
    void streamCreated();
    void ready();
    void tag(const rtmp::FlvTag &tag);
    void seekDone();
    void durationKnown(double seconds);
    void mp3DurationChanged(double seconds);
    void progress(qint64 loaded, qint64 total);
    void ended();
    void failed(const QString &message);
    void warning(const QString &message);

private:
    void setState(State s);
    void fail(const QString &message);
    void onConnectionStatus(const rtmp::StatusEvent &e);
    void onStreamStatus(const rtmp::StatusEvent &e);
    void askLength(const QString &name);
    void startHttp(const QUrl &url);
    void httpBody(const QByteArray &bytes);
    void httpFinished();
    void armStall();

    State m_state = State::Idle;
    QString m_address;
    bool m_rtmp = false;
    bool m_mp3 = false;
    bool m_seeking = false;
    int m_bufferMs = 15000;
    int m_stallMs = kStallMs;
    double m_mp3Duration = 0;
    qint64 m_loaded = 0;
    qint64 m_total = 0;
    QString m_streamName;
    QPointer<rtmp::Connection> m_connection;
    QPointer<rtmp::Stream> m_stream;
    QPointer<remoting::HttpExchange> m_http;
    std::unique_ptr<rtmp::FlvReader> m_flv;
    std::unique_ptr<rtmp::Mp3Tags> m_mp3Reader;
    clk::Timer m_stall;
};
