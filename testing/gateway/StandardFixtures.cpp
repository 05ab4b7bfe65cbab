/*
 * Plays the web service for standard meetings on test gateways: one function scripts the meeting
 * search, the other the account, registrant, host login and meeting property calls. Handlers work
 * on copies of the account and meetings taken when scripted, and turn them into records through
 * the static builders. The state that changes between calls is the set of sessions logged in as
 * host, which doLogin fills and authLevel reads. A host login needs the session id first, because
 * the password digest is made from it.
 */
#include "StandardFixtures.h"

#include <QCryptographicHash>
#include <QSet>
#include <memory>

namespace testgateway {

namespace {
const QString kMain = QStringLiteral("meeting.Main");
const QString kGuest = QStringLiteral("meeting.Guest");

// The records carry switches as the strings "1" and "0", not as booleans. The literals have static
// lifetime, so the pointer stays valid.
const char *flag(bool on)
{
    return on ? "1" : "0";
}

// The result points into the given list and is null when no id matches. Handlers pass their own
// captured list, which keeps the pointer good for the length of the call.
const StandardMeeting *byId(const QList<StandardMeeting> &meetings, qint64 id)
{
    for (const StandardMeeting &m : meetings)
        if (m.meetingId == id)
            return &m;
    return nullptr;
}
} // namespace

// Order counts, because checkPropertiesRequest compares the whole list. A name added here must be
// added to properties() as well if the answer is to cover it.
const QStringList &StandardFixtures::expectedPropList()
{
    static const QStringList names{
        "Meet_Name",           "Meet_ExitURL",          "Meet_EnableJoin",         "Meet_MSDomain",
        "Meet_MSApplication",  "EdgeMSDomain",          "Meet_MSDefaultProtocol",  "Meet_MSDefaultPort",
        "Meet_Password",       "Meet_DefaultUserPerms", "Meet_NoiseCancelCtrl",    "Meet_DefaultVidLayout",
        "Meet_EnableChat",     "Meet_EnableUserList",   "Meet_RequireRegistration", "Meet_EnableMicToggleApp",
        "Meet_DefaultMicStatusApp", "Meet_FilterGuestList", "Meet_AutoHideUserName", "Meet_RestrictVideoToHost",
        "Meet_RestrictAudioToHost"};
    return names;
}

amf::Value StandardFixtures::listing(const StandardMeeting &m)
{
    return amf::Value::record({{"Meet_ID", m.meetingId},
                               {"Meet_Name", m.name},
                               {"Acc_Domain", m.accountDomain},
                               {"Meet_ScheduledDateTime", m.scheduled},
                               {"Meet_EnableMeetingList", flag(m.listed)},
                               {"security", m.security},
                               {"requireRegPass", flag(m.requireRegPass)},
                               {"AL_EnableRecording", flag(m.recordingNotice)}});
}

// Combines the settings a test can vary with fixed ones, such as the id and the date and time
// masks.
amf::Value StandardFixtures::account(const StandardAccount &a)
{
    return amf::Value::record({{"Acc_ID", 7},
                               {"Acc_AccountName", a.name},
                               {"Acc_Domain", a.domain},
                               {"Acc_EnableLogin", flag(a.enableLogin)},
                               {"Acc_UseSSL", "0"},
                               {"Acc_SkinRelativeURL", a.skinRelativeUrl},
                               {"Acc_HomePage", a.homePage},
                               {"Acc_ShowEULACheck", flag(a.licenceCheck)},
                               {"Acc_GuestEULA", a.licence},
                               {"Acc_VidLayoutOptions", a.videoLayouts},
                               {"Acc_WBoardOptions", a.whiteboardOptions},
                               {"Acc_EnableRegRemindEmail", flag(a.regReminder)},
                               {"Acc_DateMask", "MMM D YYYY"},
                               {"Acc_TimeMask", "L:NN A"},
                               {"Acc_MSClientToServer", 400}});
}

// Answers the names in expectedPropList() plus "UseEdgeOrigin" and "Acc_MSEncrypt", which are not
// asked for. Value types are mixed: a port of 1935 goes out as the string "1935", while those two
// extras are a boolean and a number. The edge host is the same as the media-server host.
amf::Value StandardFixtures::properties(const StandardMeeting &m)
{
    return amf::Value::record({{"Meet_Name", m.name},
                               {"Meet_ExitURL", m.exitUrl},
                               {"Meet_EnableJoin", flag(m.enableJoin)},
                               {"Meet_MSDomain", m.msHost},
                               {"Meet_MSApplication", m.msApplication},
                               {"EdgeMSDomain", m.msHost},
                               {"UseEdgeOrigin", false},
                               {"Meet_MSDefaultProtocol", "rtmp"},
                               {"Meet_MSDefaultPort", QString::number(m.msPort)},
                               // The web service hands the meeting password to the media server, not to guests.
                               {"Meet_Password", ""},
                               {"Meet_DefaultUserPerms", "ReceiveAudio, ReceiveVideo, Chat"},
                               {"Meet_NoiseCancelCtrl", "0"},
                               {"Meet_DefaultVidLayout", "Fit"},
                               {"Meet_EnableChat", flag(m.enableChat)},
                               {"Meet_EnableUserList", flag(m.enableUserList)},
                               {"Meet_RequireRegistration", flag(m.requireRegistration)},
                               {"Meet_EnableMicToggleApp", flag(m.micToggle)},
                               {"Meet_DefaultMicStatusApp", flag(m.micOnAtStart)},
                               {"Meet_FilterGuestList", flag(m.filterGuestList)},
                               {"Meet_AutoHideUserName", flag(m.autoHideUserName)},
                               {"Meet_RestrictVideoToHost", flag(m.restrictVideoToHost)},
                               {"Meet_RestrictAudioToHost", flag(m.restrictAudioToHost)},
                               {"Acc_MSEncrypt", 0}});
}

// Returns the first mismatch as text for the fault, or an empty string when the request is right.
QString StandardFixtures::checkPropertiesRequest(const amf::Value &r, const StandardMeeting &m)
{
    if (!r.isRecord())
        return QStringLiteral("the request is not a record");
    if (r.get(u"meetID").toInt() != m.meetingId)
        return QStringLiteral("meetID %1, expected %2").arg(r.get(u"meetID").toString()).arg(m.meetingId);
    // The mere presence of either key is refused, whatever its value, since they belong to
    // deposition requests.
    for (const char16_t *deposition : {u"chatGID", u"dskey"})
        if (r.contains(deposition))
            return QStringLiteral("%1 in a standard meeting's request").arg(QString::fromUtf16(deposition));
    QStringList names;
    for (const amf::Value &n : r.get(u"propList").items())
        names << n.toString();
    // A missing, extra or swapped name fails, and the message lists what was received.
    if (names != expectedPropList())
        return QStringLiteral("propList %1").arg(names.join(u','));
    return {};
}

// MD5 over id, colon and password, as lower-case hex: session "s1" with password "pw" hashes
// "s1:pw". The client has to build the same string from the id that getSessionID gave it.
QString StandardFixtures::digest(const QString &id, const QString &password)
{
    return QString::fromLatin1(QCryptographicHash::hash((id + u':' + password).toLatin1(), QCryptographicHash::Md5).toHex());
}

void StandardFixtures::scriptSearch(TestGateway &dataServer, const QList<StandardMeeting> &meetings)
{
    dataServer.handle(kMain, QStringLiteral("appFindMeetingsByDomain"), [meetings](const remoting::RemotingRequest &r) {
        if (r.arguments.size() != 2)
            return ScriptedAnswer::runtimeFault(QStringLiteral("appFindMeetingsByDomain takes a domain and a meeting id"));
        const QString domain = r.arguments[0].toString();
        const QString id = r.arguments[1].toString();
        amf::Value rows = amf::Value::list();
        // The domain must match in either case. A listed meeting is then returned whatever id was
        // asked for, an unlisted one on its exact id. With 11 listed and 12 and 13 unlisted,
        // asking for "12" gives 11 and 12.
        for (const StandardMeeting &m : meetings)
            if (m.accountDomain.compare(domain, Qt::CaseInsensitive) == 0 && (QString::number(m.meetingId) == id || m.listed))
                rows.append(listing(m));
        // No match gives an empty list, not a fault.
        return ScriptedAnswer::value(rows);
    });
}

// Later changes to the caller's account or meetings do not reach the handlers. hostLoggedIn may be
// empty; otherwise it receives the session id after each successful login.
void StandardFixtures::scriptGateway(TestGateway &gateway, const StandardAccount &account, const QList<StandardMeeting> &meetings,
                                     std::function<void(const QString &)> hostLoggedIn)
{
    // Shared by the doLogin and authLevel handlers, which are copied into the gateway; a plain set
    // captured by value would leave each with its own. Each call of this function starts with no
    // hosts.
    auto hostSessions = std::make_shared<QSet<QString>>();
    gateway.handle(kGuest, QStringLiteral("getAccount"), [account](const remoting::RemotingRequest &r) {
        // value(0) yields a default value when the call has no arguments, where indexing would be
        // out of range.
        if (r.arguments.value(0).toString().compare(account.domain, Qt::CaseInsensitive) != 0)
            return ScriptedAnswer::runtimeFault(QStringLiteral("No account for %1").arg(r.arguments.value(0).toString()));
        // The class name is needed because the captured account hides the function of the same
        // name.
        return ScriptedAnswer::value(StandardFixtures::account(account));
    });
    gateway.handle(QStringLiteral("meeting.Registration"), QStringLiteral("registrantAttend"), [meetings](const remoting::RemotingRequest &r) {
        if (r.arguments.size() != 3)
            return ScriptedAnswer::runtimeFault(QStringLiteral("registrantAttend takes the meeting id, the e-mail and the password"));
        const StandardMeeting *m = byId(meetings, r.arguments[0].toInt());
        if (!m)
            return ScriptedAnswer::runtimeFault(QStringLiteral("no such meeting"));
        const QString email = r.arguments[1].toString();
        // The first registrant with the address decides the answer. Its password is checked where
        // the meeting requires one, and then its own scripted answer is returned, so a test can
        // pick the outcome per registrant.
        for (const Registrant &g : m->registrants) {
            if (g.email.compare(email, Qt::CaseInsensitive) != 0)
                continue;
            if (m->requireRegPass && g.password != r.arguments[2].toString())
                return ScriptedAnswer::value(QStringLiteral("Password is incorrect."));
            return ScriptedAnswer::value(g.answer);
        }
        return ScriptedAnswer::value(QStringLiteral("No registration record found."));
    });
    // handleCall passes the recorded call, which carries the web session; the plain handle
    // callbacks see just the request.
    gateway.handleCall(kMain, QStringLiteral("getSessionID"), [](const RecordedCall &call) {
        return ScriptedAnswer::value(call.session);
    });
    gateway.handleCall(kMain, QStringLiteral("authLevel"), [hostSessions](const RecordedCall &call) {
        return ScriptedAnswer::value(hostSessions->contains(call.session) ? QStringLiteral("host") : QStringLiteral("guest"));
    });
    gateway.handleCall(kMain, QStringLiteral("doLogin"), [account, hostSessions, hostLoggedIn](const RecordedCall &call) {
        const QList<amf::Value> &a = call.request.arguments;
        if (a.size() != 4 || a[3].toString() != u"host")
            return ScriptedAnswer::runtimeFault(QStringLiteral("doLogin takes the domain, the user name, the digest and \"host\""));
        // The domain is compared without regard to case, the user name and digest exactly. The
        // digest is recomputed from this call's session, so one made for session "s1" fails when
        // sent in "s2".
        const bool ok = a[0].toString().compare(account.domain, Qt::CaseInsensitive) == 0 && a[1].toString() == account.hostUser
                        && a[2].toString() == digest(call.session, account.hostPassword);
        // Wrong credentials are a normal "Failed" result; the fault above is for a malformed call.
        if (!ok)
            return ScriptedAnswer::value(QStringLiteral("Failed"));
        // Marked before the callback runs, so an authLevel request made from it already gets
        // "host".
        hostSessions->insert(call.session);
        if (hostLoggedIn)
            hostLoggedIn(call.session);
        return ScriptedAnswer::value(QStringLiteral("Success"));
    });
    gateway.handle(kGuest, QStringLiteral("getMeetingProperties"), [meetings](const remoting::RemotingRequest &r) {
        if (r.arguments.size() != 1)
            return ScriptedAnswer::runtimeFault(QStringLiteral("getMeetingProperties takes one record"));
        const StandardMeeting *m = byId(meetings, r.arguments[0].get(u"meetID").toInt());
        if (!m)
            return ScriptedAnswer::runtimeFault(QStringLiteral("no such meeting"));
        // byId() matched on the same meetID, so what can still fail here is a deposition key or
        // the property list, reported for example as "bad request: chatGID in a standard meeting's
        // request".
        const QString wrong = checkPropertiesRequest(r.arguments[0], *m);
        return wrong.isEmpty() ? ScriptedAnswer::value(properties(*m)) : ScriptedAnswer::runtimeFault(QStringLiteral("bad request: ") + wrong);
    });
}

} // namespace testgateway
