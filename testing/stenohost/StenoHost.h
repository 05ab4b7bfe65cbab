#pragma once
// A court reporter's realtime stream host on loopback, for tests and by hand.
// It takes one client at a time: reads the login ("pass_" + password +
// "<MARKUP_1.1>"), refuses a wrong password with the host's text and closes,
// else writes the header and tag, waits for the client information XML when
// its version takes one (7.1.19.0 on), then plays its script: chunks of
// transcript bytes, each written after its pause so that each arrives as its
// own read, "[ReSeT]" (with the header again), and a close.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace testing {

class StenoHost : public QObject {
    Q_OBJECT
public:
    static inline const QByteArray LOGIN_END = QByteArrayLiteral("<MARKUP_1.1>");
    static inline const QByteArray REFUSAL = QByteArrayLiteral("Invalid password sent");
    // How long the host waits for the client information before it plays.
    static constexpr int kClientInfoWaitMs = 1000;

    struct Chunk {
        enum Kind { Data, Reset, Header, Close };
        Kind kind = Data;
        QByteArray bytes;
        int pauseMs = 0; // waited before this chunk
    };

    explicit StenoHost(QObject *parent = nullptr);
    ~StenoHost() override;

    // On 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }

    void setPassword(const QByteArray &password) { m_password = password; }
    // "session id:second field:host version" and the tag after it.
    void setHeader(const QByteArray &header, const QByteArray &tag = QByteArrayLiteral("<CaseView>"));
    void setScript(QList<Chunk> chunks) { m_script = std::move(chunks); }

    // A script from text, one step a line: "pause MS", "hex HEX..." (a
    // chunk, '#' starts a comment), "text TEXT", "file PATH" (a hex dump
    // file as tests/realtime/data holds), "reset", "header", "close".
    // Each chunk waits `defaultPause` unless a "pause" line came before it.
    static QList<Chunk> parseScript(const QString &text, int defaultPause, QString *error = nullptr);
    // The bytes of a commented hex dump.
    static QByteArray readHexDump(const QByteArray &dump);
    // `bytes` cut into chunks of at most `size`, each after `pauseMs`.
    static QList<Chunk> chunked(const QByteArray &bytes, qsizetype size, int pauseMs);

    // Writes `bytes` to the client now (outside the script).
    void send(const QByteArray &bytes);

    // What the last client sent: the login, the client information XML, and
    // every byte after the login.
    QByteArray login() const { return m_login; }
    bool loginAccepted() const { return m_accepted; }
    QByteArray clientXml() const { return m_clientXml; }
    QByteArray afterLogin() const { return m_after; }
    int connections() const { return m_connections; }
    bool scriptDone() const { return m_done; }

signals:
    void clientConnected();
    void loginChecked(bool accepted);
    void clientXmlReceived(const QByteArray &xml);
    void chunkSent(int index);
    void finished(); // the script has been played (or the client refused)
    void clientGone();

private:
    void onConnection();
    void onData();
    void sendHeader();
    void startScript();
    void playNext();
    bool acceptsClientXml() const;

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_password;
    QByteArray m_header = QByteArrayLiteral("SESS01:0:7.1.19.0");
    QByteArray m_tag = QByteArrayLiteral("<CaseView>");
    QList<Chunk> m_script;
    QByteArray m_in;
    QByteArray m_login;
    QByteArray m_after;
    QByteArray m_clientXml;
    bool m_accepted = false;
    bool m_playing = false;
    bool m_done = false;
    int m_next = 0;
    int m_connections = 0;
    QTimer m_timer;
};

} // namespace testing
