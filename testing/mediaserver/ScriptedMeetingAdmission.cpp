// The scripted meeting's admission: matching a connecting client to a
// participant, host rights from the web session, waiting for the host,
// refusals, the name change of a duplicate name, departures and the
// in-meeting host login.
#include "ScriptedMeeting.h"

#include "ServerClient.h"

#include <QCryptographicHash>

namespace mediaserver {

using amf::Value;

// Name and flags are read from the first extra argument of the connect command, which the client
// keeps for its lifetime, so admitAs() can read the same record again after a rename.
void ScriptedMeeting::onConnected(ServerClient *client)
{
    // A carrier makes calls and leaves: no seat, no meeting data.
    if (client->connectCommand().args.value(0)[u"CarrierOnly"].toBool()) {
        note(QStringLiteral("carrier connected"));
        return;
    }
    admitAs(client, client->connectCommand().args.value(0)[u"UserName"].toString());
}

// Until a callback is set here, mayRelay() refuses "beginTechHelpSession" from everyone, hosts
// included.
void ScriptedMeeting::setTechSupport(std::function<bool(const amf::Value &request)> vouch)
{
    m_techSupport = std::move(vouch);
}

bool ScriptedMeeting::mayRelay(ServerClient &from, const QString &method, const amf::Value &argument)
{
    // A help session begins only when the support desk vouches for the
    // request; otherwise a seated participant relays as before, and a carrier
    // (whose host flag is its own claim) relays nothing else.
    const bool allowed = method == u"beginTechHelpSession" ? m_techSupport && m_techSupport(argument)
                                                           : !userIdOf(&from).isEmpty();
    if (!allowed)
        note(QStringLiteral("refused remoteFunction %1").arg(method));
    return allowed;
}

// Runs at connect and again from "setUserName" for a client parked over a duplicate name. The
// order matters: the name check comes before a record is claimed, host rights are settled before
// the deny and wait gates because a host passes both, and seat() comes last.
void ScriptedMeeting::admitAs(ServerClient *client, const QString &name)
{
    // Names are compared with seated users, not with those waiting or refused. If a waiting client
    // already holds "Ann", a second "Ann" passes here, and the search below skips the claimed
    // record and makes a guest.
    for (const QString &id : std::as_const(m_present)) {
        if (m_users[id][u"UserName"].toString() == name) {
            // The client stays connected without a seat until it names itself anew ("setUserName").
            note(QStringLiteral("duplicate name %1").arg(name));
            // Parked so that "setUserName" can tell a first admission from a rename inside the
            // meeting. For "Ann" the client is offered "Ann 2"; if it takes that and the name is
            // in use too, the next offer is "Ann 2 2".
            m_renaming.append(client);
            client->call(QStringLiteral("changeDuplicateUserName"), {name + QStringLiteral(" 2")});
            return;
        }
    }
    QString userId;
    // A record can be claimed when its user is neither seated nor tied to a connection. Guest
    // records stay in m_users after their client leaves, so a guest who comes back under the same
    // name gets the same id.
    for (const auto &m : m_users.members()) {
        if (m.second[u"UserName"].toString() == name && !m_present.contains(m.first) && !m_clients.contains(m.first)) {
            userId = m.first;
            break;
        }
    }
    if (userId.isEmpty()) {
        userId = QStringLiteral("g-%1").arg(m_nextGuest++);
        // The fixture's guest record is a template. The id, name and host flag are set over it,
        // while other fields, such as "admission", carry through and take effect below.
        Value guest = m_fixture[u"guest"].isRecord() ? m_fixture[u"guest"] : Value::record();
        guest.set(QStringLiteral("id"), userId);
        guest.set(QStringLiteral("UserName"), name);
        guest.set(QStringLiteral("IsHost"), false);
        m_users.set(userId, guest);
    }
    // Replaces the connection number the client has as its default id, so relayed calls that
    // target this user id find the connection.
    client->setUserId(userId);
    m_clients.insert(userId, client);

    // A host flag counts only with a web session that logged in as host.
    const Value info = client->connectCommand().args.value(0);
    // The flag and the session are both needed: a known session without the flag changes nothing,
    // and a flag without a known session is noted while admission goes on as for a normal user.
    if (info[u"IsHost"].toBool() && !isHost(userId)) {
        const QString session = info[u"phpsession"].toString();
        if (!session.isEmpty() && m_hostSessions.contains(session)) {
            setField(userId, QStringLiteral("IsHost"), true);
            note(QStringLiteral("host %1 by web session").arg(userId));
        } else {
            note(QStringLiteral("host flag without a host session from %1").arg(userId));
        }
    }

    const QString admission = m_users[userId][u"admission"].toString();
    // A refused client keeps its connection and its m_clients entry but gets no seat, so its
    // record is not handed to another client of the same name in the meantime.
    if (admission == QLatin1String("deny") && !isHost(userId)) {
        note(QStringLiteral("refused %1").arg(userId));
        client->call(QStringLiteral("hostApproval"), {false, m_users[userId][u"denyReason"].toString()});
        return;
    }
    // The client stays in m_waiting until admit() decides or it disconnects; until then it is not
    // in m_present.
    if (admission == QLatin1String("wait") && !isHost(userId)) {
        note(QStringLiteral("waiting %1").arg(userId));
        m_waiting.append(userId);
        client->call(QStringLiteral("waitForHost"), {});
        return;
    }
    seat(client, userId);
}

void ScriptedMeeting::trustHostSession(const QString &session)
{
    if (!session.isEmpty() && !m_hostSessions.contains(session))
        m_hostSessions.append(session);
}

void ScriptedMeeting::admit(const QString &userId, bool approved, const QString &reason)
{
    ServerClient *client = clientOf(userId);
    // Taking the id off the waiting list is part of the test, so a second decision for the same
    // user ends in the note. A rejection also uses up the entry, and the client then stays
    // connected without a seat.
    if (!m_waiting.removeOne(userId) || !client)
        return note(QStringLiteral("admit: %1 is not waiting").arg(userId));
    client->call(QStringLiteral("hostApproval"), {approved, reason});
    if (approved)
        seat(client, userId);
}

void ScriptedMeeting::seat(ServerClient *client, const QString &userId)
{
    // The order number and the m_present entry come before any sending, so that the newcomer's own
    // record, with its ConnOrder, is part of the lists sent below. The signal comes last, when the
    // user is fully seated.
    setField(userId, QStringLiteral("ConnOrder"), Value(m_nextOrder++));
    m_present.append(userId);
    sendInitialData(client, userId);
    callPresent(QStringLiteral("receiveUserList"), {userList()}, client);
    callPresent(QStringLiteral("receiveAllUsers"), {recordsFor({userId})}, client);
    note(QStringLiteral("joined %1").arg(userId));
    emit joined(userId);
}

void ScriptedMeeting::sendInitialData(ServerClient *client, const QString &userId)
{
    const Value perms = m_users[userId][u"Permissions"];
    client->call(QStringLiteral("receiveInitMeetVars"),
                 {userList(), recordsFor(m_present), m_info, m_state, userId, Value::list(), truthy(perms[u"hasSWVideo"]),
                  truthy(perms[u"hasSWAudio"]), false, m_fixture[u"phoneBridge"].toString()});
}

void ScriptedMeeting::onDisconnected(ServerClient *client)
{
    m_renaming.removeAll(client);
    m_renaming.removeAll(nullptr);
    const QString userId = userIdOf(client);
    if (userId.isEmpty())
        return;
    m_clients.remove(userId);
    m_waiting.removeOne(userId);
    // A client that was waiting or refused was never announced, so it goes without a message to
    // the others. For a seated one the id is removed first, which keeps it out of the user list
    // sent below.
    if (!m_present.removeOne(userId))
        return;
    note(QStringLiteral("left %1").arg(userId));
    callPresent(QStringLiteral("deleteUser"), {userId, false});
    callPresent(QStringLiteral("receiveUserList"), {userList()});
    emit left(userId);
}

void ScriptedMeeting::installAdmissionCalls()
{
    m_app.onCall(QStringLiteral("setUserName"), [this](ServerClient &c, const QList<Value> &a) {
        const QString name = a.value(0).toString().trimmed();
        note(QStringLiteral("new name %1").arg(name));
        // Checked before m_renaming is touched, so a parked client that sends a blank name stays
        // parked and can try again.
        if (name.isEmpty())
            return CallAnswer::error(QStringLiteral("A name is needed."));
        // The entry must go before admitAs() runs: if the new name is taken as well, admitAs()
        // parks the client again, and a later removal would lose that entry.
        if (m_renaming.removeAll(&c) > 0) {
            admitAs(&c, name); // admission again, under the new name
            return CallAnswer::result();
        }
        const QString id = userIdOf(&c);
        if (!m_present.contains(id))
            return CallAnswer::error(QStringLiteral("Not in the meeting."));
        setField(id, QStringLiteral("UserName"), name);
        callPresent(QStringLiteral("receiveUserList"), {userList()});
        return CallAnswer::result();
    });
    m_app.onCall(QStringLiteral("doMobileHostLogin"), [this](ServerClient &c, const QList<Value> &a) {
        // As the real server checks it: the host's stored password, bound to
        // the caller's own id, each character's low 8 bits, lowercase hex.
        const QString id = userIdOf(&c);
        const Value &logins = m_fixture[u"hostLogins"];
        const QString name = a.value(0).toString();
        const QString joined = id + u':' + logins[name].toString();
        QByteArray bytes;
        // One byte for each UTF-16 unit: U+00E9 becomes the single byte E9, where UTF-8 would give
        // two, and U+0141 becomes 41. With another encoding the hash would differ for passwords
        // outside ASCII.
        for (QChar ch : joined)
            bytes.append(char(ch.unicode() & 0xFF));
        const QByteArray expected = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
        // The login name must exist in the fixture before hashes are compared, and the caller must
        // be seated, so a waiting client cannot become host this way.
        const bool success = !id.isEmpty() && m_present.contains(id) && logins.contains(name) && a.value(1).isString()
                             && a.value(1).toString().toLatin1() == expected;
        if (success)
            setField(id, QStringLiteral("IsHost"), true);
        note(QStringLiteral("host login %1 %2").arg(id, success ? QStringLiteral("accepted") : QStringLiteral("refused")));
        // The outcome travels as a separate call, sent before the answer to the login call itself,
        // which is a plain result in both cases.
        c.call(QStringLiteral("receiveMobileHostLoginResult"), {success ? "Success" : "Failed"});
        return CallAnswer::result();
    });
}

} // namespace mediaserver
