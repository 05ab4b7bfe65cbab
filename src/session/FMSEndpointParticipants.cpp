// Participants: the list, the records, their incoming-stream entries,
// receiving under the rights, departures, the audio report and the
// deposition chat group.
#include "session/FMSEndpoint.h"

#include "rtmp/Stream.h"
#include "session/DepoEvent.h"
#include "session/MeetingEvent.h"
#include "session/SessionText.h"
#include "session/ValueRules.h"

#include <algorithm>

using namespace session;

namespace {

// Only a trace threshold: a list of 2001 is noted in the trace, one of 2000 is not, and both are
// taken in completely.
constexpr int kLargeListTrace = 2000;

} // namespace

// Builds the group anew from m_users, so it has to run after each change to that list, as
// receiveUserList and deleteUser do. Outside a deposition it does nothing. Within one, the event
// is raised even if the members stay the same.
void FMSEndpoint::updateChatGroupMembers()
{
    if (!isDeposition())
        return;
    QList<amf::Value> members;
    for (const amf::Value &entry : std::as_const(m_users)) {
        if (noChatGroup)
            break; // no group: nobody is a member
        // The server may send the group id as text; "7" and 7 are the same group.
        const amf::Value &group = entry[u"chatGroupID"];
        if (!group.isNumber() && !group.isString())
            continue;
        bool ok = true;
        // Text is trimmed and must be a number as a whole: " 7 " matches group 7, while "7a"
        // clears ok and the entry is left out. For a number, ok keeps its initial true.
        const double id = group.isNumber() ? group.toDouble() : group.toString().trimmed().toDouble(&ok);
        if (!ok || id != double(chatGroupID))
            continue;
        // "data" holds the participant's id, the same key by which deleteUser finds an entry. The
        // own entry is not listed as a member.
        if (entry[u"data"].toString() == m_userID)
            continue;
        members.append(entry);
    }
    chatGroupMembers = members;
    raise(MeetingEvent(MeetingEvent::CHAT_GROUP_CHANGED));
}

// Points into o_AllUsers, so that changes reach the stored record. Null means an unknown id. Do
// not keep the pointer across a change to the table.
amf::Value *FMSEndpoint::record(const QString &userID)
{
    auto it = o_AllUsers.find(userID);
    return it == o_AllUsers.end() ? nullptr : &it.value();
}

bool FMSEndpoint::muteState() const
{
    // One cause is enough to count as muted, and each is lifted on its own: with guestMuted off
    // and micMuted on the result is still true. A missing right to send audio counts as well.
    return guestMuted || guestFLVMuted || userMuted || micMuted || !hasSWAudio();
}

void FMSEndpoint::setOwnPermission(const QString &key, const amf::Value &value)
{
    // Has no effect until receiveInitMeetVars has stored the own record.
    if (amf::Value *own = record(m_userID))
        setPermission(*own, key, value);
}

// Changes one right by taking out the "Permissions" record, setting the key and putting the record
// back. If there is none yet, it is created.
void FMSEndpoint::setPermission(amf::Value &record, const QString &key, const amf::Value &value)
{
    const amf::Value &current = record[u"Permissions"][key];
    // The same value (often the very payload the record already holds) is
    // not written again: writing would copy the shared record.
    if (current.type() == value.type()
        && ((current.payloadId() && current.payloadId() == value.payloadId()) || current == value))
        return;
    amf::Value perms = record[u"Permissions"].isRecord() ? record[u"Permissions"] : amf::Value::record();
    perms.set(key, value);
    record.set(QStringLiteral("Permissions"), std::move(perms));
}

// --- lists and records ------------------------------------------------------

void FMSEndpoint::receiveUserList(const amf::Value &userList)
{
    const amf::Value &list = userList.unwrapped();
    if (!list.isList()) {
        trace(QStringLiteral("FMSEndpoint receiveUserList: %1, not a list; ignored").arg(amf::typeName(list.type())));
        return;
    }
    if (list.size() > kLargeListTrace)
        trace(QStringLiteral("FMSEndpoint receiveUserList: %1 participants").arg(list.size()));
    // The new list replaces the old one completely. The chat group is rebuilt before the refresh
    // event, so its listeners find both up to date.
    m_users = list.items();
    updateChatGroupMembers();
    raise(MeetingEvent(MeetingEvent::USERS_REFRESH_ALL));
}

// Adds participants but removes none: someone missing from these records stays until deleteUser.
// Each entry goes through takeInUser, and an entry that is not a record does not stop the rest.
void FMSEndpoint::receiveAllUsers(const amf::Value &userRecords)
{
    if (!b_UserHasConnected)
        return;
    const amf::Value &records = userRecords.unwrapped();
    if (!records.isRecord()) {
        trace(QStringLiteral("FMSEndpoint receiveAllUsers: %1, not a record; ignored").arg(amf::typeName(records.type())));
        return;
    }
    QPointer<FMSEndpoint> self(this);
    for (const auto &m : records.members()) {
        if (!self)
            return;
        if (!m.second.unwrapped().isRecord()) {
            trace(QStringLiteral("FMSEndpoint receiveAllUsers: the entry of %1 is not a record; left out").arg(m.first));
            continue;
        }
        // The record carries its id once a screen looks it up (getUser): the
        // copy that writing it now would take is left to the few looked up.
        takeInUser(m.first, m.second.unwrapped());
    }
}

void FMSEndpoint::updateSingleUser(amf::Value userRecord)
{
    amf::Value rec = userRecord.unwrapped();
    // Releases the argument's hold on the data, so that later writes to the record need not copy
    // it on this method's account.
    userRecord = amf::Value();
    // Read before the record is moved away in the next step.
    const QString id = rec[u"id"].toString();
    takeInUser(id, std::move(rec));
}

// Stores a new participant, subscribes to the streams and announces both. For a known participant
// only the video profile is taken over; the other keys of the new record are ignored.
void FMSEndpoint::takeInUser(const QString &id, amf::Value rec)
{
    // The own record is made by receiveInitMeetVars from the endpoint's fields and must not be
    // replaced by the server's version.
    if (!rec.isRecord() || id.isEmpty() || id == m_userID)
        return;
    auto it = o_AllUsers.find(id);
    const bool isNew = it == o_AllUsers.end();
    if (isNew)
        it = o_AllUsers.insert(id, std::move(rec));
    amf::Value &stored = it.value();
    // After the insert rec has been moved from, so a new participant's values must be read from
    // the stored record.
    const amf::Value &source = isNew ? stored : rec;
    if (source.contains(u"VideoProfile")) {
        // Held by value because source may be the very record that setPermission is about to
        // change.
        const amf::Value profile = source[u"VideoProfile"];
        setPermission(stored, QStringLiteral("VideoProfile"), profile);
    }
    if (!isNew)
        return;
    const QString name = stored[u"UserName"].toString();
    const QString main = stored[u"stream1"].toString();
    const QString encoder = stored[u"StreamFMLE"].toString();
    const double order = numberOr(stored[u"ConnOrder"], 0);
    addIncomingStream(name, main, order);
    if (!encoder.isEmpty()) {
        // Maps the encoder's stream to the main one. getUser and deleteUser treat the value as a
        // participant id, so this relies on stream1 being the id the record is stored under.
        m_liveEncoderStreams.insert(encoder, main);
        addIncomingStream(name, encoder, order);
        subStream(main);
        subStream(encoder);
        // With a live encoder both streams are subscribed, but only the encoder's is announced as
        // a tile. During the first data neither is.
        if (!b_processingReceiveInitMeetVars)
            raise(MeetingEvent(MeetingEvent::WEBCAM_NEW, encoder));
    } else {
        subStream(main);
        if (!b_processingReceiveInitMeetVars)
            raise(MeetingEvent(MeetingEvent::WEBCAM_NEW, main));
    }
    // Raised last, also during the first data, so that listeners can already look up the record
    // and the stream entries.
    raise(MeetingEvent(MeetingEvent::USERS_NEW, id));
}

// Accepts a participant id, a live encoder's stream name or the demo stream. It also completes the
// stored record with id and glow state on the first lookup, so it is not a mere read. An unknown
// id gives no value.
std::optional<amf::Value> FMSEndpoint::getUser(const QString &userID)
{
    if (userID == kDemoStream)
        return amf::Value::record({{"UserName", "Demo Video"}, {"hasVideoStream", true}, {"glowStatus", true}});
    const bool encoder = m_liveEncoderStreams.contains(userID);
    const QString id = encoder ? m_liveEncoderStreams.value(userID) : userID;
    amf::Value *rec = record(id);
    if (!rec)
        return std::nullopt;
    if (!rec->contains(u"id"))
        rec->set(QStringLiteral("id"), id);
    if (!rec->contains(u"glowStatus"))
        rec->set(QStringLiteral("glowStatus"), false);
    // A glow state held in m_glow overrides what the record says; the false set above is only the
    // default.
    if (auto g = m_glow.constFind(id); g != m_glow.constEnd())
        rec->set(QStringLiteral("glowStatus"), g.value());
    if (encoder)
        rec->set(QStringLiteral("hasVideoStream"), true);
    return *rec;
}

// --- receiving and departures -------------------------------------------------

bool FMSEndpoint::isHostStream(const QString &streamName) const
{
    // A stream without a record of its own (the demo video, a live encoder)
    // counts as no host's, and the receive rights never hold it off.
    auto it = o_AllUsers.constFind(streamName);
    return it != o_AllUsers.constEnd() && it.value()[u"IsHost"].toBool();
}

// On and off are separate switches, so a right that did not change is passed as false twice and
// leaves its streams alone. Video is handled by adding or removing tiles, audio on the stream
// itself.
void FMSEndpoint::updateStreamPermissions(bool videoOn, bool videoOff, bool audioOn, bool audioOff)
{
    if (!videoOn && !videoOff && !audioOn && !audioOff)
        return;
    // A copy, because listeners of the events below may change the list while it is being walked
    // through.
    const QList<amf::Value> entries = m_incomingStreams;
    for (const amf::Value &entry : entries) {
        const QString stream = entry[u"stream"].toString();
        // Hosts are exempt from the receive rights, except in a deposition, where they are treated
        // like everyone else.
        if (stream.isEmpty() || !o_AllUsers.contains(stream) || (isHostStream(stream) && !isDeposition()))
            continue;
        // With audioOn alone this asks for unmuting, but muteIncomingAudioStream still checks
        // canReceiveAudio. That field therefore has to hold the new right before this call.
        if (audioOn || audioOff)
            muteIncomingAudioStream(stream, audioOff);
        if (videoOn)
            raise(MeetingEvent(MeetingEvent::WEBCAM_NEW, stream));
        if (videoOff)
            raise(MeetingEvent(MeetingEvent::WEBCAM_DELETE, stream));
    }
}

void FMSEndpoint::muteIncomingAudioStream(const QString &streamName, bool mute)
{
    rtmp::Stream *s = stream(streamName);
    if (!s) {
        trace(QStringLiteral("FMSEndpoint muteIncomingAudioStream: no incoming stream %1").arg(streamName));
        return;
    }
    // The missing right outweighs the request: without canReceiveAudio, a call to unmute an
    // ordinary participant still ends in receiveAudio(false). In a meeting that is no deposition,
    // a host stays audible.
    if (!canReceiveAudio && o_AllUsers.contains(streamName) && (!isHostStream(streamName) || isDeposition()))
        mute = true;
    s->receiveAudio(!mute);
}

void FMSEndpoint::muteIncomingVideoStream(const QString &streamName, bool mute)
{
    rtmp::Stream *s = stream(streamName);
    if (!s) {
        trace(QStringLiteral("FMSEndpoint muteIncomingVideoStream: no incoming stream %1").arg(streamName));
        return;
    }
    // The same rule as for audio, with canReceiveVideo as the deciding right.
    if (!canReceiveVideo && o_AllUsers.contains(streamName) && (!isHostStream(streamName) || isDeposition()))
        mute = true;
    s->receiveVideo(!mute);
}

// Removes a participant's stream entries, encoders, list entry and record, and only then raises
// the closing refresh and tile events, so their listeners no longer find the departed.
void FMSEndpoint::deleteUser(const amf::Value &userID, const amf::Value &)
{
    if (!b_UserHasConnected)
        return;
    const QString id = userID.toString();
    if (id.isEmpty()) {
        trace(QStringLiteral("FMSEndpoint deleteUser without a user id; ignored"));
        return;
    }
    removeIncomingStream(id);
    // The departed participant's live-encoder streams end with them: no
    // frozen tile is left behind.
    QStringList encoders;
    // The names are collected first, since removing from the map while iterating over it would
    // invalidate the iterator.
    for (auto it = m_liveEncoderStreams.cbegin(); it != m_liveEncoderStreams.cend(); ++it)
        if (it.value() == id)
            encoders << it.key();
    for (const QString &encoder : std::as_const(encoders)) {
        removeIncomingStream(encoder);
        closeStream(encoder);
        m_liveEncoderStreams.remove(encoder);
        raise(MeetingEvent(MeetingEvent::WEBCAM_DELETE, encoder));
    }
    for (qsizetype i = 0; i < m_users.size(); ++i) {
        if (m_users.at(i)[u"data"].toString() == id) {
            m_users.removeAt(i);
            // Ends the search at the first match, so the index is not used on the shortened list.
            break;
        }
    }
    updateChatGroupMembers();
    closeStream(id);
    // The own record outlives a deletion of the own id, because setOwnPermission and the rights
    // checks still depend on it.
    if (id != m_userID) {
        o_AllUsers.remove(id);
        m_glow.remove(id);
    }
    raise(MeetingEvent(MeetingEvent::USERS_REFRESH_ALL));
    raise(MeetingEvent(MeetingEvent::WEBCAM_DELETE, id));
}

void FMSEndpoint::sendAudioVolume(const amf::Value &userIDs)
{
    // Without a microphone object the report goes out with a volume of 0.
    const double gain = userMicrophone ? userMicrophone->property("gain").toDouble() : 0;
    // audioLocked is the inverse of muteState: a muted user reports false.
    const amf::Value report = amf::Value::record({{"fromUserID", m_userID},
                                                  {"fromUserName", userName},
                                                  {"micVolume", gain},
                                                  {"audioType", "headset"},
                                                  {"audioLocked", !muteState()},
                                                  {"hasAEC", false}});
    // Anything that is not a list becomes an empty target list, and the call is still made.
    const amf::Value targets = userIDs.unwrapped().isList() ? userIDs.unwrapped() : amf::Value::list();
    callFMServer(QStringLiteral("remoteFunction"), std::nullopt,
                 {targets, QStringLiteral("receiveAudioVolume"), amf::Value::list({report})});
}
