/*
 * Drives the client end of an RTMP connection: start() picks a link and opens it, and the link's
 * signals move the state on through handshake, connect command and answer. Incoming bytes run from
 * onReceived() through the optional cipher and the chunk decoder to handleMessage(), which hands
 * them on to pending answers, streams, shared objects or the client object. Outgoing messages take
 * the reverse path through send() and writeRaw(). Failures go through fail() and, like a requested
 * end, arrive at close(), which tears things down in a fixed order. Signals and answers may close
 * or delete the connection, so code that emits often rechecks a QPointer and the state before
 * going on.
 */
#include "ConnectionPrivate.h"

#include "Control.h"
#include "SharedObject.h"
#include "SocketLink.h"
#include "Stream.h"
#include "StreamPrivate.h"
#include "TunnelLink.h"

namespace rtmp {

namespace {
// What the server's half of the handshake occupies on the wire: a version byte and two packets.
// These bytes count towards acknowledgements although the chunk decoder never sees them.
constexpr quint64 kHandshakeBytes = 1 + 2 * Handshake::kPacketSize;

// Turns an AMF transaction number into a hash key. Zero, negative numbers, NaN and values from
// 9e15 up give 0, a key no pending call has, since connect uses 1 and later calls count from 2.
// Below that bound a double still holds whole numbers exactly; a fraction is cut, so 2.5 finds
// call 2.
quint64 txnKey(double id)
{
    return id > 0 && id < 9.0e15 ? quint64(id) : 0;
}
} // namespace

ConnectionPrivate::ConnectionPrivate(Connection *q) : q(q), settings(ConnectionSettings::defaults())
{
}

ConnectionPrivate::~ConnectionPrivate() = default;

// Stores the state before emitting, so a slot that reads it sees the new one. The slot may also
// close or delete the connection, so a caller must not assume that the state it set still holds.
void ConnectionPrivate::setState(Connection::State s)
{
    if (state == s)
        return;
    state = s;
    if (!m_shuttingDown)
        emit q->stateChanged(s);
}

void ConnectionPrivate::shutdown()
{
    // The flag silences stateChanged, and the emptied table leaves failPending() nobody to call;
    // both must come before close(). Streams and shared objects are still told of the end.
    m_shuttingDown = true;
    m_pending.clear();
    close(false);
}

amf::Value ConnectionPrivate::callFailedInfo(const QString &description)
{
    return StatusEvent::make(QString::fromLatin1(code::CallFailed), QStringLiteral("error"), description).info;
}

// Works once per connection: the state leaves Idle here, even for an address that cannot be
// parsed, and no path leads back to it.
void ConnectionPrivate::start(const QString &address, const QList<amf::Value> &args)
{
    if (state != Connection::State::Idle)
        return;
    uri = address;
    m_connectArgs = args;
    // The decoder is built again here because the limits in settings may have changed since
    // construction.
    m_decoder = ChunkDecoder(settings.maxMessageLength, settings.maxHeldBytes);
    auto parsed = RtmpUrl::parse(address);
    if (!parsed) {
        setState(Connection::State::Closed);
        const QString why = parsed.error();
        // Deferred, so the status comes after start() has returned to its caller; the state is
        // Closed already by then.
        clk::Clock::instance().defer([this, why] { emit q->status(StatusEvent::make(code::ConnectFailed, "error", why)); },
                                     this);
        return;
    }
    url = *parsed;
    // The remap changes only where the link connects. url keeps the requested address, and the
    // connect command's app and tcUrl are taken from that.
    const auto target = settings.remap.resolve(url.scheme, url.host, url.port);
    switch (url.transport) {
    case Transport::Tcp:
    case Transport::Encrypted:
        m_link = new SocketLink(false, {}, this);
        break;
    case Transport::Tls:
        m_link = new SocketLink(true, settings.extraCaCertificates, this);
        break;
    case Transport::Tunnel:
        m_link = new TunnelLink(settings.tunnelIdlePollMs, qsizetype(settings.maxMessageLength) + 1024, this);
        break;
    }
    QObject::connect(m_link, &Link::opened, this, &ConnectionPrivate::onOpened);
    QObject::connect(m_link, &Link::received, this, &ConnectionPrivate::onReceived);
    QObject::connect(m_link, &Link::failed, this, &ConnectionPrivate::onLinkFailed);
    // The state has to be Opening before the link is opened, because onOpened() ignores the signal
    // in any other state.
    setState(Connection::State::Opening);
    // One timer spans opening, handshake and the connect answer. It is stopped by
    // handleConnectAnswer() or by close(), whichever comes first.
    m_connectTimer = clk::Clock::instance().singleShot(
        settings.connectTimeoutMs,
        [this] { failWith(QStringLiteral("no answer from %1 within %2 ms").arg(url.toString()).arg(settings.connectTimeoutMs)); },
        this);
    m_link->open(target.host, target.port);
}

void ConnectionPrivate::onOpened()
{
    if (state != Connection::State::Opening)
        return;
    setState(Connection::State::Handshaking);
    Handshake::Options opt;
    opt.digest = settings.digestHandshake;
    opt.encrypted = url.transport == Transport::Encrypted;
    m_handshake = std::make_unique<Handshake>(Handshake::Role::Client, opt);
    // Handshake bytes go straight to the link, past writeRaw(), because they are not part of the
    // enciphered stream.
    m_link->write(m_handshake->start());
}

// Takes the data by value because the cipher works in place. RC4 advances with each byte, so chunk
// data must pass here exactly once and in the order it is sent; a skipped or repeated block would
// garble what follows.
void ConnectionPrivate::writeRaw(QByteArray data)
{
    if (!m_link)
        return;
    if (m_cipherOut)
        m_cipherOut->apply(data.data(), data.size());
    m_link->write(data);
}

// Drops the message silently while no finished handshake exists or after the end, so callers need
// no check of their own. Nothing is queued for later.
void ConnectionPrivate::send(const Message &m)
{
    if (!m_link || state == Connection::State::Closed || !m_handshake || !m_handshake->isDone())
        return;
    QByteArray out;
    m_encoder.encode(m, out);
    writeRaw(std::move(out));
}

void ConnectionPrivate::onReceived(const QByteArray &data)
{
    if (state == Connection::State::Closed)
        return;
    if (state == Connection::State::Handshaking) {
        // The handshake may arrive in pieces of any size, so the bytes gather in m_in and the
        // whole buffer is offered again with each arrival.
        m_in.append(data);
        auto step = m_handshake->feed(m_in);
        if (step.result == Handshake::Result::Error)
            return failWith(step.error);
        if (step.result == Handshake::Result::NeedMore)
            return;
        // Whatever follows the handshake in the same read already belongs to the chunk stream and
        // is kept for readChunks().
        m_in.remove(0, step.used);
        m_link->write(step.out);
        m_cipherIn = m_handshake->takeCipherIn();
        m_cipherOut = m_handshake->takeCipherOut();
        // Those leftover bytes were enciphered by the server, and the cipher must run over them
        // before it sees later data, or its key stream would be out of step.
        if (m_cipherIn)
            m_cipherIn->apply(m_in.data(), m_in.size());
        m_received = kHandshakeBytes;
        sendConnect();
        // Moving the bytes into a local keeps the memory behind readChunks()'s view alive even if
        // a slot deletes this connection meanwhile.
        const QByteArray rest = std::exchange(m_in, QByteArray());
        readChunks(rest);
    } else if (m_cipherIn) {
        QByteArray plain = data;
        m_cipherIn->apply(plain.data(), plain.size());
        readChunks(plain);
    } else {
        readChunks(data);
    }
}

void ConnectionPrivate::sendConnect()
{
    setState(Connection::State::Connecting);
    // The announcement itself is still cut at the old chunk size; the encoder switches only
    // afterwards, so the connect command is the first message in chunks of the new size. Swapping
    // the two lines would use a size the server has not been told yet.
    send(Control::setChunkSize(settings.outChunkSize));
    m_encoder.setChunkSize(settings.outChunkSize);
    Command c;
    c.name = QStringLiteral("connect");
    c.transactionId = 1;
    amf::Value o = amf::Value::record();
    o.set(QStringLiteral("app"), url.app);
    o.set(QStringLiteral("flashVer"), settings.flashVer);
    if (!settings.swfUrl.isEmpty())
        o.set(QStringLiteral("swfUrl"), settings.swfUrl);
    o.set(QStringLiteral("tcUrl"), url.tcUrl);
    o.set(QStringLiteral("fpad"), false);
    o.set(QStringLiteral("capabilities"), settings.capabilities);
    o.set(QStringLiteral("audioCodecs"), settings.audioCodecs);
    o.set(QStringLiteral("videoCodecs"), settings.videoCodecs);
    o.set(QStringLiteral("videoFunction"), settings.videoFunction);
    if (!settings.pageUrl.isEmpty())
        o.set(QStringLiteral("pageUrl"), settings.pageUrl);
    o.set(QStringLiteral("objectEncoding"), double(settings.objectEncoding));
    c.object = o;
    c.args = m_connectArgs;
    // Registered under key 1 before sending, so the answer finds its handler. sendCommand()
    // numbers from 2 and cannot collide with it.
    m_pending.insert(1, [this](const Command &answer, bool isError) { handleConnectAnswer(answer, isError); });
    // The connect command is always in the AMF0 form; the encoding is agreed by its answer.
    send(c.toMessage(false, 0, kCommandCsid));
}

// Decodes and handles one message at a time, then acknowledges at most once for the whole block. A
// message may end or delete the connection, so the loop condition tests alive before it touches
// the state.
void ConnectionPrivate::readChunks(QByteArrayView in)
{
    // The decoder keeps what it cannot use yet itself (the start of a chunk's
    // header), so the bytes are read where they arrived, never gathered here.
    QPointer<Connection> alive(q);
    while (alive && state != Connection::State::Closed && !in.isEmpty()) {
        auto step = m_decoder.decode(in);
        if (step.result == ChunkDecoder::Result::Error)
            return failWith(step.error);
        in = in.sliced(step.used);
        m_received += quint64(step.used);
        if (step.result == ChunkDecoder::Result::NeedMore)
            break;
        if (!handleMessage(step.message))
            return;
    }
    if (!alive || state == Connection::State::Closed)
        return;
    // With a window of 1000, a last acknowledgement at 3000 and 5500 bytes received, 2500 are
    // outstanding and one acknowledgement of 5500 goes out. The counters are 64 bits wide, so the
    // comparison keeps working when the 32-bit number sent wraps after 4 GiB. A window of 0, the
    // initial value, turns acknowledging off.
    if (m_peerWindow > 0 && m_received - m_lastAck >= m_peerWindow) {
        m_lastAck = m_received;
        send(Control::acknowledgement(quint32(m_received)));
    }
}

// Returns false when the connection ended (or was deleted) while handling it.
bool ConnectionPrivate::handleMessage(const Message &m)
{
    QPointer<Connection> alive(q);
    switch (m.type) {
    case msg::SetChunkSize:
    case msg::Abort:
    case msg::Acknowledgement:
        break; // the decoder applied them; acknowledgements need nothing
    case msg::WindowAckSize:
        if (auto v = Control::readValue(m))
            m_peerWindow = *v;
        break;
    case msg::SetPeerBandwidth:
        // Answers with our own window, but not again while the announced value is unchanged, so
        // repeated bandwidth messages cause no further replies.
        if (Control::readValue(m) && m_sentWindow != settings.windowAckSize) {
            m_sentWindow = settings.windowAckSize;
            send(Control::windowAckSize(settings.windowAckSize));
        }
        break;
    case msg::UserControl: {
        auto e = Control::readUserControl(m);
        if (!e) {
            emit q->asyncError(e.error());
            break;
        }
        // A ping is answered with the value it carried. For other events the value is looked up as
        // a stream id, and an event for an unbound id is dropped.
        if (e->event == msg::PingRequest)
            send(Control::userControl({msg::PingResponse, e->value, 0}));
        else if (auto s = m_streamsById.value(e->value))
            s->d->handleUserControl(*e);
        break;
    }
    case msg::CommandAmf0:
    case msg::CommandAmf3: {
        auto c = Command::fromMessage(m);
        if (!c && state == Connection::State::Connecting) {
            // While the connect waits for its answer, a command that cannot
            // be read may be that answer: the connect fails now, with why.
            failWith(QStringLiteral("the connect answer could not be read: %1").arg(c.error()));
            break;
        }
        if (!c) {
            emit q->asyncError(c.error());
            break;
        }
        handleCommand(*c, m.streamId);
        break;
    }
    case msg::DataAmf0:
    case msg::DataAmf3:
    case msg::Audio:
    case msg::Video:
    case msg::Aggregate:
        if (auto s = m_streamsById.value(m.streamId)) {
            // A data message on stream 0 belongs to the connection and is treated as a call on the
            // client object. Audio, video or data for an unbound stream is dropped.
            s->d->handleMessage(m);
        } else if (m.streamId == 0 && (m.type == msg::DataAmf0 || m.type == msg::DataAmf3)) {
            auto c = Command::fromDataMessage(m);
            if (!c)
                emit q->asyncError(c.error());
            else
                handleServerCall(*c);
        }
        break;
    case msg::SharedObjectAmf0:
    case msg::SharedObjectAmf3: {
        auto so = SoMessage::decode(m);
        if (!so) {
            emit q->asyncError(so.error());
            break;
        }
        handleSharedObject(*so);
        break;
    }
    default:
        break; // other types carry nothing for a client
    }
    return alive && state != Connection::State::Closed;
}

// Answers are matched by transaction number before the stream id is looked at, so a reply reaches
// its caller whichever stream it came on.
void ConnectionPrivate::handleCommand(const Command &c, quint32 streamId)
{
    const bool isResult = c.name == QLatin1String("_result");
    if (isResult || c.name == QLatin1String("_error")) {
        // take() removes the entry before the answer runs, so a duplicate reply finds an empty
        // function and is ignored, and the answer is free to send new commands.
        const Answer answer = m_pending.take(txnKey(c.transactionId));
        if (answer)
            answer(c, !isResult);
        return;
    }
    if (streamId != 0) {
        if (auto s = m_streamsById.value(streamId))
            s->d->handleCommand(c);
        return;
    }
    if (c.name == QLatin1String("onStatus")) {
        const StatusEvent e{c.args.value(0)};
        if (e.code() == QLatin1String(code::ConnectClosed))
            return fail(QString::fromLatin1(code::ConnectClosed), e.info);
        emit q->status(e);
        return;
    }
    // A server's "close" ends the connection, unless the client object offers
    // an operation of that name: then it is that object's call like any other.
    if (c.name == QLatin1String("close") && !(client && client->offers(c.name)))
        return fail(QString::fromLatin1(code::ConnectClosed),
                    StatusEvent::make(code::ConnectClosed, "status", QStringLiteral("closed by the server")).info);
    handleServerCall(c);
}

// Decides whether the connection comes up. A "_result" is not enough: its info must also carry the
// success code, otherwise the connection ends as failed.
void ConnectionPrivate::handleConnectAnswer(const Command &c, bool isError)
{
    m_connectTimer.stop();
    amf::Value info = c.args.value(0);
    // The info record is looked for in the first argument, then in the command object; with
    // neither, an empty record stands in, which has no success code.
    if (!info.isRecord())
        info = c.object.isRecord() ? c.object : amf::Value::record();
    connectInfo = info;
    const StatusEvent e{info};
    if (isError) {
        const bool rejected = e.code() == QLatin1String(code::ConnectRejected);
        if (!info.contains(u"code"))
            info.set(QStringLiteral("code"), QString::fromLatin1(code::ConnectFailed));
        if (!info.contains(u"level"))
            info.set(QStringLiteral("level"), QStringLiteral("error"));
        return fail(QString::fromLatin1(rejected ? code::ConnectRejected : code::ConnectFailed), info);
    }
    if (e.code() != QLatin1String(code::ConnectSuccess))
        return fail(QString::fromLatin1(code::ConnectFailed), info);
    // The encoding must be settled before Connected is announced, because a slot may send commands
    // at once and amf3() picks their form. A value other than 3, or none, means AMF0.
    objectEncoding = info.contains(u"objectEncoding") ? int(info["objectEncoding"].toDouble()) : 0;
    if (objectEncoding != 3)
        objectEncoding = 0;
    QPointer<Connection> alive(q);
    setState(Connection::State::Connected);
    emit q->status(e);
    if (!alive || state != Connection::State::Connected)
        return;
    // Loops over a copy, since subscribing may add or remove entries in the member list.
    for (const auto &so : QList<QPointer<SharedObject>>(m_sharedObjects))
        if (so)
            so->subscribeNow();
    for (const auto &s : QList<QPointer<Stream>>(m_streams))
        if (s && state == Connection::State::Connected)
            s->d->connectionUp();
}

// Runs a call from the server on the client object. A positive transaction id asks for an answer,
// "_result" or "_error"; with 0 or less the call is one-way. The state is read again after
// invoke() and after the signal because either may have closed the connection.
void ConnectionPrivate::handleServerCall(const Command &c)
{
    amf::Value result;
    const bool offered = client && client->invoke(c.name, c.args, &result);
    if (state == Connection::State::Closed)
        return;
    if (!offered)
        emit q->asyncError(QStringLiteral("the server called \"%1\", which this client does not offer").arg(c.name));
    if (c.transactionId <= 0 || state == Connection::State::Closed)
        return;
    Command answer;
    answer.transactionId = c.transactionId;
    if (offered) {
        answer.name = QStringLiteral("_result");
        answer.args = {result};
    } else {
        answer.name = QStringLiteral("_error");
        answer.args = {callFailedInfo(QStringLiteral("Method not found (%1).").arg(c.name))};
    }
    send(answer.toMessage(amf3(), 0, kCommandCsid));
}

// The first live object with the same name and persistence takes the events; addSharedObject()
// keeps that pair unique. Events for an unknown object are dropped.
void ConnectionPrivate::handleSharedObject(const SoMessage &so)
{
    for (const auto &p : QList<QPointer<SharedObject>>(m_sharedObjects)) {
        if (p && p->name() == so.name && p->isPersistent() == so.persistent) {
            p->handleServerEvents(so.events, so.version);
            return;
        }
    }
}

// Outside Connected nothing is sent, and a given answer receives a local "_error" on a later turn,
// never from inside this call. Without an answer the command is dropped silently.
void ConnectionPrivate::sendCommand(Command command, quint32 streamId, quint32 csid, Answer answer)
{
    if (state != Connection::State::Connected) {
        if (answer) {
            const QString name = command.name;
            clk::Clock::instance().defer(
                [answer, name] {
                    Command local;
                    local.name = QStringLiteral("_error");
                    local.args = {callFailedInfo(QStringLiteral("\"%1\" was not sent: not connected").arg(name))};
                    answer(local, true);
                },
                this);
        }
        return;
    }
    command.transactionId = 0;
    if (answer) {
        command.transactionId = m_nextTransaction++;
        m_pending.insert(txnKey(command.transactionId), std::move(answer));
    }
    send(command.toMessage(amf3(), streamId, csid));
}

void ConnectionPrivate::failPending()
{
    // The table is emptied first, so an answer that issues another call does not alter the hash
    // being walked.
    const auto pending = std::exchange(m_pending, {});
    Command local;
    local.name = QStringLiteral("_error");
    // A call waiting when a failure closed the connection says what closed it.
    const QString why = std::exchange(m_closeReason, {});
    local.args = {callFailedInfo(why.isEmpty() ? QStringLiteral("the connection closed before the answer came")
                                               : QStringLiteral("the connection closed before the answer came: ") + why)};
    // Key 1 is the connect command, whose failure is reported by the status that fail() raises.
    // The others are called in hash order, not in the order they were sent.
    for (auto it = pending.begin(); it != pending.end(); ++it)
        if (it.key() != 1)
            it.value()(local, true);
}

// The same cause reads differently by phase: once connected it is a closed connection at level
// "status", before that a failed connect at level "error".
void ConnectionPrivate::failWith(const QString &description)
{
    const bool wasConnected = state == Connection::State::Connected;
    const char *c = wasConnected ? code::ConnectClosed : code::ConnectFailed;
    fail(QString::fromLatin1(c), StatusEvent::make(c, wasConnected ? "status" : "error", description).info);
}

void ConnectionPrivate::onLinkFailed(const QString &error)
{
    failWith(error);
}

// Ends the connection and raises `statusCode` with `info`.
void ConnectionPrivate::fail(const QString &statusCode, const amf::Value &info)
{
    // The first failure wins; later ones, including those raised while closing, find the state
    // Closed and stay silent.
    if (state == Connection::State::Closed)
        return;
    QPointer<Connection> alive(q);
    // Set before close(), because failPending() runs inside it and puts this text into the waiting
    // calls' errors.
    m_closeReason = info.get(u"description").toString();
    close(false);
    if (!alive)
        return;
    amf::Value shown = info;
    shown.set(QStringLiteral("code"), statusCode);
    emit q->status(StatusEvent{shown});
}

// Order matters here: the link is cut off first, then the state changes, then waiting calls,
// streams and shared objects hear of it, and the status comes last. A connection that never
// started just becomes Closed. With notify, the closing status is raised only if the connection
// had been up.
void ConnectionPrivate::close(bool notify)
{
    if (state == Connection::State::Closed || state == Connection::State::Idle) {
        if (state == Connection::State::Idle)
            setState(Connection::State::Closed);
        return;
    }
    const bool wasConnected = state == Connection::State::Connected;
    m_connectTimer.stop();
    if (m_link) {
        // Disconnected before it is closed, so signals from the closing link cannot come back into
        // this object as a new failure.
        m_link->disconnect(this);
        m_link->close();
        // The link may be inside one of its socket's signals: it goes on the
        // next turn, even when this connection is deleted now.
        m_link->setParent(nullptr);
        m_link->deleteLater();
        m_link = nullptr;
    }
    QPointer<Connection> alive(q);
    setState(Connection::State::Closed);
    if (!alive)
        return;
    failPending();
    for (const auto &s : QList<QPointer<Stream>>(m_streams))
        if (s)
            s->d->connectionDown();
    // Copies again: handlers may remove themselves from the list, and the QPointer skips objects
    // deleted by an earlier handler.
    for (const auto &so : QList<QPointer<SharedObject>>(m_sharedObjects))
        if (so)
            so->handleDisconnect();
    m_streamsById.clear();
    if (notify && wasConnected && alive)
        emit q->status(StatusEvent::make(code::ConnectClosed, "status", QStringLiteral("closed by the client")));
}

// A stream added before the connection is up is served by handleConnectAnswer(). One added later
// is told on a later turn, through a QPointer because it may be gone by then.
void ConnectionPrivate::addStream(Stream *s)
{
    m_streams.append(s);
    if (state == Connection::State::Connected)
        clk::Clock::instance().defer([s = QPointer<Stream>(s)] { if (s) s->d->connectionUp(); }, this);
}

// Removes the stream's id bindings as well, so late messages for them are dropped, and clears out
// bindings whose stream no longer exists.
void ConnectionPrivate::removeStream(Stream *s)
{
    m_streams.removeAll(s);
    for (auto it = m_streamsById.begin(); it != m_streamsById.end();) {
        if (it.value() == s || !it.value())
            it = m_streamsById.erase(it);
        else
            ++it;
    }
}

void ConnectionPrivate::bindStream(quint32 id, Stream *s)
{
    m_streamsById.insert(id, s);
}

// Refuses a second live object with the same name and persistence, because incoming events could
// not be told apart. Adding the same object twice succeeds and leaves one entry.
bool ConnectionPrivate::addSharedObject(SharedObject *so)
{
    if (state == Connection::State::Closed)
        return false;
    for (const auto &p : std::as_const(m_sharedObjects))
        if (p && p != so && p->name() == so->name() && p->isPersistent() == so->isPersistent())
            return false;
    if (!m_sharedObjects.contains(so))
        m_sharedObjects.append(so);
    return true;
}

void ConnectionPrivate::removeSharedObject(SharedObject *so)
{
    m_sharedObjects.removeAll(so);
}

} // namespace rtmp
