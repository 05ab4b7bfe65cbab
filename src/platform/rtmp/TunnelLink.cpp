/*
 * Carries a byte stream over HTTP requests, one at a time apart from the closing one. open() posts
 * the open request, and its answer supplies the session id for later paths. From then on next()
 * posts either the gathered output or an idle poll, and each answer brings the server's bytes and
 * decides when next() runs again. m_inFlight and m_state steer this: output written during a
 * request waits in m_out, and once the state is Closed no answers are handled and no failure is
 * reported.
 */
#include "TunnelLink.h"

#include <QRegularExpression>
#include <QTcpSocket>

namespace rtmp {

namespace {
// Milliseconds per step of the server's poll interval byte (1 .. 0x21).
constexpr int kPollStepMs = 16;
} // namespace

TunnelLink::TunnelLink(int idlePollMs, qsizetype maxBody, QObject *parent)
    : Link(parent), m_idlePollMs(idlePollMs), m_maxBody(maxBody)
{
}

TunnelLink::~TunnelLink()
{
    // Set before the abort, so signals the socket raises while closing find the link Closed and
    // fail() stays silent.
    m_state = State::Closed;
    if (m_socket)
        m_socket->abort();
}

void TunnelLink::open(const QString &host, quint16 port)
{
    m_host = host;
    m_port = port;
    m_state = State::Opening;
    post(TunnelFraming::Command::Open, QByteArray(1, '\0'));
}

void TunnelLink::connectSocket()
{
    // The old socket is unhooked before it is aborted, or its closing signals would count as a
    // failure of the new request. It is deleted later because this code may be running inside one
    // of its own signals.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    m_socket = new QTcpSocket(this);
    // Part of an answer from the old connection must not be joined to the first bytes of the new
    // one.
    m_in.clear();
    QObject::connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_socket->write(m_pendingRequest);
        m_pendingRequest.clear();
    });
    QObject::connect(m_socket, &QTcpSocket::readyRead, this, &TunnelLink::onData);
    QObject::connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        // Between requests a dropped keep-alive socket is opened again on the next one.
        if (m_inFlight)
            fail(QStringLiteral("RTMPT: the server closed the connection during a request"));
    });
    QObject::connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // A server may drop an idle keep-alive connection; post() opens a new one when needed.
        // During a request the same error means the answer is lost.
        if (e == QAbstractSocket::RemoteHostClosedError && !m_inFlight)
            return;
        fail(QStringLiteral("RTMPT: ") + m_socket->errorString());
    });
    m_socket->connectToHost(m_host, m_port);
}

void TunnelLink::post(TunnelFraming::Command command, const QByteArray &body)
{
    // The number goes up with each request after open, so the first one after the open answer
    // carries 1 and the next 2.
    const QString path = TunnelFraming::path(command, m_session, command == TunnelFraming::Command::Open ? 1 : m_sequence++);
    const QByteArray request = TunnelFraming::request(QStringLiteral("%1:%2").arg(m_host).arg(m_port), path, body);
    m_inFlight = true;
    m_inFlightCommand = command;
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->write(request);
        return;
    }
    // Without a live connection the request is held until the socket's connected signal writes it.
    m_pendingRequest = request;
    connectSocket();
}

void TunnelLink::write(const QByteArray &data)
{
    if (m_state == State::Closed)
        return;
    // Data that comes before the link is open or during a request gathers here and later leaves in
    // one send body.
    m_out.append(data);
    if (m_state == State::Open && !m_inFlight) {
        m_poll.stop();
        next();
    }
}

// Sends what is waiting, or polls.
void TunnelLink::next()
{
    if (m_state != State::Open || m_inFlight)
        return;
    if (!m_out.isEmpty()) {
        // m_out is emptied as the body is taken, so the same bytes cannot be posted twice.
        const QByteArray body = std::exchange(m_out, QByteArray());
        post(TunnelFraming::Command::Send, body);
    } else {
        post(TunnelFraming::Command::Idle, QByteArray(1, '\0'));
    }
}

void TunnelLink::onData()
{
    m_in.append(m_socket->readAll());
    // One read may hold several answers or only part of one. The state is tested each round
    // because handling an answer can close the link.
    while (m_state != State::Closed) {
        auto step = TunnelFraming::parseResponse(m_in, m_maxBody);
        if (step.result == TunnelFraming::Result::Error)
            return fail(step.error);
        if (step.result == TunnelFraming::Result::NeedMore)
            return;
        m_in.remove(0, step.used);
        if (!m_inFlight)
            return fail(QStringLiteral("RTMPT: an answer came without a request"));
        onAnswer(step.message);
    }
}

void TunnelLink::onAnswer(const TunnelFraming::Http &answer)
{
    // Cleared before any signal is raised, so a slot that calls write() can post straight away.
    m_inFlight = false;
    const TunnelFraming::Command command = m_inFlightCommand;
    if (answer.status != 200)
        return fail(QStringLiteral("RTMPT: the server answered %1 %2 to %3")
                        .arg(answer.status).arg(answer.reason, command == TunnelFraming::Command::Open
                                                                    ? QStringLiteral("the open request")
                                                                    : QStringLiteral("a request")));
    if (command == TunnelFraming::Command::Close) {
        m_state = State::Closed;
        m_socket->disconnectFromHost();
        return;
    }
    if (command == TunnelFraming::Command::Open) {
        m_session = QString::fromLatin1(answer.body).trimmed();
        // The id goes into every later request line: letters, digits and "._-" only.
        static const QRegularExpression kSessionId(QStringLiteral("^[A-Za-z0-9._-]{1,128}$"));
        if (!kSessionId.match(m_session).hasMatch() || m_session.startsWith(QLatin1Char('.')))
            return fail(QStringLiteral("RTMPT: the open request's answer carries no usable session id"));
        m_state = State::Open;
        m_sequence = 1;
        emit opened();
        // A slot on opened() may have closed the link or already posted by writing, and then no
        // further request is due.
        if (m_state == State::Open && !m_inFlight)
            next();
        return;
    }
    if (answer.body.isEmpty())
        return fail(QStringLiteral("RTMPT: an answer without its poll interval byte"));
    // The wait is 16 ms per step: 4 gives 64 ms and 0x21 gives 528 ms, cut to m_idlePollMs if that
    // is lower. A 0 counts as 1.
    const int interval = quint8(answer.body[0]);
    const QByteArray data = answer.body.mid(1);
    if (!data.isEmpty()) {
        emit received(data);
        if (m_state != State::Open)
            return;
    }
    if (!m_out.isEmpty() || m_inFlight)
        return next();
    // Data flowing: ask again at once; none: as slowly as the server asks, up to the idle limit.
    m_pollDelayMs = data.isEmpty() ? qMin(m_idlePollMs, qMax(1, interval) * kPollStepMs) : 0;
    // Kept in m_poll so that write(), close() and fail() can stop a poll that is still waiting.
    m_poll = clk::Clock::instance().singleShot(m_pollDelayMs, [this] { next(); }, this);
}

void TunnelLink::close()
{
    if (m_state == State::Closed)
        return;
    // Read before the state changes below. A link still opening has no session to name in a close
    // request.
    const bool wasOpen = m_state == State::Open;
    m_poll.stop();
    // The close request goes out even while a poll is waiting for its answer
    // (HTTP/1.1 lets it follow on the same connection); held back, the server
    // would only learn of the close from its idle limit.
    if (wasOpen && m_socket && m_socket->state() == QAbstractSocket::ConnectedState) {
        post(TunnelFraming::Command::Close, QByteArray(1, '\0'));
        m_socket->flush();
    }
    // From here the socket's signals no longer lead to failed(). disconnectFromHost still writes
    // out buffered data, so the close request is not cut off.
    m_state = State::Closed;
    if (m_socket)
        m_socket->disconnectFromHost();
}

void TunnelLink::fail(const QString &error)
{
    if (m_state == State::Closed)
        return;
    // The state goes first because abort() may raise signals that lead back here; the check above
    // then ends the second call. failed() comes last, once the link is already shut down.
    m_state = State::Closed;
    m_poll.stop();
    if (m_socket)
        m_socket->abort();
    emit failed(error);
}

} // namespace rtmp
