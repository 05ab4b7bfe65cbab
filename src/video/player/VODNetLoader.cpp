/*
 * Fetches one media and hands it on as FLV tags, from an rtmp server or by an http download. load
 * chooses by the address: rtmp opens a connection and, once that succeeds, a stream whose tags are
 * passed through; http feeds the arriving bytes to an MP3 or FLV reader and emits the tags it
 * returns. Both ways report through the same signals, so a receiver can treat them alike for
 * ready, tags, duration, end and failure. A failure is reported once, and one after the download
 * is done is ignored.
 */
#include "VODNetLoader.h"

#include "remoting/HttpExchange.h"
#include "remoting/HttpGet.h"
#include "rtmp/Command.h"
#include "rtmp/Connection.h"
#include "rtmp/FlvReader.h"
#include "rtmp/Mp3Tags.h"
#include "rtmp/Stream.h"

#include <QSslConfiguration>
#include <QSslSocket>

using amf::Value;

VODNetLoader::VODNetLoader(QObject *parent) : QObject(parent) {}

VODNetLoader::~VODNetLoader()
{
    if (m_http)
        m_http->abort();
    if (m_stream)
        m_stream->close();
    if (m_connection)
        m_connection->close();
}

rtmp::Stream *VODNetLoader::stream() const
{
    return m_stream;
}

void VODNetLoader::setState(State s)
{
    m_state = s;
}

void VODNetLoader::fail(const QString &message)
{
    if (m_state == State::Failed || m_state == State::Done)
        return;
    // Set before the abort, so that httpFinished returns early if the abort makes the exchange
    // report its end.
    setState(State::Failed);
    m_stall.stop();
    if (m_http)
        m_http->abort();
    emit failed(message);
}

VODNetLoader::RtmpTarget VODNetLoader::splitRtmp(const QString &address)
{
    // "scheme://host[:port]/" then the application, then the stream name:
    // from a "/mp3:", "/mp4:" or "/flv:" prefix when there is one, else the
    // path's last segment (".flv" dropped).
    const qsizetype hostStart = address.indexOf(QLatin1String("://"));
    // The search starts after "://", so this is the slash that ends the host and port.
    const qsizetype pathStart = hostStart < 0 ? -1 : address.indexOf(QLatin1Char('/'), hostStart + 3);
    if (pathStart < 0)
        return {address, {}};
    for (const char *prefix : {"/mp3:", "/mp4:", "/flv:"}) {
        const qsizetype at = address.indexOf(QLatin1String(prefix), pathStart);
        if (at >= 0) {
            QString name = address.mid(at + 1);
            if (name.startsWith(QLatin1String("flv:")))
                name = name.mid(4);
            return {address.left(at), name};
        }
    }
    const qsizetype last = address.lastIndexOf(QLatin1Char('/'));
    if (last <= pathStart)
        return {address, {}};
    QString name = address.mid(last + 1);
    if (name.endsWith(QLatin1String(".flv"), Qt::CaseInsensitive))
        name.chop(4);
    return {address.left(last), name};
}

QString VODNetLoader::lengthStreamName(const QString &address)
{
    const qsizetype at = address.indexOf(QLatin1String("/mp3:"));
    if (at < 0)
        return {};
    const QString rest = address.mid(at + 5);
    const qsizetype second = rest.indexOf(QLatin1String("/mp3:"));
    return QStringLiteral("mp3:") + (second < 0 ? rest : rest.left(second));
}

void VODNetLoader::load(const QString &address, bool mp3)
{
    m_address = address;
    m_mp3 = mp3;
    m_rtmp = address.startsWith(QLatin1String("rtmp"));
    setState(State::Connecting);
    if (!m_rtmp)
        return startHttp(QUrl(address));
    const RtmpTarget target = splitRtmp(address);
    m_streamName = target.streamName;
    if (m_streamName.isEmpty()) {
        // Deferred, so that a caller who connects to failed only after load returns still hears
        // it.
        clk::Clock::instance().defer([this] { fail(tr("The video address names no stream: %1").arg(m_address)); }, this);
        return;
    }
    m_connection = new rtmp::Connection(this);
    connect(m_connection, &rtmp::Connection::status, this, &VODNetLoader::onConnectionStatus);
    m_connection->connect(target.appUrl);
}

void VODNetLoader::onConnectionStatus(const rtmp::StatusEvent &e)
{
    const QString c = e.code();
    if (c == QLatin1String(rtmp::code::ConnectSuccess)) {
        setState(State::Loading);
        m_stream = new rtmp::Stream(m_connection, this);
        m_stream->setClient(this);
        // Applies a buffer time that was set before the stream existed.
        m_stream->setBufferTime(quint32(m_bufferMs));
        connect(m_stream, &rtmp::Stream::status, this, &VODNetLoader::onStreamStatus);
        connect(m_stream, &rtmp::Stream::metaData, this, [this](const Value &info) {
            const double d = info["duration"].toDouble();
            if (d > 0)
                emit durationKnown(d);
        });
        // From a seek until the server confirms it, arriving tags belong to the old position and
        // are dropped.
        auto pass = [this](const rtmp::FlvTag &t) {
            if (!m_seeking)
                emit tag(t);
        };
        connect(m_stream, &rtmp::Stream::audioTag, this, pass);
        connect(m_stream, &rtmp::Stream::videoTag, this, pass);
        // Emitted before play, so that a listener can prepare the stream before its first tag.
        emit streamCreated();
        const QString lengthName = lengthStreamName(m_address);
        if (!lengthName.isEmpty())
            askLength(lengthName);
        m_stream->play(m_streamName, 0);
        return;
    }
    if (c == QLatin1String(rtmp::code::ConnectRejected))
        return fail(tr("The media server refused the video %1.").arg(m_streamName));
    if (c == QLatin1String(rtmp::code::ConnectFailed))
        return fail(tr("The media server of the video could not be reached."));
    if (c == QLatin1String(rtmp::code::ConnectClosed) && m_state != State::Done)
        return fail(tr("The media server closed the video's connection."));
}

void VODNetLoader::askLength(const QString &name)
{
    rtmp::Responder r;
    r.onResult = [this, self = QPointer<VODNetLoader>(this)](const Value &v) {
        // The answer may come after the loader is gone, so the guarded pointer is tested before
        // any member is used.
        if (!self)
            return;
        const double d = v.toDouble();
        // The negated comparison also rejects NaN, which "d < 0" would let through; 0 is accepted.
        // An unusable length only warns, and the stream plays on.
        if (!v.isNumber() || !(d >= 0) || qIsInf(d)) {
            emit warning(tr("The media server gave no usable length for this audio."));
            return;
        }
        m_mp3Duration = d;
        emit mp3DurationChanged(d);
    };
    m_connection->call(QStringLiteral("getStreamLength"), r, {Value(name)});
}

void VODNetLoader::onStreamStatus(const rtmp::StatusEvent &e)
{
    const QString c = e.code();
    if (c == QLatin1String(rtmp::code::PlayStart)) {
        emit ready();
    } else if (c == QLatin1String(rtmp::code::SeekNotify)) {
        // Lifts the filter on tags before announcing the seek, so the tags of the new position get
        // through.
        m_seeking = false;
        emit seekDone();
    } else if (c == QLatin1String(rtmp::code::PlayStreamNotFound)) {
        fail(tr("The video %1 was not found on the media server.").arg(m_streamName));
    } else if (c == QLatin1String(rtmp::code::PlayStop)) {
        emit ended();
    } else if (e.isError()) {
        fail(tr("The video could not be played: %1").arg(e.description().isEmpty() ? c : e.description()));
    }
}

bool VODNetLoader::offers(const QString &name) const
{
    return name == QLatin1String("onPlayStatus") || name == QLatin1String("onMetaData")
           || name == QLatin1String("|RtmpSampleAccess");
}

bool VODNetLoader::invoke(const QString &name, const QList<Value> &args, Value *)
{
    // The end can be reported twice, here and by Play.Stop in onStreamStatus, so receivers of
    // ended must bear a repeat.
    if (name == QLatin1String("onPlayStatus") && args.value(0)["code"].toString() == QLatin1String("NetStream.Play.Complete"))
        emit ended();
    // The other two names are accepted without action; the duration comes through the stream's
    // metaData signal instead.
    return offers(name);
}

void VODNetLoader::pause()
{
    // An http download has no stream, so it goes on loading while the media is paused.
    if (m_stream)
        m_stream->pause();
}

void VODNetLoader::resume()
{
    if (m_stream)
        m_stream->resume();
}

void VODNetLoader::seek(double seconds)
{
    if (!m_stream)
        return;
    // Set before the request goes out, so that tags already on their way are dropped too.
    m_seeking = true;
    m_stream->seek(seconds);
}

void VODNetLoader::setBufferTime(int ms)
{
    m_bufferMs = ms;
    if (m_stream)
        m_stream->setBufferTime(quint32(ms));
}

// --- progressive http

void VODNetLoader::startHttp(const QUrl &url)
{
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        || url.host().isEmpty()) {
        clk::Clock::instance().defer([this] { fail(tr("The video address cannot be played: %1").arg(m_address)); }, this);
        return;
    }
    // Exactly one reader is created, and httpBody relies on this when it picks between them.
    if (m_mp3)
        m_mp3Reader = std::make_unique<rtmp::Mp3Tags>();
    else
        m_flv = std::make_unique<rtmp::FlvReader>();
    auto *x = new remoting::HttpExchange(this);
    m_http = x;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The extra certificates are added to the default ones and do not replace them.
    tls.addCaCertificates(remoting::HttpGet::defaultExtraCaCertificates());
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    x->setTlsConfiguration(tls);
    x->setLimits(16 * 1024, kMaxHttpBytes);
    x->setStreaming(true);
    connect(x, &remoting::HttpExchange::headerReceived, this, [this, x] {
        const int status = x->head().status;
        if (status != 200)
            return fail(tr("The video could not be loaded from %1 (HTTP %2).").arg(QUrl(m_address).host()).arg(status));
        // A missing or unreadable length gives 0, which stands for an unknown total.
        m_total = qMax<qint64>(0, x->head().value("content-length").toLongLong());
        setState(State::Loading);
        emit ready();
        armStall();
    });
    connect(x, &remoting::HttpExchange::bodyReceived, this, &VODNetLoader::httpBody);
    connect(x, &remoting::HttpExchange::finished, this, &VODNetLoader::httpFinished);
    x->start(url, remoting::HttpExchange::request("GET", url, {}, {}));
    armStall();
}

void VODNetLoader::armStall()
{
    // Each call replaces the timer, so the limit covers the wait for the next bytes and not the
    // whole download.
    m_stall = clk::Clock::instance().singleShot(
        m_stallMs, [this] { fail(tr("The video stopped arriving from %1.").arg(QUrl(m_address).host())); }, this);
}

void VODNetLoader::httpBody(const QByteArray &bytes)
{
    if (m_state == State::Failed)
        return;
    armStall();
    m_loaded += bytes.size();
    auto tags = m_mp3Reader ? m_mp3Reader->feed(bytes) : m_flv->feed(bytes);
    if (!tags)
        return fail(tr("The video file is damaged: %1").arg(tags.error()));
    for (const rtmp::FlvTag &t : *tags) {
        if (t.type == rtmp::FlvTag::Script) {
            // "onMetaData" in an FLV file: its duration.
            rtmp::Message m;
            // An FLV script tag carries the same AMF0 data as an rtmp data message, so wrapping it
            // lets the rtmp parser read it. Script tags end here and are not emitted as tags.
            m.type = rtmp::msg::DataAmf0;
            m.payload = t.data;
            const auto data = rtmp::Command::fromDataMessage(m);
            if (data && data->name == QLatin1String("onMetaData")) {
                const double d = data->args.value(0)["duration"].toDouble();
                if (d > 0 && !qIsInf(d))
                    emit durationKnown(d);
            }
            continue;
        }
        emit tag(t);
    }
    emit progress(m_loaded, m_total);
}

void VODNetLoader::httpFinished()
{
    m_stall.stop();
    // Without this, the end of an aborted exchange would turn Failed into Done and emit ended.
    if (m_state == State::Failed)
        return;
    auto *x = m_http.data();
    if (x && x->state() == remoting::HttpExchange::State::Failed) {
        // What arrived stays playable.
        emit warning(tr("The video's download broke off: %1").arg(x->error()));
    } else if (m_flv && (m_flv->pending() > 0 || !m_flv->headerRead())) {
        // Leftover bytes, or a file header that was not read completely, show that the data
        // stopped early. The tags already emitted stay valid, so this only warns.
        emit warning(tr("The video file is cut short (%1 bytes of an unfinished tag).").arg(m_flv->pending()));
    }
    // The MP3 length is taken from the reader after the last bytes were fed, so it is announced
    // only now, ahead of ended.
    if (m_mp3Reader)
        emit durationKnown(m_mp3Reader->durationMs() / 1000.0);
    setState(State::Done);
    // With an unknown total the loaded count takes its place: 5000 bytes read are reported as 5000
    // of 5000.
    emit progress(m_loaded, m_total > 0 ? m_total : m_loaded);
    emit ended();
}
