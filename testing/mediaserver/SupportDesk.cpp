/*
 * Scripts a ServerApplication as a help chat: the constructor installs the connect policy and the
 * two call handlers, and the client signals drive the rest. Whether a client is a guest or a
 * technician, and what it is called, is read from its connect command each time rather than
 * stored. m_accepted is the one piece of session state: a guest enters it through "sessionAccept",
 * and "sendMessage" checks it before relaying. What happens is also written to the log through
 * note().
 */
#include "SupportDesk.h"

#include "ServerClient.h"

namespace mediaserver {

SupportDesk::SupportDesk(ServerApplication &app, QString address, QString techName, QObject *parent)
    : QObject(parent), m_app(app), m_address(std::move(address)), m_techName(std::move(techName))
{
    m_app.setConnectPolicy([this](ServerClient &, const rtmp::Command &connect) {
        // The reject switch is tested first, so while it is set even a connect without a user name
        // gets m_rejectMessage and a log line.
        if (m_reject) {
            note(QStringLiteral("refused connect ") + connect.args.value(0)[u"userName"].toString());
            return ConnectDecision::rejected(m_rejectMessage);
        }
        if (connect.args.value(0)[u"userName"].toString().isEmpty())
            return ConnectDecision::rejected(QStringLiteral("No userName."));
        return ConnectDecision::accepted();
    });
    connect(&m_app, &ServerApplication::clientConnected, this, &SupportDesk::onConnected);
    connect(&m_app, &ServerApplication::clientDisconnected, this, &SupportDesk::onDisconnected);
    m_app.onCall(QStringLiteral("sessionAccept"), [this](ServerClient &from, const QList<amf::Value> &args) {
        if (isTechnician(&from))
            return CallAnswer::error(QStringLiteral("Technicians do not answer help requests."));
        // Anything but a real boolean true counts as a denial, a missing argument included.
        const bool accepted = args.value(0).isBool() && args.value(0).toBool();
        note(QStringLiteral("accept %1 %2").arg(nameOf(&from), accepted ? QStringLiteral("true") : QStringLiteral("false")));
        // Accepting twice leaves a single entry.
        if (accepted && !m_accepted.contains(&from))
            m_accepted.append(&from);
        toTechnicians(QStringLiteral("receiveStatus"), {accepted ? QStringLiteral("Accepted.") : QStringLiteral("Denied.")});
        if (accepted && !m_greeting.isEmpty())
            from.call(QStringLiteral("receiveMessage"), {QStringLiteral("<b>%1:</b> %2").arg(m_techName, m_greeting)});
        return CallAnswer::result();
    });
    m_app.onCall(QStringLiteral("sendMessage"), [this](ServerClient &from, const QList<amf::Value> &args) {
        // A text that is not a string becomes empty here and is refused by the next check.
        const QString text = args.value(0).isString() ? args.value(0).toString() : QString();
        // Technicians may speak without having accepted anything; guests must be in m_accepted.
        if (text.isEmpty() || (!isTechnician(&from) && !m_accepted.contains(&from))) {
            note(QStringLiteral("refused message from ") + nameOf(&from));
            return CallAnswer::error(QStringLiteral("Not in a help session."));
        }
        // Only the log line is cut to 200 characters; the text relayed below is whole.
        note(QStringLiteral("message %1 %2").arg(nameOf(&from), text.left(200)));
        const QString line = QStringLiteral("<b>%1:</b> %2").arg(nameOf(&from), text);
        for (ServerClient *c : m_app.clients())
            c->call(QStringLiteral("receiveMessage"), {line});
        return CallAnswer::result();
    });
}

QString SupportDesk::nameOf(const ServerClient *client)
{
    return client->connectCommand().args.value(0)[u"userName"].toString();
}

bool SupportDesk::isTechnician(const ServerClient *client)
{
    // Any non-zero number marks a technician, a negative one as well.
    return client->connectCommand().args.value(0)[u"CU_ID"].toDouble() != 0;
}

void SupportDesk::note(const QString &line)
{
    m_log << line;
    emit noted(line);
}

void SupportDesk::setRejectGuests(bool reject, const QString &message)
{
    m_reject = reject;
    m_rejectMessage = message;
}

ServerSharedObject *SupportDesk::statusLog()
{
    // A temporary object is dropped once its last subscriber leaves, so the filter is set at every
    // call here instead of once in the constructor.
    ServerSharedObject *so = m_app.useSharedObject(kStatusLog, false);
    // Each participant writes only the slot of its own name.
    so->setWriteFilter([](ServerClient &writer, const QString &slot, const amf::Value &) { return slot == nameOf(&writer); });
    return so;
}

void SupportDesk::onConnected(ServerClient *client)
{
    client->setUserId(nameOf(client));
    note(QStringLiteral("connect %1 %2").arg(isTechnician(client) ? QStringLiteral("technician") : QStringLiteral("guest"), nameOf(client)));
    // Called for its effect, not its result: the log object has its write filter in place from the
    // time a client connects.
    statusLog();
}

void SupportDesk::onDisconnected(ServerClient *client)
{
    const bool tech = isTechnician(client);
    // The leaving client goes, and with it any entries whose client has already been destroyed and
    // left a null pointer.
    m_accepted.removeAll(client);
    m_accepted.removeAll(nullptr);
    note(QStringLiteral("disconnect %1 %2").arg(tech ? QStringLiteral("technician") : QStringLiteral("guest"), nameOf(client)));
    // Each side hears only of the other: guests are told about a technician, technicians about a
    // guest.
    if (tech)
        toGuests(QStringLiteral("receiveStatus"), {QStringLiteral("Tech has disconnected.")});
    else
        toTechnicians(QStringLiteral("receiveStatus"), {QStringLiteral("Guest has disconnected.")});
}

int SupportDesk::beginHelp(ServerApplication &meeting, const QString &guestId)
{
    note(QStringLiteral("begin help for ") + guestId);
    return meeting.relay({amf::Value(guestId)}, QStringLiteral("beginTechHelpSession"), amf::Value::list({m_address, m_techName}));
}

bool SupportDesk::vouches(const amf::Value &request) const
{
    const QList<amf::Value> &items = request.items();
    // The size is checked first because items[1] is read below.
    if (items.size() < 2 || items[0].toString() != m_address)
        return false;
    // The named technician must be a connected client. The scripted one is not a client, so its
    // name alone does not make a request valid: [address, "Tess Tech"] passes only if a technician
    // connected under that name.
    for (ServerClient *c : m_app.clients())
        if (isTechnician(c) && nameOf(c) == items[1].toString())
            return true;
    return false;
}

QList<ServerClient *> SupportDesk::guests() const
{
    QList<ServerClient *> out;
    for (ServerClient *c : m_app.clients())
        if (!isTechnician(c))
            out << c;
    return out;
}

ServerClient *SupportDesk::guest(const QString &name) const
{
    // If several guests share a name, the first in the order of clients() is returned; with no
    // match the result is null.
    for (ServerClient *c : guests())
        if (nameOf(c) == name)
            return c;
    return nullptr;
}

void SupportDesk::toGuests(const QString &name, const QList<amf::Value> &args)
{
    for (ServerClient *c : guests())
        c->call(name, args);
}

void SupportDesk::toTechnicians(const QString &name, const QList<amf::Value> &args)
{
    for (ServerClient *c : m_app.clients())
        if (isTechnician(c))
            c->call(name, args);
}

void SupportDesk::techSays(const QString &text)
{
    sendLine(QStringLiteral("<b>%1:</b> %2").arg(m_techName, text));
}

void SupportDesk::sendLine(const QString &line)
{
    // Reaches guests only. A connected technician does not see the scripted technician's lines,
    // unlike those relayed by "sendMessage".
    toGuests(QStringLiteral("receiveMessage"), {line});
}

void SupportDesk::sendStatus(const QString &text)
{
    toGuests(QStringLiteral("receiveStatus"), {text});
}

void SupportDesk::setTechTyping(const QString &value)
{
    // setSlot() is the server-side write and does not consult the write filter, so the desk can
    // set a slot that belongs to no client.
    statusLog()->setSlot(m_techName, value);
}

void SupportDesk::techLeaves()
{
    note(QStringLiteral("technician leaves"));
    // The slot is overwritten and not removed, so subscribers get a change event instead of a
    // removal.
    setTechTyping(QString());
    sendStatus(QStringLiteral("Tech has disconnected."));
}

} // namespace mediaserver
