/*
 * Declares, as pure virtual methods, the calls one object must answer for a media server
 * connection. Connection status and faults come through the first two with ready typed arguments;
 * the rest take no arguments or loosely typed AMF values, so nothing has been checked or converted
 * when an implementer receives them. A class can be instantiated only once it overrides all of
 * them, so adding a call here breaks the build of each implementer until it is handled.
 */
#pragma once
// The calls that the media server makes into the client, in the order the
// client declares them, after the connection's own status and error handlers.
// Arguments arrive as the server sent them; a missing one is undefined, and
// the operations convert what they read.
#include "amf/AmfValue.h"
#include "rtmp/StatusEvent.h"

#include <QString>

namespace session {

// Holds no state and gives no default behaviour. The virtual destructor lets an implementer be
// deleted through a pointer to this type.
class FMSInterface {
public:
    virtual ~FMSInterface() = default;

    virtual void connectHandler(const rtmp::StatusEvent &status) = 0;
    virtual void onFault(const QString &error) = 0;

    // Ten arguments told apart by position alone. They share one type, so swapping two of them
    // compiles without complaint; the unused ones must stay to keep the later ones in their
    // places.
    virtual void receiveInitMeetVars(const amf::Value &userList, const amf::Value &userRecords,
                                     const amf::Value &meetingInfo, const amf::Value &meetingState,
                                     const amf::Value &userID, const amf::Value &unusedList,
                                     const amf::Value &maySendVideo, const amf::Value &maySendAudio,
                                     const amf::Value &unusedFlag, const amf::Value &phoneBridgeStream) = 0;
    virtual void receiveRecordingDelay(const amf::Value &seconds) = 0;
    virtual void receiveMeetingInfo(const amf::Value &meetingInfo) = 0;
    virtual void receiveUserList(const amf::Value &userList) = 0;
    virtual void acceptUser(const amf::Value &text) = 0;
    virtual void waitForHost() = 0;
    virtual void hostApproval(const amf::Value &approved, const amf::Value &reason) = 0;
    virtual void changeDuplicateUserName(const amf::Value &proposedName) = 0;
    virtual void enterMeetingPassword(const amf::Value &text) = 0;
    virtual void receiveUpdateMeetingState(const amf::Value &meetingState) = 0;
    virtual void updateMessages(const amf::Value &chatLine, const amf::Value &recipients) = 0;
    virtual void clearChatHistory() = 0;
    virtual void clearAlertHistory() = 0;
    virtual void bulkSingleUpdate(const amf::Value &fieldUpdates) = 0;
    virtual void singleUpdate(const amf::Value &fieldUpdate) = 0;
    // The update is the second argument; the unused text holds the first place.
    virtual void receiveUpdateUser(const amf::Value &unusedText, const amf::Value &userUpdate) = 0;
    virtual void deleteUser(const amf::Value &userID, const amf::Value &unusedFlag) = 0;
    virtual void receiveServerMessage(const amf::Value &message, const amf::Value &kind) = 0;
    virtual void setKickBool(const amf::Value &message) = 0;
    virtual void receiveRecordingStatus(const amf::Value &recording) = 0;
    virtual void onMetaData(const amf::Value &record) = 0;
    virtual void close() = 0;
    virtual void receiveCompShare(const amf::Value &a, const amf::Value &b) = 0;
    // In spite of its name this is an incoming call like its neighbours, with the user ids as its
    // argument.
    virtual void sendAudioVolume(const amf::Value &userIDs) = 0;
    virtual void receiveAudioVolume(const amf::Value &volumeRecords) = 0;
    virtual void forceVTLStop(const amf::Value &list) = 0;
    virtual void forceVTLPause(const amf::Value &list) = 0;
    virtual void addLine(const amf::Value &line) = 0;
    virtual void rmvLine() = 0;
    virtual void receiveRawSteno(const amf::Value &text) = 0;
    virtual void receiveB64Steno(const amf::Value &text) = 0;
};

} // namespace session
