/*
 * Turns the bytes of one connection into calls on its application, and the server's messages back
 * into bytes. Input goes from feed() through the handshake, then through feedChunks() to handle(),
 * which sorts messages by type; output goes through send(), which records, encodes, encrypts and
 * writes. The state moves from Handshaking to AwaitingConnect, Connected and Closed, and decides
 * what is accepted: a command or shared-object message before a successful connect ends the
 * connection. Protocol errors go to fail(), which records the reason and closes.
 */
#include "ServerClient.h"

#include "MediaServer.h"
#include "ServerApplication.h"
#include "TrafficRecord.h"
#include "rtmp/Control.h"

namespace mediaserver {

using amf::Value;
using rtmp::Command;
using rtmp::Message;
namespace msg = rtmp::msg;

namespace {
// In bytes; sent to the client in handleConnect() both as the acknowledgement window and as the
// peer bandwidth.
constexpr quint32 kWindow = 2500000;
// sendCommand() has the same number written out as its default in the header, so the two must
// change together.
constexpr quint32 kCsidCommand = 3;
constexpr quint32 kCsidStream = 5;

} // namespace

Value ServerClient::info(const QString &code, const QString &level, const QString &description)
{
    return Value::record({{"level", level}, {"code", code}, {"description", description}});
}

ServerClient::ServerClient(MediaServer *server, int id, std::unique_ptr<ByteLink> link, QObject *parent)
    : QObject(parent),
      m_server(server),
      m_id(id),
      m_link(std::move(link)),
      m_handshake(rtmp::Handshake::Role::Server, rtmp::Handshake::Options{}),
      m_decoder(server->maxMessageLength(), server->maxHeldBytes()),
      m_userId(QString::number(id)),
      m_streams(*this)
{
    record(QStringLiteral("open %1").arg(transport()));
}

ServerClient::~ServerClient()
{
    // Still set when the object is destroyed without close(); after close() it is null and there
    // is nothing to detach.
    if (m_app)
        m_app->detach(this);
}

void ServerClient::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

void ServerClient::record(const QString &event)
{
    m_server->record().addEvent(m_id, event);
}

void ServerClient::feed(QByteArrayView bytes)
{
    if (m_state == State::Closed)
        return;
    // Marks where the new bytes begin. RC4 is a stream cipher, so each byte may pass through it
    // just once: with 10 decrypted bytes left over and 50 arriving, offsets 10 to 59 are
    // decrypted.
    const qsizetype start = m_in.size();
    m_in.append(bytes.data(), bytes.size());
    if (m_cipherIn)
        m_cipherIn->apply(m_in.data() + start, bytes.size());
    // Counts handshake bytes too; feedChunks() compares this total with the last acknowledged one.
    m_received += quint64(bytes.size());
    if (m_state == State::Handshaking)
        feedHandshake();
    else
        feedChunks();
}

void ServerClient::feedHandshake()
{
    const rtmp::Handshake::Step step = m_handshake.feed(m_in);
    if (step.result == rtmp::Handshake::Result::Error)
        return fail(QStringLiteral("handshake: ") + step.error);
    // Written straight to the link, past send(), because handshake bytes are neither chunked nor
    // run through the ciphers here.
    if (!step.out.isEmpty())
        m_link->write(step.out);
    m_in.remove(0, step.used);
    if (step.result != rtmp::Handshake::Result::Done)
        return;
    record(QStringLiteral("handshake %1").arg(m_handshake.isEncrypted() ? "encrypted"
                                              : m_handshake.peerUsedDigest() ? "digest"
                                                                             : "plain"));
    if (m_handshake.isEncrypted()) {
        m_cipherIn = m_handshake.takeCipherIn();
        m_cipherOut = m_handshake.takeCipherOut();
        // Bytes behind the handshake were buffered before the cipher existed, so feed() could not
        // decrypt them. Doing it here also moves the key stream to the right place for the next
        // feed().
        m_cipherIn->apply(m_in.data(), m_in.size());
    }
    setState(State::AwaitingConnect);
    // The packet that ends the handshake may already hold the connect command; without this call
    // it would lie in the buffer until more bytes came.
    feedChunks();
}

void ServerClient::feedChunks()
{
    qsizetype pos = 0;
    // The state is tested on each pass because handling a message can close the connection, and
    // what follows in the buffer must then not be handled.
    while (m_state != State::Closed && pos < m_in.size()) {
        const rtmp::ChunkDecoder::Step step = m_decoder.decode(QByteArrayView(m_in).sliced(pos));
        // Advanced before the result is looked at, so that bytes the decoder took in while still
        // needing more are not fed to it twice.
        pos += step.used;
        if (step.result == rtmp::ChunkDecoder::Result::NeedMore)
            break;
        if (step.result == rtmp::ChunkDecoder::Result::Error) {
            m_in.clear();
            return fail(QStringLiteral("chunk stream: ") + step.error);
        }
        handle(step.message);
    }
    m_in.remove(0, pos);
    // No acknowledgements go out until the client has announced a window. With a window of 2500000
    // and nothing acknowledged yet, reaching 2600000 bytes sends that total, and the next one is
    // due at 5100000. The total is sent as 32 bits and wraps past 4 GiB, while the 64-bit counters
    // go on.
    if (m_peerWindow > 0 && m_received - m_acked >= m_peerWindow && m_state != State::Closed) {
        m_acked = m_received;
        send(rtmp::Control::acknowledgement(quint32(m_received)));
    }
}

void ServerClient::fail(const QString &why)
{
    record(QStringLiteral("error: ") + why);
    close();
}

void ServerClient::close()
{
    if (m_state == State::Closed)
        return;
    // Set first, so that a nested close(), for instance through linkClosed(), returns at once and
    // send() drops whatever the steps below try to write. The streams are stopped while m_app is
    // still set, and closed() comes last.
    setState(State::Closed);
    m_streams.stopAll();
    if (m_app)
        m_app->detach(this);
    m_app = nullptr;
    record(QStringLiteral("close"));
    m_link->close();
    emit closed();
}

void ServerClient::linkClosed()
{
    close();
}

void ServerClient::send(const Message &m)
{
    if (m_state == State::Closed)
        return;
    // Recorded before encoding and encryption, so the traffic record holds the message itself.
    // Encoder and cipher carry state from one message to the next, which ties the order of
    // encoding to the order of writing.
    m_server->record().addMessage(m_id, TrafficEntry::Out, m);
    QByteArray bytes;
    m_encoder.encode(m, bytes);
    if (m_cipherOut)
        m_cipherOut->apply(bytes.data(), bytes.size());
    m_link->write(bytes);
}

void ServerClient::sendCommand(const Command &c, quint32 streamId, quint32 csid)
{
    send(c.toMessage(m_amf3, streamId, csid));
}

void ServerClient::sendResult(double txn, const Value &value, quint32 streamId)
{
    sendCommand(Command{QStringLiteral("_result"), txn, Value::null(), {value}}, streamId);
}

void ServerClient::answer(const Command &request, const CallAnswer &a, quint32 streamId)
{
    // Transaction id 0 is how RTMP marks a call that expects no reply; call() sends it too when
    // there is no answer handler.
    if (request.transactionId == 0)
        return; // no answer asked for
    if (a.ok)
        return sendResult(request.transactionId, a.value, streamId);
    sendCommand(Command{QStringLiteral("_error"), request.transactionId, Value::null(),
                        {info(a.code, QStringLiteral("error"), a.description)}},
                streamId);
}

void ServerClient::sendStatus(quint32 streamId, const QString &code, const QString &level, const QString &description)
{
    // A status is itself a call without a reply, hence transaction 0. Status for stream 0 shares
    // the chunk stream of the commands; other streams use their own.
    sendCommand(Command{QStringLiteral("onStatus"), 0, Value::null(), {info(code, level, description)}}, streamId,
                streamId == 0 ? kCsidCommand : kCsidStream);
}

void ServerClient::sendSharedObject(const rtmp::SoMessage &m)
{
    send(m.toMessage(m_amf3));
}

void ServerClient::call(const QString &name, const QList<Value> &args, AnswerHandler onAnswer)
{
    double txn = 0;
    // Ids count up from 1, so a real request cannot be mistaken for the 0 of a call without an
    // answer. The handler waits in m_pending until the client's reply brings the id back.
    if (onAnswer) {
        txn = m_nextTxn++;
        m_pending.insert(txn, std::move(onAnswer));
    }
    sendCommand(Command{name, txn, Value::null(), args});
}

void ServerClient::handle(const Message &m)
{
    m_server->record().addMessage(m_id, TrafficEntry::In, m);
    switch (m.type) {
    case msg::SetChunkSize:
    case msg::Abort:
    case msg::Acknowledgement:
    case msg::UserControl:
    case msg::WindowAckSize:
    case msg::SetPeerBandwidth:
        return handleControl(m);
    case msg::CommandAmf0:
    case msg::CommandAmf3: {
        auto c = Command::fromMessage(m);
        if (!c)
            return fail(c.error());
        return handleCommand(*c, m.streamId);
    }
    case msg::SharedObjectAmf0:
    case msg::SharedObjectAmf3: {
        if (m_state != State::Connected || !m_app)
            return fail(QStringLiteral("shared-object message before connect"));
        auto so = rtmp::SoMessage::decode(m);
        if (!so)
            return fail(so.error());
        // The first message that names an object creates it, with the persistence that message
        // asks for.
        ServerSharedObject *object = m_app->useSharedObject(so->name, so->persistent);
        return object->handle(*this, *so);
    }
    case msg::Audio:
    case msg::Video:
    case msg::DataAmf0:
    case msg::DataAmf3:
        return m_streams.publisherMessage(m);
    default:
        record(QStringLiteral("message type %1 ignored").arg(m.type));
    }
}

void ServerClient::handleControl(const Message &m)
{
    if (m.type == msg::Acknowledgement)
        return;
    if (m.type == msg::UserControl) {
        auto uc = rtmp::Control::readUserControl(m);
        if (!uc)
            return fail(uc.error());
        // A ping is answered with the value it carried, so the client can match the two. Other
        // user control events are read, and dropped if well formed.
        if (uc->event == msg::PingRequest)
            send(rtmp::Control::userControl({msg::PingResponse, uc->value, 0}));
        return;
    }
    auto value = rtmp::Control::readValue(m);
    if (!value)
        return fail(value.error());
    // The decoder applies chunk size changes and aborts itself.
    if (m.type == msg::WindowAckSize)
        m_peerWindow = *value;
}

void ServerClient::handleCommand(const Command &c, quint32 streamId)
{
    // Tested before the state check, since connect is the one command that is valid before the
    // client is connected.
    if (c.name == QLatin1String("connect"))
        return handleConnect(c);
    if (m_state != State::Connected || !m_app)
        return fail(QStringLiteral("command %1 before connect").arg(c.name));
    if (c.name == QLatin1String("_result") || c.name == QLatin1String("_error")) {
        // Taking the handler out makes it run at most once; a reply with an unknown id yields an
        // empty handler and is ignored.
        if (AnswerHandler h = m_pending.take(c.transactionId))
            h(c);
        return;
    }
    // The streams get the first look, so an application handler for a command they take is not
    // reached.
    if (m_streams.handle(c, streamId))
        return;
    if (c.name == QLatin1String("remoteFunction")) {
        const QList<Value> targets = c.args.value(0).items();
        if (!m_app->mayRelay(*this, c.args.value(1).toString(), c.args.value(2)))
            return answer(c, CallAnswer::error(QStringLiteral("remoteFunction refused.")));
        const int reached = m_app->relay(targets, c.args.value(1).toString(), c.args.value(2));
        return answer(c, CallAnswer::result(Value(reached)));
    }
    answer(c, m_app->invoke(*this, c.name, c.args), streamId);
}

void ServerClient::handleConnect(const Command &c)
{
    if (m_state != State::AwaitingConnect)
        return fail(QStringLiteral("second connect"));
    // Stored before the application decides, so a connect policy and the admission after it can
    // read it through connectCommand().
    m_connect = c;
    const Value &obj = c.object;
    m_amf3 = obj["objectEncoding"].toDouble() == 3;
    const QString path = obj["app"].toString();
    ServerApplication *app = m_server->findApplication(path);
    // The client is not attached yet, so it is missing from the application's clients() while the
    // policy runs.
    ConnectDecision decision = app ? app->decide(*this, c)
                                   : ConnectDecision::rejected(QStringLiteral("No application at \"%1\".").arg(path));
    // Connect is answered even when the client sent 0, because answer ids of 0 would match no
    // request; such a client gets 1, the usual id of a connect.
    const double txn = c.transactionId == 0 ? 1 : c.transactionId;
    const bool amf3 = m_amf3;
    m_amf3 = false; // the connect answer is always AMF0
    if (!decision.accept) {
        Value rejection = info(QStringLiteral("NetConnection.Connect.Rejected"), QStringLiteral("error"),
                               QStringLiteral("Connection rejected."));
        if (!decision.message.isEmpty())
            rejection.set(QStringLiteral("application"), Value::record({{"message", decision.message}}));
        // Must go out before close(), as send() drops everything once the state is Closed.
        sendCommand(Command{QStringLiteral("_error"), txn, Value::null(), {rejection}});
        return close();
    }
    send(rtmp::Control::windowAckSize(kWindow));
    send(rtmp::Control::peerBandwidth(kWindow, rtmp::Control::Dynamic));
    send(rtmp::Control::userControl({msg::StreamBegin, 0, 0}));
    // The client has to learn the new size first: this message is still cut at the old size, and
    // the encoder switches right after it.
    send(rtmp::Control::setChunkSize(m_server->chunkSize()));
    m_encoder.setChunkSize(m_server->chunkSize());
    Value props = Value::record({{"fmsVer", "FMS/3,5,7,7009"}, {"capabilities", 31.0}, {"mode", 1.0}});
    Value result = info(QStringLiteral("NetConnection.Connect.Success"), QStringLiteral("status"),
                        QStringLiteral("Connection succeeded."));
    result.set(QStringLiteral("objectEncoding"), Value(amf3 ? 3.0 : 0.0));
    sendCommand(Command{QStringLiteral("_result"), txn, props, {result}});
    m_amf3 = amf3;
    m_app = app;
    // Encoding, application and state are all set before attach(), because its signal can lead to
    // calls on this client straight away. Those calls then use the agreed encoding, reach a client
    // that counts as connected, and arrive after the connect answer.
    setState(State::Connected);
    app->attach(this);
}

} // namespace mediaserver
