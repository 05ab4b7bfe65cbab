#pragma once
// A Link over the HTTP tunnel: opens a session ("/open/1"), sends what the
// chunk stream writes in "/send" requests, and polls with "/idle" requests at
// the pace the server's answers ask for (at once while data flows, slower up
// to the idle limit when none does). One request is in flight at a time, on
// one keep-alive socket that is opened again if the server drops it between
// requests. close() sends "/close" and ends.
#include "Link.h"
#include "TunnelFraming.h"
#include "clock/Clock.h"

class QTcpSocket;

namespace rtmp {

class TunnelLink : public Link {
    Q_OBJECT
public:
    TunnelLink(int idlePollMs, qsizetype maxBody, QObject *parent = nullptr);
    ~TunnelLink() override;

    void open(const QString &host, quint16 port) override;
    void write(const QByteArray &data) override;
    void close() override;

    QString session() const { return m_session; }

private:
    enum class State { Idle, Opening, Open, Closed };
    void connectSocket();
    void post(TunnelFraming::Command command, const QByteArray &body);
    void next();
    void onData();
    void onAnswer(const TunnelFraming::Http &answer);
    void fail(const QString &error);

    int m_idlePollMs;
    qsizetype m_maxBody;
    State m_state = State::Idle;
    QString m_host;
    quint16 m_port = 0;
    QTcpSocket *m_socket = nullptr;
    QByteArray m_pendingRequest;   // written once the socket is connected
    QByteArray m_in;
    QByteArray m_out;              // chunk bytes waiting for the next send
    bool m_inFlight = false;
    TunnelFraming::Command m_inFlightCommand = TunnelFraming::Command::Open;
    QString m_session;
    quint64 m_sequence = 0;
    int m_pollDelayMs = 0;
    clk::Timer m_poll;
};

} // namespace rtmp
