/*
 * Scripts a gateway and a dashboard to play the server side of joining a deposition. The key goes
 * through directLogin or validateDepoToken, which hand out names and ids; getMeetingProperties
 * then takes those ids back and checks them before answering. All answers derive from the same
 * DepositionMeeting records, so the values a client receives in one step are the ones expected in
 * the next.
 */
#include "DepositionFixtures.h"

namespace testgateway {

namespace {
const QString kGuest = QStringLiteral("meeting.Guest");

// Returns a pointer into the given list, valid while that list lives unchanged, or null when no
// key matches. With duplicate keys the first meeting wins.
const DepositionMeeting *byKey(const QList<DepositionMeeting> &meetings, const QString &key)
{
    for (const DepositionMeeting &m : meetings)
        if (m.key == key)
            return &m;
    return nullptr;
}

const DepositionMeeting *byId(const QList<DepositionMeeting> &meetings, int id)
{
    for (const DepositionMeeting &m : meetings)
        if (m.meetingId == id)
            return &m;
    return nullptr;
}

} // namespace

// checkPropertiesRequest() compares against this list as a whole, so both the names and their
// order are part of the expected request.
const QStringList &DepositionFixtures::expectedPropList()
{
    static const QStringList names{
        "Meet_Name",          "Meet_EnableJoin",       "Meet_MSDomain",        "Meet_MSApplication",
        "EdgeMSDomain",       "Meet_MSDefaultProtocol", "Meet_MSDefaultPort",  "Meet_DefaultUserPerms",
        "Meet_NoiseCancelCtrl", "Meet_DefaultVidLayout", "Meet_EnableChat",    "Meet_EnableUserList",
        "Meet_EnableDepo",    "Meet_RequireRegistration"};
    return names;
}

// Values keep differing types on purpose of the record's readers: Acc_ID is a number, while
// Acc_UseSSL is the text "0".
amf::Value DepositionFixtures::account(const QString &skinRelativeUrl)
{
    return amf::Value::record({{"Acc_ID", 7},
                               {"Acc_AccountName", "Acme Reporting"},
                               {"Acc_UseSSL", "0"},
                               {"Acc_SkinRelativeURL", skinRelativeUrl},
                               {"Acc_MSClientToServer", 400}});
}

amf::Value DepositionFixtures::validation(const DepositionMeeting &m)
{
    amf::Value v = amf::Value::record({{"name", m.inviteName}, {"Meet_ID", m.meetingId}, {"canRecord", "1"}});
    // Without a chat id the field is left out altogether instead of being sent as 0 or null, so a
    // client has to cope with its absence.
    if (m.withChatId)
        v.set(QStringLiteral("chatID"), m.chatGroup);
    return v;
}

amf::Value DepositionFixtures::properties(const DepositionMeeting &m)
{
    // Several numbers and flags travel as text: a port of 1935 is sent as "1935", and enableJoin
    // becomes "1" or "0". Meet_EnableChat and its neighbours are real numbers, and UseEdgeOrigin
    // is a real boolean. Both domain fields carry the same host, so either one leads a client to
    // the same media server.
    return amf::Value::record({{"Meet_Name", m.meetingName},
                               {"Meet_EnableJoin", m.enableJoin ? "1" : "0"},
                               {"Meet_MSDomain", m.msHost},
                               {"Meet_MSApplication", m.msApplication},
                               {"EdgeMSDomain", m.msHost},
                               {"UseEdgeOrigin", false},
                               {"Meet_MSDefaultProtocol", "rtmp"},
                               {"Meet_MSDefaultPort", QString::number(m.msPort)},
                               {"Meet_DefaultUserPerms", "ReceiveAudio, ReceiveVideo"},
                               {"Meet_DefaultVidLayout", "Fit"},
                               {"Meet_EnableChat", 1},
                               {"Meet_EnableUserList", 1},
                               {"Meet_EnableDepo", 1},
                               {"Acc_MSEncrypt", 0},
                               {"Guest_Email", "ann@witness.example"},
                               {"DCG_Name", m.chatGroupName},
                               {"DCG_ReceiveSteno", "1"},
                               {"DCG_ExportSteno", "0"},
                               {"DCG_ReceiveAudio", "1"},
                               {"DCG_ReceiveVideo", "1"},
                               {"DCG_HasGroupChat", "1"},
                               {"DCG_CanDownload", "0"},
                               {"DCG_HasVOIP", "1"},
                               {"DCG_HasVideo", "1"},
                               {"DCG_CanExhibit", "0"},
                               {"DCG_CanDownloadSubmitted", "0"}});
}

// Answers an empty string when the request fits, otherwise the first mismatch found, so later ones
// stay hidden until it is cured. The unnamed flag has no influence on the result.
QString DepositionFixtures::checkPropertiesRequest(const amf::Value &r, const DepositionMeeting &m, bool)
{
    if (!r.isRecord())
        return QStringLiteral("the request is not a record");
    if (r.get(u"meetID").toInt() != m.meetingId)
        return QStringLiteral("meetID %1, expected %2").arg(r.get(u"meetID").toString()).arg(m.meetingId);
    // Group 0 counts as no group. With withChatId set and chatGroup 12 the request must carry
    // chatGID 12; with chatGroup 0 it must leave the field out, although validation() did send a
    // chatID of 0.
    const bool wantGroup = m.withChatId && m.chatGroup != 0;
    // Comparing presence with wantGroup catches a missing chatGID as well as an unexpected one;
    // the value is compared when a group is wanted.
    if (r.contains(u"chatGID") != wantGroup || (wantGroup && r.get(u"chatGID").toInt() != m.chatGroup))
        return QStringLiteral("chatGID %1").arg(r.get(u"chatGID").toString());
    if (r.get(u"dskey").toString() != m.key)
        return QStringLiteral("dskey does not match");
    QStringList names;
    for (const amf::Value &n : r.get(u"propList").items())
        names << n.toString();
    // An exact list comparison: a missing, extra, repeated or reordered name fails, and the
    // message shows the list received.
    if (names != expectedPropList())
        return QStringLiteral("propList %1").arg(names.join(u','));
    return {};
}

// The handlers capture the meeting list by value, so they outlast the caller's list and do not see
// later changes to it. To serve other meetings, script the gateway again.
void DepositionFixtures::scriptGateway(TestGateway &gateway, const QList<DepositionMeeting> &meetings,
                                       const QString &skinRelativeUrl)
{
    gateway.script(kGuest, QStringLiteral("getAccount"), ScriptedAnswer::value(account(skinRelativeUrl)));
    gateway.handle(kGuest, QStringLiteral("validateDepoToken"), [meetings](const remoting::RemotingRequest &r) {
        // A wrong call shape is a fault, whereas an unknown key below is answered with a plain
        // false, so a test can tell a malformed call from a refused key.
        if (r.arguments.size() != 2 || r.arguments[1].toInt() != 1)
            return ScriptedAnswer::runtimeFault(QStringLiteral("validateDepoToken takes the key and 1"));
        const DepositionMeeting *m = byKey(meetings, r.arguments[0].toString());
        return m ? ScriptedAnswer::value(validation(*m)) : ScriptedAnswer::value(false);
    });
    gateway.handle(kGuest, QStringLiteral("getMeetingProperties"), [meetings](const remoting::RemotingRequest &r) {
        if (r.arguments.size() != 1)
            return ScriptedAnswer::runtimeFault(QStringLiteral("getMeetingProperties takes one record"));
        // The meeting is found by id first because the remaining checks need its key and chat
        // group to compare with.
        const DepositionMeeting *m = byId(meetings, int(r.arguments[0].get(u"meetID").toInt()));
        if (!m)
            return ScriptedAnswer::runtimeFault(QStringLiteral("no such meeting"));
        const QString wrong = checkPropertiesRequest(r.arguments[0], *m, false);
        // The reason is passed on in the fault, for example "bad request: dskey does not match",
        // so a failing client test shows which field was off.
        return wrong.isEmpty() ? ScriptedAnswer::value(properties(*m)) : ScriptedAnswer::runtimeFault(QStringLiteral("bad request: ") + wrong);
    });
}

// Copies its arguments into the handlers too, so later changes by the caller have no effect.
void DepositionFixtures::scriptDashboard(TestGateway &dashboard, const QList<DepositionMeeting> &meetings,
                                         const QString &accountDomain, const QString &resetUser, const QString &resetToken)
{
    dashboard.handle(QStringLiteral("meeting.Deposition"), QStringLiteral("directLogin"),
                     [meetings, accountDomain](const remoting::RemotingRequest &r) {
                         // A call without arguments is treated like an unknown key. Either way the
                         // refusal is an ordinary record with a message and no fault, so a client
                         // must read the message to notice it.
                         const DepositionMeeting *m = r.arguments.isEmpty() ? nullptr : byKey(meetings, r.arguments[0].toString());
                         if (!m)
                             return ScriptedAnswer::value(amf::Value::record({{"message", "Invalid key."}}));
                         return ScriptedAnswer::value(amf::Value::record({{"message", "ok"},
                                                                          {"Meet_EndDateTime", m->endDate},
                                                                          {"Acc_Domain", accountDomain},
                                                                          {"Invite_Name", m->inviteName}}));
                     });
    dashboard.handle(QStringLiteral("meeting.Main"), QStringLiteral("tokenLogin"), [resetUser, resetToken](const remoting::RemotingRequest &r) {
        // The count is tested first, which keeps the indexing within the list. All three arguments
        // must match exactly, and a mismatch answers false instead of a fault.
        const bool ok = r.arguments.size() == 3 && r.arguments[0].toString() == u"vorna" && r.arguments[1].toString() == resetUser
                        && r.arguments[2].toString() == resetToken;
        return ScriptedAnswer::value(ok);
    });
}

} // namespace testgateway
