/*
 * Runs a scripted meeting on top of a ServerApplication. The constructor copies users, state,
 * information and transcript out of the fixture and registers a handler for each client call. A
 * handler turns the connection into a user id, checks the right in the server's own records,
 * changes the stored state and relays the result through callPresent. Scripted actions use the
 * same methods, so they and the clients share one set of records. m_present decides who is in the
 * meeting and m_clients who can be reached, and a message needs both.
 */
#include "ScriptedMeeting.h"

#include "BoardService.h"
#include "FlvFilePublisher.h"
#include "ServerClient.h"
#include "MeetingEvents.h"
#include "TranscriptFeed.h"
#include "amf/AmfJson.h"
#include "clock/Clock.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace mediaserver {

using amf::Value;

namespace {

// Meeting-state keys whose handler reads further keys of the same record.
// A change to any key of a group is relayed with the whole group as the
// merged state holds it, so that every receiver sees the main key together
// with its companions (who controls an exhibit when it ends, the source of
// a video when its volume changes).
const QList<QStringList> &stateGroups()
{
    // The first key of a group is its main key: it selects the right in rightFor and stands for
    // the group in updateMeetingState. No key may appear in two groups, since groupOf returns the
    // first match.
    static const QList<QStringList> groups{
        {"Audio", "Mute"},
        {"Vistrel", "VistrelVersion", "UIWidth", "UIHeight", "MainVideo", "ShowAllUsers", "VTL_Three_s_ConnProtocol",
         "VTL_Three_s_ConnDomain", "VTL_Three_s_ConnPort", "VTL_Three_s_ConnApplication", "VTL_Three_s_ConnInstance",
         "VTL_Three_b_ConnUseEdgeOrigin", "VTL_Three_s_ConnMyEdge", "VTL_Three_s_VTLStreamName"},
        {"VideoPlayer", "VidController", "VidSource", "VidSource_iOS", "VidType", "SliderValue", "VidPlayerMuteVOIP",
         "VidMuted", "VidVolume", "VidSize", "StepDirection", "SlowDirection"},
        {"DemoVideo", "DemoVideoMute", "DemoVideoTime"},
        {"Exhibit", "Exhibit_Controller", "Exhibit_File", "Exhibit_Editors", "Exhibit_Title"},
    };
    return groups;
}

// The returned pointer points into the static table, so it stays valid for the whole run. Null
// means that the key stands alone and acts as its own main key.
const QStringList *groupOf(const QString &key)
{
    for (const QStringList &g : stateGroups())
        if (g.contains(key))
            return &g;
    return nullptr;
}

// The right a participant needs to change a state key (hosts need none);
// empty for keys only a host may change.
QString rightFor(const QString &mainKey)
{
    // Expects the main key, not a companion: "VidVolume" must first be mapped to "VideoPlayer"
    // through groupOf, or it would fall through to the host-only case.
    if (mainKey == QLatin1String("Exhibit"))
        return QStringLiteral("CanExhibit");
    if (mainKey == QLatin1String("VideoPlayer"))
        return QStringLiteral("VidPlayer");
    if (mainKey == QLatin1String("Vistrel"))
        return QStringLiteral("VTL");
    if (mainKey == QLatin1String("Whiteboard"))
        return QStringLiteral("Whiteboard");
    // The prefix covers both "DemoText", which has no group, and "DemoVideo", the head of one.
    if (mainKey.startsWith(QLatin1String("Demo")))
        return QStringLiteral("Demo");
    // "Audio" and "RecState" end up here, for example. hasRight turns the empty name down for
    // anyone but a host.
    return {};
}

// Fields of a fixture participant that only the server reads.
const QStringList kServerOnly{"present", "admission", "denyReason", "password"};

} // namespace

// Flags may arrive as strings. "1" and " 2 " count as true, while "0", "" and "yes" do not; "true"
// has to match exactly, without spaces or capitals.
bool ScriptedMeeting::truthy(const Value &v)
{
    if (v.isString())
        return v.toString().trimmed().toDouble() != 0 || v.toString() == QLatin1String("true");
    return v.toBool();
}

base::Expected<Value> ScriptedMeeting::loadFixture(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return base::Error{QStringLiteral("meeting fixture %1: %2").arg(path, f.errorString())};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    // A null document is how Qt reports a parse failure, and only then does the error carry a
    // useful text and offset.
    if (doc.isNull())
        return base::Error{QStringLiteral("meeting fixture %1: %2 at offset %3").arg(path, error.errorString()).arg(error.offset)};
    auto value = amf::fromJson(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
    if (!value)
        return base::Error{QStringLiteral("meeting fixture %1: %2").arg(path, value.error())};
    // The constructor reads the fixture by member name, so a list or a plain value is turned down
    // here.
    if (!value->isRecord())
        return base::Error{QStringLiteral("meeting fixture %1: the top level is not an object record").arg(path)};
    return std::move(value).value();
}

ScriptedMeeting::ScriptedMeeting(ServerApplication &app, Value fixture, const QString &fixtureDir, QObject *parent)
    : QObject(parent), m_app(app), m_fixture(std::move(fixture)), m_dir(fixtureDir)
{
    // Later code reads and merges m_info as a record, so a fixture without one starts with an
    // empty record.
    m_info = m_fixture[u"meetingInfo"].isRecord() ? m_fixture[u"meetingInfo"] : Value::record();
    if (m_fixture[u"meetingState"].isRecord())
        m_state = m_fixture[u"meetingState"];
    for (const Value &u : m_fixture[u"users"].items()) {
        const QString id = u[u"id"].toString();
        // The id is the key in m_users, in m_present and in each message, so a participant without
        // one could not be addressed.
        if (id.isEmpty()) {
            note(QStringLiteral("fixture participant without an id left out"));
            continue;
        }
        Value &rec = m_users.set(id, u);
        // Such a participant is in the meeting from the start without a connection. It shows up in
        // userList, but callPresent passes over it because clientOf gives null.
        if (u[u"present"].toBool()) {
            // Numbering starts at 1 and follows the order of the fixture, counting only those
            // already present.
            rec.set(QStringLiteral("ConnOrder"), Value(m_nextOrder++));
            m_present.append(id);
        }
    }
    for (const Value &line : m_fixture[u"transcript"].items())
        m_transcript.append(line);
    for (const Value &session : m_fixture[u"hostSessions"].items())
        trustHostSession(session.toString());

    // Each connection is accepted at this level. Whether the client gets into the meeting is
    // settled afterwards, when onConnected handles it.
    m_app.setConnectPolicy([](ServerClient &, const rtmp::Command &) { return ConnectDecision::accepted(); });
    m_app.setRelayFilter([this](ServerClient &from, const QString &method, const amf::Value &argument) {
        return mayRelay(from, method, argument);
    });
    connect(&m_app, &ServerApplication::clientConnected, this, &ScriptedMeeting::onConnected);
    connect(&m_app, &ServerApplication::clientDisconnected, this, &ScriptedMeeting::onDisconnected);
    installCalls();
    // Publishes at once, because the publish argument defaults to true.
    if (const Value &files = m_fixture[u"exhibitFiles"]; files.isRecord())
        setExhibitFiles(files[u"sharedFiles"], files[u"submittedFiles"]);
    m_board = new BoardService(m_app, this);
    m_board->seed(m_fixture[u"whiteboard"]);
    // "openAfter": the host opens the whiteboard that long after the first joining.
    if (m_fixture[u"whiteboard"][u"openAfter"].isNumber()) {
        // The value is in milliseconds and limited to one hour: 5000 opens the board after five
        // seconds, -5 becomes 0, and 4000000 becomes 3600000.
        const int after = qBound(0, int(m_fixture[u"whiteboard"][u"openAfter"].toDouble()), 3600 * 1000);
        // The slot has to disconnect itself, but the handle exists only after connect has
        // returned. The shared pointer gives the lambda a place to read it from later, so that a
        // second joining starts no second timer.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(this, &ScriptedMeeting::joined, this, [this, after, once](const QString &) {
            disconnect(*once);
            m_boardOpen = clk::Clock::instance().singleShot(after, [this] {
                updateMeetingState({{QStringLiteral("Whiteboard"), QStringLiteral("Enter Whiteboard")}});
            }, this);
        });
    }
    // The feed and the events receive this meeting by reference, so they are created after the
    // users, the state, the transcript and the board are in place.
    if (!m_fixture[u"transcriptFeed"].isUndefined())
        m_feed = new TranscriptFeed(*this, m_fixture[u"transcriptFeed"]);
    if (!m_fixture[u"events"].isUndefined())
        new MeetingEvents(*this, m_fixture[u"events"]);
    // startPublishers reports files that fail to load through note. A signal emitted inside the
    // constructor reaches nobody, as no listener can be connected yet, so the work is deferred.
    clk::Clock::instance().defer([this] { startPublishers(); }, this);
}

ScriptedMeeting::~ScriptedMeeting()
{
    // startPublishers passes no parent to the publishers, so this list is what owns them.
    qDeleteAll(m_publishers);
}

// Changes two behaviours: "_ALL_" in chat means only the sender's chat group, and recording is
// announced as the "RecState" meeting state instead of a recording status.
bool ScriptedMeeting::isDeposition() const
{
    return m_fixture[u"meetingType"].toString() == QLatin1String("Deposition");
}

Value ScriptedMeeting::participant(const QString &userId) const
{
    return m_users.contains(userId) ? m_users[userId] : Value();
}

QStringList ScriptedMeeting::presentIds() const
{
    return m_present;
}

// Null both for a participant who never connected and for one whose connection object is gone, as
// the QPointer clears itself.
ServerClient *ScriptedMeeting::clientOf(const QString &userId) const
{
    return m_clients.value(userId).data();
}

// Searches all connections, since the hash is keyed by user id. The result is empty for a client
// that has no entry.
QString ScriptedMeeting::userIdOf(const ServerClient *client) const
{
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it)
        if (it.value() == client)
            return it.key();
    return {};
}

void ScriptedMeeting::note(const QString &line)
{
    // Appended before the signal, so a listener that reads log() already finds the line there.
    m_log.append(line);
    emit noted(line);
}

bool ScriptedMeeting::isHost(const QString &userId) const
{
    return m_users[userId][u"IsHost"].toBool();
}

bool ScriptedMeeting::hasRight(const QString &userId, const QString &right) const
{
    // Comes first, so a host passes even for the empty right name that marks host-only keys.
    if (isHost(userId))
        return true;
    // The demo right belongs to the meeting as a whole: it comes from the meeting information, and
    // a participant's own "Permissions" play no part.
    if (right == QLatin1String("Demo"))
        return m_info[u"Meet_IsDemo"].toString() == QLatin1String("1");
    return !right.isEmpty() && truthy(m_users[userId][u"Permissions"][right]);
}

// Changes only the server's record and sends nothing; callers relay the change themselves where
// others need to know. An unknown user is ignored.
void ScriptedMeeting::setRight(const QString &userId, const QString &right, const Value &value)
{
    Value *rec = userRecord(userId);
    if (!rec)
        return;
    // Starts from the existing rights so that the others survive. Anything that is not a record is
    // replaced by an empty one.
    Value perms = (*rec)[u"Permissions"].isRecord() ? (*rec)[u"Permissions"] : Value::record();
    perms.set(right, value);
    rec->set(QStringLiteral("Permissions"), perms);
}

// The pointer leads into m_users itself, so use it at once and do not keep it while participants
// are added or removed.
Value *ScriptedMeeting::userRecord(const QString &userId)
{
    const qsizetype at = m_users.keys().indexOf(userId);
    return at < 0 ? nullptr : &m_users.memberRef(at);
}

void ScriptedMeeting::setField(const QString &userId, const QString &field, const Value &value)
{
    if (Value *rec = userRecord(userId))
        rec->set(field, value);
}

Value ScriptedMeeting::recordOf(const QString &userId) const
{
    Value rec = m_users[userId];
    // The result goes out to clients, so the password and the admission settings must be taken out
    // first.
    for (const QString &k : kServerOnly)
        rec.remove(k);
    // A participant's stream goes by its user id, so the record names that id as "stream1".
    rec.set(QStringLiteral("stream1"), userId);
    return rec;
}

// Follows m_present, so clients see the participants in connection order. A missing or non-numeric
// chat group is sent as 0.
Value ScriptedMeeting::userList() const
{
    Value list = Value::list();
    for (const QString &id : m_present) {
        const Value &u = m_users[id];
        list.append(Value::record({{"label", u[u"UserName"].toString()},
                                   {"data", id},
                                   {"host", u[u"IsHost"].toBool()},
                                   {"chatGroupID", u[u"chatGroupID"].isNumber() ? u[u"chatGroupID"] : Value(0)}}));
    }
    return list;
}

Value ScriptedMeeting::recordsFor(const QStringList &ids) const
{
    Value records = Value::record();
    for (const QString &id : ids)
        records.set(id, recordOf(id));
    return records;
}

// Sends to present participants that have a live connection. `except` leaves out the sender of a
// change, who knows it already.
void ScriptedMeeting::callPresent(const QString &name, const QList<Value> &args, const ServerClient *except)
{
    for (const QString &id : std::as_const(m_present))
        if (ServerClient *c = clientOf(id); c && c != except)
            c->call(name, args);
}


// --- the clients' calls -------------------------------------------------------

void ScriptedMeeting::installCalls()
{
    // These calls get an empty result so that the client's request completes; the meeting does
    // nothing else with them.
    const auto ok = [](ServerClient &, const QList<Value> &) { return CallAnswer::result(); };
    for (const char *name : {"stillHere", "noStream", "setVideoStreamStatus"})
        m_app.onCall(QString::fromLatin1(name), ok);
    // Lists stored by setExhibitFiles with publish off become visible to clients here.
    m_app.onCall(QStringLiteral("refreshExhibits"), [this](ServerClient &, const QList<Value> &) {
        ++m_refreshes;
        note(QStringLiteral("refreshExhibits"));
        publishExhibitFiles();
        return CallAnswer::result();
    });
    installAdmissionCalls();

    // value(n) gives a default value when an argument is missing, so a short call ends as an empty
    // chat. The answer is a plain result even when chat refuses the line; the refusal appears only
    // in the log.
    m_app.onCall(QStringLiteral("sendChat"), [this](ServerClient &c, const QList<Value> &a) {
        chat(c, a.value(0).items(), a.value(1).toString());
        return CallAnswer::result();
    });
    m_app.onCall(QStringLiteral("sendUpdateMeetingState"), [this](ServerClient &c, const QList<Value> &a) {
        QList<std::pair<QString, Value>> pairs;
        // Entries that are not records or lack a string label are dropped silently. The order of
        // the others is kept, and updateMeetingState depends on it.
        for (const Value &p : a.value(0).items())
            if (p.isRecord() && p[u"label"].isString())
                pairs.append({p[u"label"].toString(), p[u"data"]});
        updateMeetingState(pairs, userIdOf(&c));
        return CallAnswer::result();
    });
    m_app.onCall(QStringLiteral("setVideoStatus"), [this](ServerClient &c, const QList<Value> &a) {
        const QString id = userIdOf(&c);
        // Stored as well as relayed, so a later "getSingleUser" reports the current video status.
        if (Value *rec = userRecord(id))
            rec->set(QStringLiteral("hasVideoStream"), a.value(0).toBool());
        callPresent(QStringLiteral("singleUpdate"),
                    {Value::record({{"client", id}, {"fieldName", "hasVideoStream"}, {"fieldValue", a.value(0).toBool()}})}, &c);
        return CallAnswer::result();
    });
    m_app.onCall(QStringLiteral("setTransmittingAudio"), [this](ServerClient &c, const QList<Value> &a) {
        // A microphone reserved for hosts: the server's own record decides who is one.
        if (a.value(0).toBool() && truthy(m_info[u"Meet_RestrictAudioToHost"]) && !isHost(userIdOf(&c))) {
            note(QStringLiteral("refused setTransmittingAudio from %1").arg(userIdOf(&c)));
            return CallAnswer::error(QStringLiteral("The microphone is reserved for hosts."));
        }
        callPresent(QStringLiteral("singleUpdate"),
                    {Value::record({{"client", userIdOf(&c)}, {"fieldName", "isTransmittingAudio"},
                                    {"fieldValue", a.value(0).toBool()}})},
                    &c);
        return CallAnswer::result();
    });
    m_app.onCall(QStringLiteral("sendUpdateSelf"), [this](ServerClient &c, const QList<Value> &a) {
        // Only the mute mark is taken from the client; its rights stay the server's.
        const Value muted = a.value(0)[u"Permissions"][u"micMuted"];
        // An update without the mark leaves the stored one alone instead of reading it as unmuted.
        if (!muted.isUndefined())
            setRight(userIdOf(&c), QStringLiteral("micMuted"), muted.toBool());
        return CallAnswer::result();
    });
    m_app.onCall(QStringLiteral("getSingleUser"), [this](ServerClient &, const QList<Value> &a) {
        const QString id = a.value(0).toString();
        // Being known is not enough: a fixture participant who has not come in has a record too,
        // but must not be shown as being in the meeting.
        if (!m_users.contains(id) || !m_present.contains(id))
            return CallAnswer::error(QStringLiteral("No participant %1.").arg(id));
        Value rec = recordOf(id);
        rec.set(QStringLiteral("id"), id);
        return CallAnswer::result(rec);
    });
    m_app.onCall(QStringLiteral("getDocData"), [this](ServerClient &c, const QList<Value> &) {
        if (!hasRight(userIdOf(&c), QStringLiteral("ReceiveSteno"))) {
            note(QStringLiteral("refused getDocData from %1").arg(userIdOf(&c)));
            return CallAnswer::error(QStringLiteral("No transcript right."));
        }
        return CallAnswer::result(Value::list(m_transcript));
    });
    m_app.onCall(QStringLiteral("approveUser"), [this](ServerClient &c, const QList<Value> &a) {
        if (!isHost(userIdOf(&c)))
            return CallAnswer::error(QStringLiteral("Only a host admits participants."));
        admit(a.value(0).toString(), a.value(1).toBool(), a.value(2).toString());
        return CallAnswer::result();
    });
    // Registers "startRecording", "pauseRecording" and "stopRecording", each handler with its own
    // copy of the state word.
    for (const char *state : {"start", "pause", "stop"}) {
        const QString s = QString::fromLatin1(state);
        m_app.onCall(s + QStringLiteral("Recording"), [this, s](ServerClient &c, const QList<Value> &) {
            setRecording(c, s);
            return CallAnswer::result();
        });
    }
    // Builds a handler that sets one demo key through updateMeetingState, where the "Demo" right
    // is checked. When timed, the first argument is the position, or 0 if it is not a number.
    const auto demo = [this](const QString &key, const QString &value, bool timed) {
        return [this, key, value, timed](ServerClient &c, const QList<Value> &a) {
            QList<std::pair<QString, Value>> pairs{{key, value}};
            if (timed)
                pairs.append({QStringLiteral("DemoVideoTime"), a.value(0).isNumber() ? a.value(0) : Value(0)});
            updateMeetingState(pairs, userIdOf(&c));
            return CallAnswer::result();
        };
    };
    m_app.onCall(QStringLiteral("startDemoText"), demo(QStringLiteral("DemoText"), QStringLiteral("start"), false));
    m_app.onCall(QStringLiteral("stopDemoText"), demo(QStringLiteral("DemoText"), QStringLiteral("stop"), false));
    m_app.onCall(QStringLiteral("resetDemoText"), demo(QStringLiteral("DemoText"), QStringLiteral("stop"), false));
    m_app.onCall(QStringLiteral("startDemoVid"), demo(QStringLiteral("DemoVideo"), QStringLiteral("start"), true));
    m_app.onCall(QStringLiteral("pauseDemoVid"), demo(QStringLiteral("DemoVideo"), QStringLiteral("pause"), true));
    // Sends no position of its own. The group still carries the stored one: after a pause at 12,
    // the stop goes out with "DemoVideoTime" 12.
    m_app.onCall(QStringLiteral("stopDemoVid"), demo(QStringLiteral("DemoVideo"), QStringLiteral("stop"), false));
}

void ScriptedMeeting::chat(ServerClient &from, const QList<Value> &targets, const QString &line)
{
    const QString sender = userIdOf(&from);
    const Value enabled = m_info[u"Meet_EnableChat"];
    // Meet_EnableChat is tested apart from the right because hasRight lets a host through in any
    // case; "0" therefore silences hosts too. A meeting that does not set it allows chat.
    if (!m_present.contains(sender) || !hasRight(sender, QStringLiteral("Chat")) || (!enabled.isUndefined() && !truthy(enabled)))
        return note(QStringLiteral("refused sendChat from %1").arg(sender));
    if (targets.isEmpty() || line.isEmpty())
        return note(QStringLiteral("empty sendChat from %1").arg(sender));
    // The third argument names the sender as the session knows it.
    const QList<Value> args{line, Value::list(targets), sender};
    // Only the first target is checked for "_ALL_"; further targets are then ignored. Outside a
    // deposition the line goes to everyone present, the sender included.
    if (targets.first().toString() == QLatin1String("_ALL_")) {
        if (!isDeposition())
            return callPresent(QStringLiteral("updateMessages"), args);
        // In a deposition "_ALL_" is the sender's chat group, the sender too.
        const double group = m_users[sender][u"chatGroupID"].toDouble();
        for (const QString &id : std::as_const(m_present)) {
            if (ServerClient *c = clientOf(id); c && m_users[id][u"chatGroupID"].toDouble() == group)
                c->call(QStringLiteral("updateMessages"), args);
        }
        return;
    }
    // The sender gets the line back only if its own id is among the targets. Targets who are
    // absent or not connected are skipped without a note.
    for (const Value &t : targets)
        if (ServerClient *c = clientOf(t.toString()); c && m_present.contains(t.toString()))
            c->call(QStringLiteral("updateMessages"), args);
}

void ScriptedMeeting::setRecording(ServerClient &from, const QString &state)
{
    const QString id = userIdOf(&from);
    if (!hasRight(id, QStringLiteral("Record")))
        return note(QStringLiteral("refused %1Recording from %2").arg(state, id));
    // The right was checked above, so no sender is passed on. "RecState" is a host-only key, and
    // with the sender named, a participant who holds "Record" but is no host would be refused.
    if (isDeposition())
        return updateMeetingState({{QStringLiteral("RecState"), state}});
    // The delay is in whole seconds, so 0.5 counts as none. It applies to a start only.
    if (const int delay = int(m_fixture[u"recordingDelay"].toDouble()); delay > 0 && state == QLatin1String("start"))
        return startRecordingAfter(delay);
    // Pause and stop both come out as false, since this status knows only recording or not
    // recording.
    sendRecordingStatus(state == QLatin1String("start"));
}

// --- meeting state ------------------------------------------------------------

void ScriptedMeeting::updateMeetingState(const QList<std::pair<QString, Value>> &pairs, const QString &from)
{
    // Collects each changed main key once, so several changes in one group lead to a single relay
    // of that group. Refused pairs are skipped one by one and the rest still apply.
    QStringList touched;
    for (const auto &[key, value] : pairs) {
        const QStringList *group = groupOf(key);
        const QString main = group ? group->first() : key;
        if (!from.isEmpty() && !hasRight(from, rightFor(main))) {
            note(QStringLiteral("refused sendUpdateMeetingState %1 from %2").arg(key, from));
            continue;
        }
        // A running exhibit is changed only by its controller (or a host).
        if (!from.isEmpty() && main == QLatin1String("Exhibit") && !isHost(from)
            && m_state[u"Exhibit"].toString() == QLatin1String("Start Exhibit")
            && m_state[u"Exhibit_Controller"].toString() != from) {
            note(QStringLiteral("refused sendUpdateMeetingState %1 from %2 (not the controller)").arg(key, from));
            continue;
        }
        // Who controls a video or an exhibit is who sent it, not what it says.
        if (key == QLatin1String("VidController") || key == QLatin1String("Exhibit_Controller"))
            continue;
        m_state.set(key, value);
        // Any value of "VideoPlayer" makes its sender the controller, while an exhibit changes
        // hands only on "Start Exhibit". Ending an exhibit thus keeps the controller's name in the
        // relayed group.
        if (!from.isEmpty() && key == QLatin1String("VideoPlayer"))
            m_state.set(QStringLiteral("VidController"), from);
        if (!from.isEmpty() && key == QLatin1String("Exhibit") && value.toString() == QLatin1String("Start Exhibit"))
            m_state.set(QStringLiteral("Exhibit_Controller"), from);
        if (!touched.contains(main))
            touched.append(main);
    }
    if (touched.isEmpty())
        return;
    Value change = Value::record();
    // A change of "VidVolume" alone goes out with "VideoPlayer", "VidSource" and the other stored
    // keys of that group. Keys that were never set are left out.
    for (const QString &main : std::as_const(touched)) {
        const QStringList *group = groupOf(main);
        for (const QString &key : group ? *group : QStringList{main})
            if (m_state.contains(key))
                change.set(key, m_state[key]);
    }
    callPresent(QStringLiteral("receiveUpdateMeetingState"), {change});
}

// --- participants -------------------------------------------------------------

void ScriptedMeeting::singleUpdate(const QString &client, const QString &fieldName, const Value &value)
{
    // Stored as a right before it is sent, so the server's checks already use the new value when
    // clients react to it.
    setRight(client, fieldName, value);
    callPresent(QStringLiteral("singleUpdate"),
                {Value::record({{"client", client}, {"fieldName", fieldName}, {"fieldValue", value}})});
}

void ScriptedMeeting::userUpdate(const Value &update)
{
    const QString affected = update[u"AffectedUser"].toString();
    // Only this kind of update changes the server's record, taking every member except the two
    // that address it as a right. Other kinds are just relayed.
    if (update[u"Identifier"].toString() == QLatin1String("Set Permissions")) {
        for (const auto &m : update.members())
            if (m.first != QLatin1String("Identifier") && m.first != QLatin1String("AffectedUser"))
                setRight(affected, m.first, m.second);
    }
    callPresent(QStringLiteral("receiveUpdateUser"), {QStringLiteral(""), update});
}

void ScriptedMeeting::sendMeetingInfo(const Value &info)
{
    // Replaces the whole information. The checks for chat, demo and microphone read m_info on each
    // call, so the new values count from here on.
    m_info = info;
    callPresent(QStringLiteral("receiveMeetingInfo"), {info});
}

void ScriptedMeeting::updateMeetingInfo(const Value &changes)
{
    // Merges on the top level only: a changed member replaces the old one whole, and members not
    // named stay as they are.
    Value info = m_info;
    for (const auto &m : changes.members())
        info.set(m.first, m.second);
    note(QStringLiteral("meeting information changed"));
    sendMeetingInfo(info);
}

void ScriptedMeeting::startRecordingAfter(int seconds, int statusAfterMs)
{
    note(QStringLiteral("recording in %1 s").arg(seconds));
    callPresent(QStringLiteral("receiveRecordingDelay"), {Value(seconds)});
    // Clients are told `seconds` in either case. With 5 the status follows after 5000 ms; with
    // statusAfterMs 7000 they still count down from 5, but the status comes after 7 seconds.
    const int after = statusAfterMs >= 0 ? statusAfterMs : qMax(0, seconds) * 1000;
    m_recordingDelay = clk::Clock::instance().singleShot(after, [this] { sendRecordingStatus(true); }, this);
}

void ScriptedMeeting::sendRecordingStatus(bool recording)
{
    // Without this, a stop during the countdown would be followed by a status of true when the
    // timer ran out.
    m_recordingDelay.stop();
    note(recording ? QStringLiteral("recording") : QStringLiteral("not recording"));
    callPresent(QStringLiteral("receiveRecordingStatus"), {recording});
}

void ScriptedMeeting::serverMessage(const QString &message, int kind)
{
    callPresent(QStringLiteral("receiveServerMessage"), {message, kind});
}

// --- transcript -----------------------------------------------------------------

void ScriptedMeeting::addLine(const Value &line)
{
    m_transcript.append(line);
    callPresent(QStringLiteral("addLine"), {line});
}

void ScriptedMeeting::setLiveLine(const QString &text, const QString &time, int page, int line)
{
    ServerSharedObject *so = m_app.useSharedObject(QStringLiteral("stenoLine"), false);
    so->setSlot(QStringLiteral("lnText"), text);
    so->setSlot(QStringLiteral("lnTime"), time);
    so->setSlot(QStringLiteral("lnPage"), Value(double(page)));
    so->setSlot(QStringLiteral("lnNumber"), Value(double(line)));
}

void ScriptedMeeting::setExhibitFiles(const Value &shared, const Value &submitted, bool publish)
{
    // Anything but a list becomes an empty list, which clears what was stored before.
    m_exhibitShared = shared.isList() ? shared : Value::list({});
    m_exhibitSubmitted = submitted.isList() ? submitted : Value::list({});
    if (publish)
        publishExhibitFiles();
}

void ScriptedMeeting::publishExhibitFiles()
{
    ServerSharedObject *so = m_app.useSharedObject(QStringLiteral("exhibitFileData"), false);
    // Each participant is sent only its own chat group's shared files (the
    // stream managers' group 0, and a client the meeting does not know, all).
    so->setReadFilter([this](const ServerClient &reader, const QString &slot, const Value &value) {
        if (slot != QLatin1String("sharedFiles") || !value.isList())
            return value;
        const Value user = participant(userIdOf(&reader));
        const int group = int(user[u"chatGroupID"].toDouble());
        if (user.isUndefined() || group == 0)
            return value;
        QList<Value> own;
        for (const Value &file : value.items())
            if (int(file[u"DCG_ID"].toDouble()) == group)
                own.append(file);
        return Value::list(own);
    });
    // A "refreshExhibits" can arrive before any lists were set; the slots then hold empty lists
    // instead of undefined.
    so->setSlot(QStringLiteral("sharedFiles"), m_exhibitShared.isList() ? m_exhibitShared : Value::list({}));
    so->setSlot(QStringLiteral("submittedFiles"), m_exhibitSubmitted.isList() ? m_exhibitSubmitted : Value::list({}));
}

void ScriptedMeeting::removeLiveLine()
{
    // Looks the object up without creating it, as there is nothing to blank when no live line was
    // ever written. "rmvLine" is sent in both cases.
    if (ServerSharedObject *so = m_app.sharedObject(QStringLiteral("stenoLine")))
        so->setSlot(QStringLiteral("lnText"), QStringLiteral(""));
    callPresent(QStringLiteral("rmvLine"), {});
}

void ScriptedMeeting::replaceLines(const Value &start, const Value &end, const QList<Value> &lines)
{
    const double from = start.toDouble();
    const double to = end.toDouble();
    qsizetype at = -1;
    // Removes the lines in the range and remembers where the first one stood. With times 100, 200
    // and 300 and the range 200 to 300, only the second goes and `at` becomes 1. The index stays
    // put after a removal because the next line moves into its place.
    for (qsizetype i = 0; i < m_transcript.size();) {
        const double t = m_transcript.at(i)[u"xtime"].toDouble();
        if (t >= from && t < to) {
            if (at < 0)
                at = i;
            m_transcript.removeAt(i);
        } else {
            ++i;
        }
    }
    // No line lay in the range, so the new ones go to the end.
    if (at < 0)
        at = m_transcript.size();
    // `at` moves on with each insertion, which keeps the new lines in their given order. An empty
    // list makes this a plain deletion.
    for (const Value &l : lines)
        m_transcript.insert(at++, l);
    callPresent(QStringLiteral("bulkReplace"), {start, end, Value::list(lines)});
}

void ScriptedMeeting::globalReplace(const QString &oldText, const QString &newText)
{
    for (Value &l : m_transcript) {
        const QString buffer = l[u"buffer"].toString();
        // Replaces the first occurrence in each line only: "a b a" with "a" to "x" gives "x b a".
        // An empty search text would match at position 0 and put the new text in front of every
        // line, hence the second condition.
        if (const qsizetype i = buffer.indexOf(oldText); i >= 0 && !oldText.isEmpty())
            l.set(QStringLiteral("buffer"), QString(buffer).replace(i, oldText.size(), newText));
    }
    callPresent(QStringLiteral("globReplace"), {oldText, newText});
}

void ScriptedMeeting::clearTranscript()
{
    // A "getDocData" from now on returns an empty list. The live line in "stenoLine" is a separate
    // object and stays.
    m_transcript.clear();
    callPresent(QStringLiteral("clearAllSteno"), {});
}

void ScriptedMeeting::startPublishers()
{
    for (const Value &s : m_fixture[u"recordedStreams"].items()) {
        const QString name = s[u"name"].toString();
        QString file = s[u"file"].toString();
        if (name.isEmpty() || file.isEmpty())
            continue;
        // Relative names are resolved against the fixture's directory, so a fixture works whatever
        // the current directory is. Without a directory the name is used as it stands.
        if (QDir::isRelativePath(file) && !m_dir.isEmpty())
            file = QDir(m_dir).filePath(file);
        auto *publisher = new FlvFilePublisher(m_app, name);
        // A stream that cannot be loaded is noted and dropped, and the others still start. It is
        // deleted here because it never reaches m_publishers.
        if (const base::Status st = publisher->load(file); !st) {
            note(QStringLiteral("recorded stream %1: %2").arg(name, st.error()));
            delete publisher;
            continue;
        }
        publisher->start();
        m_publishers.append(publisher);
    }
}

} // namespace mediaserver
