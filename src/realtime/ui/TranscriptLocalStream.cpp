// TranscriptLocal: the connection to the stream host and the bytes it sends.
#include "TranscriptLocal.h"

#include "device/DeviceInfo.h"
#include "device/KeepAwake.h"
#include "realtime/LocalRealtimeClientData.h"
#include "realtime/StenoDataProcessor.h"
#include "services/BrowserInfo.h"
#include "transcript/ui/Steno.h"
#include "transcript/ui/StenoLineModel.h"
#include "transcript/ui/StenoText.h"

#include <QPushButton>

namespace {
// Created at first use and empty until setPortRemap is called; connectSocket then takes the port
// unchanged.
std::function<quint16(quint16)> &portRemap()
{
    static std::function<quint16(quint16)> f;
    return f;
}
} // namespace

void TranscriptLocal::setPortRemap(std::function<quint16(quint16)> remap)
{
    portRemap() = std::move(remap);
}

// The signal goes out only on a real change and after m_state is stored, so a slot that asks
// state() sees the new value.
void TranscriptLocal::setState(State s)
{
    if (m_state != s) {
        m_state = s;
        emit stateChanged(s);
    }
}

// Replaces whatever connection there was. The old socket is dropped first, then the address is
// checked. A bad address fails before the reader and the decoder are reset, so lines already on
// screen are kept.
void TranscriptLocal::connectSocket(const QString &server, const QString &password, quint16 port)
{
    m_connectAsked = true;
    amf::Value d = data().isRecord() ? data() : amf::Value::record();
    d.set(QStringLiteral("ip"), server);
    d.remove(u"password");
    setData(d);
    // Must come before m_password is set below, because it wipes that field along with the old
    // socket.
    stopListening();
    const Address address = splitAddress(server, port);
    if (!address.error.isEmpty()) {
        fail(address.error);
        return;
    }
    m_address = address;
    m_password = password.toUtf8();
    m_reader.reset();
    m_restartCarry.clear();
    if (!m_decoder) {
        m_decoder = std::make_unique<StenoDataProcessor>(*stenoCtrl);
    } else {
        m_decoder->resetDoc();
    }
    m_decoder->setStenoRender(false);

    auto *socket = new QTcpSocket(this);
    // This is what bounds readAll in onReadyRead: the socket holds at most 1 << 20 = 1,048,576
    // bytes, and further data waits until those are read.
    socket->setReadBufferSize(kReadBufferSize);
    m_socket = socket;
    connect(socket, &QTcpSocket::connected, this, &TranscriptLocal::onConnected);
    connect(socket, &QTcpSocket::readyRead, this, &TranscriptLocal::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &TranscriptLocal::onDisconnected);
    connect(socket, &QTcpSocket::errorOccurred, this, &TranscriptLocal::onError);
    // Set before connectToHost, so that an error raised by that call is not overwritten with
    // Connecting.
    setState(State::Connecting);
    // Only the connection uses the remapped port. m_address keeps the one asked for, and the error
    // texts name that one.
    const quint16 p = portRemap() ? portRemap()(address.port) : address.port;
    socket->connectToHost(address.host, p);
}

// Brackets are tried first, then exactly one colon, and anything else is a host as a whole.
// "[::1]:9000" has its "]" at index 4, so the host is the three characters "::1" and the port text
// "9000". A bare "::1" has two colons and stays whole with the default port.
TranscriptLocal::Address TranscriptLocal::splitAddress(const QString &text, quint16 defaultPort)
{
    Address a;
    a.port = defaultPort;
    const QString t = text.trimmed();
    QString portText;
    bool hasPort = false;
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        if (close < 0) {
            a.error = QStringLiteral("The address \"%1\" has no closing \"]\".").arg(t.left(100));
            return a;
        }
        a.host = t.mid(1, close - 1);
        const QString rest = t.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':')) {
                a.error = QStringLiteral("The address \"%1\" has something after \"]\" that is not a port.").arg(t.left(100));
                return a;
            }
            portText = rest.mid(1);
            hasPort = true;
        }
    } else if (t.count(u':') == 1) {
        a.host = t.section(u':', 0, 0);
        portText = t.section(u':', 1);
        hasPort = true;
    } else {
        a.host = t; // a name, an IPv4 address or a bare IPv6 address
    }
    // Reached with blank text, but also with ":9000" or "[]", where the host part is empty.
    if (a.host.isEmpty()) {
        a.error = QStringLiteral("Please enter the stream host's address.");
        return a;
    }
    // A colon with nothing after it still counts as a port: "host:" leaves the port text empty,
    // toUInt fails and the error is returned, not the default port.
    if (hasPort) {
        bool ok = false;
        const uint p = portText.toUInt(&ok);
        // The range is checked before the value is narrowed: as a quint16, 65537 would quietly
        // become 1.
        if (!ok || p == 0 || p > 65535) {
            a.error = QStringLiteral("The port \"%1\" is not a number from 1 to 65535.").arg(portText.left(20));
            return a;
        }
        a.port = quint16(p);
    }
    return a;
}

void TranscriptLocal::onConnected()
{
    // The login is one run of bytes: the prefix, the password in UTF-8 and the closing mark, with
    // no length or line end.
    m_socket->write(QByteArrayLiteral("pass_") + m_password + QByteArrayLiteral("<MARKUP_1.1>"));
    m_socket->flush();
    setState(State::Header);
    // The flag is set only when the user skips or finishes, so a reconnect before that shows the
    // pages again.
    if (!m_tutorialViewed) {
        showTutorial();
    }
    // Paired with stopListening, which switches it off when it drops the socket.
    dev::KeepAwake::instance().setKeepAwake(true);
    btn_Reconnect->setVisible(false);
    stenoCtrl->addLiveLine();
    stenoCtrl->setVisible(true);
    stenoCtrl->st_Main->setFocus();
    stenoCtrl->st_Main->setAllowMarkup(true);
}

void TranscriptLocal::onReadyRead()
{
    if (!m_socket) {
        return;
    }
    // This array owns the bytes. The views handed on point into it and are valid only during this
    // call; what must last longer has to be copied, as m_restartCarry is.
    const QByteArray packet = m_socket->readAll();
    if (!packet.isEmpty()) {
        handlePacket(packet);
    }
}

void TranscriptLocal::handlePacket(QByteArrayView packet)
{
    // A read full of restarts is taken in a loop, never by recursion: a run
    // of restarts with nothing between them clears once, and one read holds
    // at most kMaxRestartsPerRead restarts that clear.
    // A restart that TCP cut at the end of a read waits for its rest.
    QByteArray joined;
    // joined is declared outside this block because packet, and each piece cut from it in the
    // loop, points into its memory.
    if (!m_restartCarry.isEmpty()) {
        joined = m_restartCarry + packet.toByteArray();
        m_restartCarry.clear();
        packet = joined;
    }
    int restarts = 0;
    for (;;) {
        // Tested only after a restart in this same read. If what is left is shorter than the mark
        // and matches its beginning, it is kept and put in front of the next read, to be judged
        // together with the bytes that follow.
        if (restarts > 0 && packet.size() < LocalStreamReader::RESET.size()
            && LocalStreamReader::RESET.startsWith(packet)) {
            m_restartCarry = packet.toByteArray();
            return;
        }
        qsizetype skip = 0;
        // Moves on only while two marks stand side by side, so the last of a run remains. With
        // three marks and then text, two are skipped and the third clears the screen once.
        while (packet.sliced(skip).startsWith(LocalStreamReader::RESET)
               && packet.sliced(skip + LocalStreamReader::RESET.size()).startsWith(LocalStreamReader::RESET))
            skip += LocalStreamReader::RESET.size();
        packet = packet.sliced(skip);
        // packet goes in by value and comes back through the pointer as the bytes after the
        // restart, which the next round takes.
        if (!handleOnePacket(packet, &packet))
            return;
        // Counts restarts that leave bytes behind them: the 64th still passes and the 65th ends
        // the connection. A restart that ends the read has already returned above.
        if (++restarts > kMaxRestartsPerRead) {
            fail(QStringLiteral("The stream host restarted more than %1 times in one read; the connection was closed.\n"
                                "-Touch Reconnect to try again.")
                     .arg(kMaxRestartsPerRead));
            return;
        }
    }
}

bool TranscriptLocal::handleOnePacket(QByteArrayView packet, QByteArrayView *rest)
{
    if (!m_reader.tagComplete() && !packet.startsWith(LocalStreamReader::RESET)
        && !packet.contains(LocalStreamReader::REFUSAL)) {
        stenoCtrl->updateLineData(MSG_LOADING);
    }
    const LocalStreamReader::Step step = m_reader.read(packet);
    switch (step.kind) {
    case LocalStreamReader::Step::Restart:
        // Control and decoder are cleared together; otherwise new lines would be decoded on top of
        // the old document's state.
        stenoCtrl->clearStenoText();
        m_decoder->resetDoc();
        // A restart does not always ask for a new header. If the reader still has its tag, the
        // state stays as it was.
        if (!m_reader.tagComplete()) {
            setState(State::Header);
        }
        // step.start is the offset in this packet where the bytes after the restart begin.
        if (step.start < packet.size()) {
            *rest = packet.sliced(step.start);
            return true;
        }
        return false;
    case LocalStreamReader::Step::Refused:
        fail(MSG_PASSWORD);
        return false;
    case LocalStreamReader::Step::Error:
        fail(step.error);
        return false;
    case LocalStreamReader::Step::NeedMore:
        return false;
    case LocalStreamReader::Step::Stream:
        break;
    }
    // The read that completes the header may already carry stream bytes. The state must reach
    // History before they are shown, because showWhatCame does nothing in Header.
    if (step.headerCompleted) {
        sendClientInfo();
        btn_Reconnect->setVisible(false);
        stenoCtrl->setVisible(true);
        stenoCtrl->st_Main->setFocus();
        setState(State::History);
    }
    if (step.start < packet.size()) {
        decode(packet, step.start);
        // Both limits are checked after decoding and before showWhatCame. fail calls that itself,
        // so the lines decoded up to the limit are still shown.
        if (m_decoder->lineOverflow()) {
            fail(QStringLiteral("The stream host sent a line longer than %1 characters without ending it; "
                                "the connection was closed.\n-Touch Reconnect to try again.")
                     .arg(StenoDataProcessor::kMaxLineCodes));
            return false;
        }
        if (m_decoder->docFull()) {
            fail(QStringLiteral("The stream host sent more than %1 lines; the connection was closed and the lines "
                                "so far kept.\n-Touch Reconnect to try again.")
                     .arg(StenoDataProcessor::kMaxLines));
            return false;
        }
    }
    if (step.start < packet.size()) {
        showWhatCame();
    }
    return false;
}

void TranscriptLocal::decode(QByteArrayView packet, qsizetype start)
{
    if (m_reader.isBridge()) {
        m_decoder->bridgeDataHandler(packet, start);
    } else {
        m_decoder->processCaseview(packet, start);
    }
}

void TranscriptLocal::sendClientInfo()
{
    if (!m_reader.hostAcceptsClientData() || !m_socket) {
        return;
    }
    LocalRealtimeClientData info;
    info.setClientBrowser(shell::BrowserInfo::details());
    info.setClientFlashVersion(dev::DeviceInfo::runtimeName() + u' ' + dev::DeviceInfo::runtimeVersion());
    info.setClientOS(dev::DeviceInfo::osDescription());
    info.setClientType(LocalRealtimeClientData::CLIENT_TYPE_APP);
    info.setClientVersion(dev::DeviceInfo::appVersion());
    m_socket->write(info.xmlOutputString().toUtf8());
    m_socket->flush();
}

void TranscriptLocal::onDisconnected()
{
    // Qt reports a close by the host both as an error and as a disconnect, and onError sends the
    // first one here too. Once the state is Closed or Failed, no second popup opens.
    if (m_state == State::Failed || m_state == State::Closed) {
        return;
    }
    // The host closed: the lines stay on screen, and the user is told.
    showWhatCame();
    stenoCtrl->rows()->squeeze();
    stopListening();
    setState(State::Closed);
    btn_Reconnect->setVisible(true);
    showError(MSG_CLOSED);
}

void TranscriptLocal::onError(QAbstractSocket::SocketError error)
{
    if (error == QAbstractSocket::RemoteHostClosedError) {
        onDisconnected();
        return;
    }
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        fail(QStringLiteral("Nothing answers at %1 port %2.\n").arg(m_address.host).arg(m_address.port) + MSG_UNABLE);
        break;
    case QAbstractSocket::HostNotFoundError:
        fail(QStringLiteral("The stream host %1 was not found.\n").arg(m_address.host) + MSG_UNABLE);
        break;
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::UnfinishedSocketOperationError:
        fail(MSG_UNABLE);
        break;
    case QAbstractSocket::SocketAccessError:
    case QAbstractSocket::SslHandshakeFailedError:
        fail(QStringLiteral("An error has occurred while trying to connect. ")
             + QStringLiteral("Server may not be running or security policy file may be missing."));
        break;
    default:
        // The socket's text is taken before fail runs, since fail lets go of the socket.
        fail(m_socket ? m_socket->errorString() : MSG_UNABLE);
        break;
    }
}

void TranscriptLocal::showWhatCame()
{
    // The decoder stays quiet for the whole connection and what a read
    // brought is shown at its end, from the first line it changed on: one
    // rule numbers and marks every row, so neither the host's pauses nor
    // where TCP cuts the stream change a row, and the last byte of a
    // backlog is on screen as soon as its read is decoded.
    if (m_decoder && (m_state == State::History || m_state == State::Live)) {
        m_decoder->handOver();
        // The first hand-over turns History into Live; later ones find Live already set and emit
        // nothing.
        setState(State::Live);
    }
}

void TranscriptLocal::fail(const QString &message)
{
    // Comes before the state change, because showWhatCame acts only in History or Live.
    showWhatCame();
    stenoCtrl->rows()->squeeze();
    stopListening();
    setState(State::Failed);
    // A transcript that has lines stays in view; an empty one makes way for
    // the message.
    if (stenoCtrl->rows()->length() <= 1) {
        stenoCtrl->setVisible(false);
    }
    btn_Reconnect->setVisible(true);
    showError(message);
}

void TranscriptLocal::stopListening()
{
    if (m_socket) {
        QTcpSocket *s = m_socket.data();
        // The member is cleared and the signals are cut before abort, which would otherwise run
        // onDisconnected and report a close by the host. The object is deleted later because this
        // code may be running inside one of its own signals.
        m_socket = nullptr;
        s->disconnect(this);
        s->abort();
        s->deleteLater();
        dev::KeepAwake::instance().setKeepAwake(false);
    }
    // Overwritten first, because clear alone would give the memory back with the password still in
    // it.
    m_password.fill('\0');
    m_password.clear();
}
