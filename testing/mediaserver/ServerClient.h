#pragma once
// One client connection on the test media server: the server side of the
// handshake (plain, digest or encrypted), the chunk stream both ways, and the
// commands, shared-object messages and stream messages of the client, handed
// to its application. Bytes come in through feed() and go out through the
// ByteLink of the transport that carries the connection.
#include "ByteLink.h"
#include "ClientStreams.h"
#include "ServerApplication.h"
#include "clock/Clock.h"
#include "rtmp/ChunkDecoder.h"
#include "rtmp/ChunkEncoder.h"
#include "rtmp/Command.h"
#include "rtmp/Handshake.h"
#include "rtmp/SoMessage.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

namespace mediaserver {

class MediaServer;

class ServerClient : public QObject {
    Q_OBJECT
public:
    enum class State { Handshaking, AwaitingConnect, Connected, Closed };
    Q_ENUM(State)

    ServerClient(MediaServer *server, int id, std::unique_ptr<ByteLink> link, QObject *parent = nullptr);
    ~ServerClient() override;

    int id() const { return m_id; }
    State state() const { return m_state; }
    bool isConnected() const { return m_state == State::Connected; }
    QString transport() const { return m_link ? m_link->transport() : QString(); }
    bool isEncrypted() const { return m_cipherOut != nullptr; }
    bool peerUsedDigest() const { return m_handshake.peerUsedDigest(); }
    ServerApplication *application() const { return m_app.data(); }
    // The connect command as received (command object and extra arguments).
    const rtmp::Command &connectCommand() const { return m_connect; }
    int objectEncoding() const { return m_amf3 ? 3 : 0; }
    // The id that "remoteFunction" targets name; by default the connection id.
    QString userId() const { return m_userId; }
    void setUserId(const QString &id) { m_userId = id; }

    // Bytes from the transport.
    void feed(QByteArrayView bytes);
    // The transport ended.
    void linkClosed();
    // Closes the connection from the server's side.
    void close();

    // Calls `name` on the client; with `onAnswer` an answer is asked for and
    // handed over ("_result" or "_error" command).
    using AnswerHandler = std::function<void(const rtmp::Command &answer)>;
    void call(const QString &name, const QList<amf::Value> &args, AnswerHandler onAnswer = {});
    void send(const rtmp::Message &m);
    void sendSharedObject(const rtmp::SoMessage &m);
    // A relayed audio/video/data message for a played stream, subject to the
    // player's switches (receive audio/video, pause, frame limit).
    void sendMedia(const rtmp::Message &m) { m_streams.sendMedia(m); }
    void sendCommand(const rtmp::Command &c, quint32 streamId = 0, quint32 csid = 3);
    void sendResult(double txn, const amf::Value &value, quint32 streamId = 0);
    // Answers a client's call (nothing when it asked for no answer).
    void answer(const rtmp::Command &request, const CallAnswer &a, quint32 streamId = 0);
    void sendStatus(quint32 streamId, const QString &code, const QString &level, const QString &description);
    void record(const QString &event);
    // A status info record {level, code, description}.
    static amf::Value info(const QString &code, const QString &level, const QString &description);

signals:
    void stateChanged(mediaserver::ServerClient::State state);
    void closed();

private:
    void setState(State s);
    void feedHandshake();
    void feedChunks();
    void handle(const rtmp::Message &m);
    void handleControl(const rtmp::Message &m);
    void handleCommand(const rtmp::Command &c, quint32 streamId);
    void handleConnect(const rtmp::Command &c);
    void fail(const QString &why);

    MediaServer *m_server;
    int m_id;
    std::unique_ptr<ByteLink> m_link;
    State m_state = State::Handshaking;
    rtmp::Handshake m_handshake;
    std::unique_ptr<rtmp::Rc4> m_cipherIn;
    std::unique_ptr<rtmp::Rc4> m_cipherOut;
    QByteArray m_in;
    rtmp::ChunkDecoder m_decoder;
    rtmp::ChunkEncoder m_encoder;
    quint64 m_received = 0;
    quint64 m_acked = 0;
    quint32 m_peerWindow = 0;
    QPointer<ServerApplication> m_app;
    rtmp::Command m_connect;
    bool m_amf3 = false;
    QString m_userId;
    double m_nextTxn = 1;
    QHash<double, AnswerHandler> m_pending;
    ClientStreams m_streams;
    std::vector<clk::Timer> m_delayed; // answers held back (delayAnswers)
};

} // namespace mediaserver
