#pragma once
// The inside of a Connection: one state machine from opening the link to the
// end, the handshake and chunk stream over the link, transactions, and the
// routing of messages to streams and shared objects.
#include "ChunkDecoder.h"
#include "ChunkEncoder.h"
#include "Command.h"
#include "Connection.h"
#include "Handshake.h"
#include "Link.h"
#include "Rc4.h"
#include "SoMessage.h"
#include "clock/Clock.h"

#include <QHash>
#include <QPointer>
#include <functional>

namespace rtmp {

class ConnectionPrivate : public QObject {
    Q_OBJECT
public:
    // Chunk streams: protocol control, connection commands and shared objects.
    static constexpr quint32 kControlCsid = 2;
    static constexpr quint32 kCommandCsid = 3;
    // An answer to a transaction: the answer command, and whether it was "_error"
    // (or a local failure, whose Command carries the info record as its first arg).
    using Answer = std::function<void(const Command &answer, bool isError)>;

    explicit ConnectionPrivate(Connection *q);
    ~ConnectionPrivate() override;

    void start(const QString &uri, const QList<amf::Value> &args);
    void close(bool notify);
    // For the connection's destructor: ends everything without calling out
    // (no signals, no responders).
    void shutdown();

    // Sends a command with a fresh transaction id when `answer` is set (0 otherwise).
    void sendCommand(Command command, quint32 streamId, quint32 csid, Answer answer);
    void send(const Message &m);
    bool amf3() const { return objectEncoding == 3; }

    void addStream(Stream *s);
    void removeStream(Stream *s);
    void bindStream(quint32 id, Stream *s);
    bool addSharedObject(SharedObject *so);
    void removeSharedObject(SharedObject *so);

    Connection *q;
    ConnectionSettings settings;
    ClientObject *client = nullptr;
    Connection::State state = Connection::State::Idle;
    QString uri;
    RtmpUrl url;
    int objectEncoding = 0;
    amf::Value connectInfo;

private:
    void setState(Connection::State s);
    void onOpened();
    void onReceived(const QByteArray &data);
    void onLinkFailed(const QString &error);
    void sendConnect();
    void readChunks(QByteArrayView in);
    bool handleMessage(const Message &m);
    void handleCommand(const Command &c, quint32 streamId);
    void handleConnectAnswer(const Command &c, bool isError);
    void handleServerCall(const Command &c);
    void handleSharedObject(const SoMessage &so);
    void fail(const QString &code, const amf::Value &info);
    void failWith(const QString &description);
    void failPending();
    QString m_closeReason; // the description of the failure that is closing the connection
    void writeRaw(QByteArray data);
    static amf::Value callFailedInfo(const QString &description);

    QList<amf::Value> m_connectArgs;
    Link *m_link = nullptr;
    std::unique_ptr<Handshake> m_handshake;
    std::unique_ptr<Rc4> m_cipherIn;
    std::unique_ptr<Rc4> m_cipherOut;
    ChunkDecoder m_decoder;
    ChunkEncoder m_encoder;
    QByteArray m_in; // the handshake's bytes
    quint64 m_received = 0;
    quint64 m_lastAck = 0;
    quint32 m_peerWindow = 0;
    quint32 m_sentWindow = 0;
    double m_nextTransaction = 2;   // 1 is the connect command
    QHash<quint64, Answer> m_pending;
    QList<QPointer<Stream>> m_streams;
    QHash<quint32, QPointer<Stream>> m_streamsById;
    QList<QPointer<SharedObject>> m_sharedObjects;
    clk::Timer m_connectTimer;
    bool m_shuttingDown = false;
};

} // namespace rtmp
