#pragma once
// The media-server endpoint of one joined meeting: the connection with its
// fallback order, the keep-alive, the calls in both directions and the
// session events. One object per join; a new join builds a new endpoint.
//
// The operations of each duty live in their own file beside this one:
//   FMSEndpoint.cpp             construction, connect, attempts, status, leaving
//   FMSEndpointCalls.cpp        callFMServer, keep-alive, trace-only and ignored calls
//   FMSEndpointDispatch.cpp     server calls by name (the client object)
//   FMSEndpointStreams.cpp      the user's own and the incoming streams
//   FMSEndpointInit.cpp         initial meeting data, admission, first screen
//   FMSEndpointMeetingState.cpp the meeting state
//   FMSEndpointRelay.cpp        transcript relay and server notices
//   FMSEndpointParticipants.cpp participants, records, receiving, chat-group members
//   FMSEndpointUpdates.cpp      participant field and identifier updates, own rights
//   FMSEndpointChat.cpp         chat and alert history
//   FMSEndpointPublicState.cpp  read-only values and small accessors
#include "amf/AmfValue.h"
#include "clock/Clock.h"
#include "rtmp/ClientObject.h"
#include "rtmp/Connection.h"
#include "rtmp/Responder.h"
#include "rtmp/SharedObject.h"
#include "rtmp/Stream.h"
#include "session/ConnectionPath.h"
#include "session/EndpointFields.h"
#include "session/EventDispatcher.h"
#include "session/FMSInterface.h"
#include "session/RuntimeFacts.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

namespace session {
class EndpointHost;
class VTLClient;

// One stored chat line or notice.
struct ChatHistoryEntry {
    QString message;
    QDateTime date;
};
using ChatHistory = QList<ChatHistoryEntry>;
} // namespace session
namespace media {
class AudioOutput;
class Video;
} // namespace media


// In the global namespace beside the application object, which holds it as
// o_MediaServer; session::FMSEndpoint names it too.
class FMSEndpoint : public session::EventDispatcher,
                    public session::EndpointFields,
                    public session::FMSInterface,
                    public rtmp::ClientObject {
    Q_OBJECT
public:
    enum class State {
        Built,      // fields being set, nothing sent
        Trying,     // an attempt waits or opens
        Exhausted,  // every address of the order failed
        Connected,  // the server accepted the connect
        Live,       // the initial meeting data arrived; keep-alive runs
        Released,   // rejected, closed or left; never used again
    };
    Q_ENUM(State)

    static constexpr int kKeepAliveMs = 13000;
    static constexpr int kAttemptTimeoutMs = 16000;
    static constexpr int kFirstRetryWaitMs = 500;
    static constexpr int kRetryWaitMs = 1;

    // `host` is the application object (not owned; it outlives the endpoint).
    FMSEndpoint(session::EndpointHost *host, amf::Value meetingProperties, QObject *parent = nullptr);
    ~FMSEndpoint() override;

    // The device and runtime facts sent in the connect object; the process's
    // own unless a test sets others before connect.
    void setRuntimeFacts(const session::RuntimeFacts &facts) { m_facts = facts; }
    const amf::Value &meetingProperties() const { return m_properties; }

    void connect();
    bool disconnect();
    using AnswerHandler = rtmp::Responder;
    // Sends `name` with up to ten arguments; more are refused with a trace
    // line. Nothing is sent without an open connection.
    void callFMServer(const QString &name, const std::optional<AnswerHandler> &answer = std::nullopt,
                      const QList<amf::Value> &args = {});

    bool requireEncryption() const { return m_requireEncryption; }
    void setRequireEncryption(bool on) { m_requireEncryption = on; }
    bool connected() const;
    State state() const { return m_state; }
    rtmp::Connection *nc_Connect() const { return m_connection; }

    // The current attempt's address, or "FAIL"; empty before the first.
    QString currentAddress() const { return m_path.address; }
    const session::ConnectionPath &currentPath() const { return m_path; }
    bool userHasConnected() const { return b_UserHasConnected; }
    bool keepAliveRunning() const { return m_keepAlive.isActive(); }

    // Recomputes chatGroupMembers from the participant list (depositions).
    void updateChatGroupMembers();

    // Raises an event on the endpoint (listeners run before it returns).
    void raise(const session::SessionEvent &e) { dispatchEvent(e); }

    // --- FMSInterface -----------------------------------------------------
    void connectHandler(const rtmp::StatusEvent &status) override;
    void onFault(const QString &error) override;
    void receiveInitMeetVars(const amf::Value &userList, const amf::Value &userRecords, const amf::Value &meetingInfo,
                             const amf::Value &meetingState, const amf::Value &userID, const amf::Value &unusedList,
                             const amf::Value &maySendVideo, const amf::Value &maySendAudio,
                             const amf::Value &unusedFlag, const amf::Value &phoneBridgeStream) override;
    void receiveRecordingDelay(const amf::Value &seconds) override;
    void receiveMeetingInfo(const amf::Value &meetingInfo) override;
    void receiveUserList(const amf::Value &userList) override;
    void acceptUser(const amf::Value &text) override;
    void waitForHost() override;
    void hostApproval(const amf::Value &approved, const amf::Value &reason) override;
    void changeDuplicateUserName(const amf::Value &proposedName) override;
    void enterMeetingPassword(const amf::Value &text) override;
    void receiveUpdateMeetingState(const amf::Value &meetingState) override;
    void updateMessages(const amf::Value &chatLine, const amf::Value &recipients) override;
    // The same with the sender's id as the server names it (undefined when it does not).
    void updateMessages(const amf::Value &chatLine, const amf::Value &recipients, const amf::Value &senderID);
    void clearChatHistory() override;
    void clearAlertHistory() override;
    void bulkSingleUpdate(const amf::Value &fieldUpdates) override;
    void singleUpdate(const amf::Value &fieldUpdate) override;
    void receiveUpdateUser(const amf::Value &unusedText, const amf::Value &userUpdate) override;
    void deleteUser(const amf::Value &userID, const amf::Value &unusedFlag) override;
    void receiveServerMessage(const amf::Value &message, const amf::Value &kind) override;
    void setKickBool(const amf::Value &message) override;
    void receiveRecordingStatus(const amf::Value &recording) override;
    void onMetaData(const amf::Value &record) override;
    void close() override;
    void receiveCompShare(const amf::Value &a, const amf::Value &b) override;
    void sendAudioVolume(const amf::Value &userIDs) override;
    void receiveAudioVolume(const amf::Value &volumeRecords) override;
    void forceVTLStop(const amf::Value &list) override;
    void forceVTLPause(const amf::Value &list) override;
    void addLine(const amf::Value &line) override;
    void rmvLine() override;
    void receiveRawSteno(const amf::Value &text) override;
    void receiveB64Steno(const amf::Value &text) override;

    // --- server calls outside FMSInterface ----------------------------------
    amf::Value onBWCheck(const QList<amf::Value> &args);
    void onBWDone(const QList<amf::Value> &args);
    void updateSteno(const amf::Value &text);
    void updateStenoChar(const amf::Value &text);
    virtual void clearAllSteno();
    virtual void globReplace(const amf::Value &oldText, const amf::Value &newText);
    virtual void bulkReplace(const amf::Value &start, const amf::Value &end, const amf::Value &lines);
    void receiveVTL3EarlyWarning(const amf::Value &text);
    virtual void receiveMobileHostLoginResult(const amf::Value &result);
    virtual void receiveLegStatus(const amf::Value &flag);
    virtual void playFMGStream(const amf::Value &streamName);
    virtual void receiveAllUsers(const amf::Value &userRecords);
    virtual void beginTechHelpSession(const amf::Value &list);

    // --- initialisation, admission, first screen -------------------------
    // Raises SWITCH_VIEW with the first screen's name.
    void gotoCurrentView();
    QString currentViewName() const;
    bool processingInitialData() const { return b_processingReceiveInitMeetVars; }

    // --- participants and rights ------------------------------------------
    // The participant's record (the own one included), none for an unknown id;
    // "/demo/_DEMO_" and live-encoder stream names as the webcam tiles need them.
    std::optional<amf::Value> getUser(const QString &userID);
    void updateSingleUser(amf::Value record);
    void updateStreamPermissions(bool videoOn, bool videoOff, bool audioOn, bool audioOff);
    void muteIncomingAudioStream(const QString &streamName, bool mute = false);
    void muteIncomingVideoStream(const QString &streamName, bool mute = false);
    // True when any mute holds or the server does not let the user send audio.
    bool muteState() const;
    const amf::Value &ownRecord() const { return userRecord(m_userID); }

    // --- transcript relay and notices ---------------------------------------
    double getDemoVideoTime() const;
    bool intentionalDisconnect() const { return b_IntentionalDisconnect; }
    QString disconnectMessage() const { return s_DisconnectMsg; }

    // --- chat and alert history -----------------------------------------
    void addPrivateHistory(const QString &key, const QString &line);
    session::ChatHistory chatAndAlertHistory() const;
    const session::ChatHistory *getPrivateChatHistory(const QString &key) const;
    const session::ChatHistory &publicChatHistory() const { return a_PublicChatHistory; }
    const session::ChatHistory &alertHistory() const { return a_AlertHistory; }
    // A chat line as every sender builds it: the name and the text escaped
    // ("<" as "&lt;", ":" as "&#58;"), "<b>" name ":</b> " text "\n".
    static QString chatLine(const QString &userName, const QString &text);
    // The conversation key of a received private line: the part before the
    // first ": ", then ": ".
    static QString conversationKey(const QString &line);

    // --- own and incoming streams (FMSEndpointStreams.cpp) ------------------
    // Stream names of the meeting connection.
    static inline const QString kDemoStream = QStringLiteral("/demo/_DEMO_");
    static inline const QString kVTLStream = QStringLiteral("VTLStream");

    // Publishes the user's stream under the user id (buffer 0) with a local
    // preview, or sends "noStream" without camera and microphone; in a
    // standard meeting then starts or stops camera and microphone as
    // initCamOn/initMicOn say. Run once by the initial meeting data.
    void beginMyStream();
    void sendAudioStream();
    virtual void stopAudioStream();
    void sendFirstVideoStream();
    void sendVideoStream();
    virtual void stopVideoStream();
    void pauseVideoStream();
    // Applies the user's own VideoProfile (a missing one counts as profile 0
    // at 320x240) and camBandwidth to userCamera; the fixed Speex settings to
    // userMicrophone.
    void updateCameraSettings();
    void updateMicrophoneSettings();

    // Plays an incoming stream (video held off until a screen asks; audio
    // held by the receive rights); "" does nothing.
    void subStream(const QString &streamName);
    // Closes a stream and drops it from the stream and video tables (a
    // participant left, the demo video stopped).
    void closeStream(const QString &streamName);
    // The incoming-stream list (incomingStreamNames): inserted in ascending
    // `order`; removal takes the first entry of that stream.
    void addIncomingStream(const QString &user, const QString &streamName, double order);
    bool removeIncomingStream(const QString &streamName);
    // Live-encoder stream name -> the user id that sends it.
    QHash<QString, QString> &liveEncoderStreams() { return m_liveEncoderStreams; }
    QString translateFMLEStream(const QString &userID = {}, const QString &streamName = {}) const;
    // User id -> the participant is sending audio.
    QHash<QString, bool> &glowTable() { return m_glow; }

    // The participants' UserRecords by user id (the own one included),
    // filled by the participant duty; the stream duty reads IsHost and
    // Permissions (hasSWAudio, hasSWVideo, VideoProfile) from it.
    QHash<QString, amf::Value> o_AllUsers;
    // The record under `userID`, or undefined.
    const amf::Value &userRecord(const QString &userID) const;
    bool hasSWAudio() const;
    bool hasSWVideo() const;
    // The user's own VideoProfile, profile 0 at 320x240 when there is none.
    amf::Value ownVideoProfile() const;
    // Receive switches by the rights rule: off while the user lacks the right
    // and the stream's participant is no host (any participant in a
    // deposition); streams without a record are never held by the rule.
    bool heldByRights(const QString &streamName, bool audio) const;

    // Streams and video objects by name (own stream under userID()).
    rtmp::Stream *stream(const QString &streamName) const { return m_streams.value(streamName); }
    // The video object of a stream; for the own id while camPaused, the
    // paused-self replay's. nullptr when there is none.
    media::Video *getIncomingVideo(const QString &userID) const;
    void playSelfStream();
    // Switches an incoming stream's received audio/video (no rights check).
    void setStreamReceives(const QString &streamName, std::optional<bool> audio, std::optional<bool> video);
    // Where decoded incoming audio goes; the speaker unless a test sets one.
    void setAudioOutput(media::AudioOutput *output);
    media::AudioOutput *audioOutput() const;

    // The desktop share: plays "VTLStream" (through a VTLClient for version
    // "3"), video held until receiveVTLVideo.
    void playVTLStream(bool throughClient);
    media::Video *getVTLVideo() const;
    void receiveVTLVideo();
    // The demo video of a deposition.
    void playDemoStream();

    // --- public state -------------------------------------------------------
    // The video layout name; every write, changed or not, raises
    // WEBCAM_LAYOUT_CHANGE with the name written.
    QString videoLayout() const { return m_videoLayout; }
    void setVideoLayout(const QString &name);
    // A mark that screens set once they showed the navigation hint.
    bool navMsgShown() const { return m_navMsgShown; }
    void setNavMsgShown(bool shown) { m_navMsgShown = shown; }
    QString userID() const { return m_userID; }
    bool transcript() const { return m_transcript; }
    const QList<amf::Value> &users() const { return m_users; }
    QList<amf::Value> &incomingStreamNames() { return m_incomingStreams; }
    bool exhibit() const { return b_isExhibit; }
    // The CurrentExhibit while one is shown, else a new {isController: false}.
    amf::Value exhibitObject() const;
    bool wvp() const { return b_isWVP; }
    bool vtl() const { return b_isVTL; }
    double vtlWidth() const { return m_vtlWidth; }
    double vtlHeight() const { return m_vtlHeight; }
    QString vtlVersion() const { return m_vtlVersion; }
    bool recording() const;
    bool recordingPaused() const;
    bool whiteboard() const { return b_isWhiteboard; }
    const std::optional<amf::Value> &defaultVideoProfile() const { return m_defaultProfile; }
    // The "list" slot of "fileshareData"; empty without the download right.
    QList<amf::Value> fileList() const;
    // The ratio text of the participant's profile ("4:3" without one).
    QString getAspectRatio(const QString &userID) const;
    QString getWVPSource() const { return wvp_vidSource; }
    QString getWVPType() const { return wvp_vidType; }
    bool getWVPPause() const { return wvp_vidPause; }
    bool isVidSynced() const { return b_isVidSynced; }
    rtmp::SharedObject *flvPos() const { return m_flvPos; }
    rtmp::SharedObject *fileShare() const { return m_fileShare; }
    rtmp::Stream *phoneBridgeStream() const { return m_bridgeStream; }

    // rtmp::ClientObject: the server's calls by name.
    bool invoke(const QString &name, const QList<amf::Value> &args, amf::Value *result) override;
    bool offers(const QString &name) const override;
    // Every server call name the endpoint offers.
    static const QStringList &serverCallNames();

signals:
    // The handler of one call from the media server has returned (the screen
    // changes it asked for may now take effect).
    void remoteCallHandled();

private:
    // initialisation
    void openFlvPos();
    void openFileShare();
    void onFlvPosSync();
    void closeBridgeStream();
    // meeting state
    void applyVideoPlayer(const amf::Value &state, const QString &value, const QString &screen);
    void applyVistrel(const amf::Value &state, const QString &value, const QString &screen);
    void applyDemoVideo(const amf::Value &state, const QString &value);
    void applyExhibit(const amf::Value &state, const QString &value);
    void raiseMuteChange();
    // participants
    void applyOwnRight(bool &right, const amf::Value &value, const QString &onEvent, const QString &offEvent,
                       bool depoEvent);
    void setOwnPermission(const QString &key, const amf::Value &value);
    amf::Value *record(const QString &userID);
    void receiveSetPermissions(const amf::Value &update);
    void receiveUpdateVideo(const amf::Value &update);
    void takeInUser(const QString &userID, amf::Value record);
    // Writes Permissions[key] of a record (nothing when it holds that value).
    static void setPermission(amf::Value &record, const QString &key, const amf::Value &value);
    bool isHostStream(const QString &streamName) const;

    void setState(State s);
    void tryConnection();
    void connectionExhausted();
    void connectToFMS();
    void timeoutConnection();
    void keepAliveStep();
    void startKeepAlive();
    void shutdownAllListeners();
    void dropConnection();
    void cancelAttempts();
    void setKeepAwake(bool on);
    // Announces on the host; false when the endpoint did not survive it.
    bool announce(const QString &applicationEventType);

    session::EndpointHost *m_host;
    amf::Value m_properties;
    session::RuntimeFacts m_facts;
    State m_state = State::Built;
    bool m_requireEncryption = false;

    int m_attemptCounter = 0;
    session::ConnectionPath m_path;
    bool b_UserHasConnected = false;
    bool m_closedByUser = false;
    bool b_IntentionalDisconnect = false;
    QString s_DisconnectMsg;
    clk::Timer m_retryWait;
    std::vector<clk::Timer> m_attemptTimers; // newest last
    clk::Timer m_keepAlive;
    QPointer<rtmp::Connection> m_connection;

    QString m_videoLayout = QStringLiteral("Fit");
    bool m_navMsgShown = false;
    QString m_userID;
    bool m_transcript = false;
    QList<amf::Value> m_users;            // UserListEntry records
    QList<amf::Value> m_incomingStreams;  // IncomingStream records

    // initialisation and meeting information
    bool b_processingReceiveInitMeetVars = false;
    bool b_isVidSynced = false;
    std::optional<amf::Value> m_defaultProfile;
    QPointer<rtmp::SharedObject> m_flvPos;
    QPointer<rtmp::SharedObject> m_fileShare;
    QPointer<rtmp::Stream> m_bridgeStream;

    // meeting state
    bool b_isVTL = false;
    bool b_isVTLWebcamPaused = false;
    double m_vtlWidth = 0;
    double m_vtlHeight = 0;
    QString m_vtlVersion;
    bool b_isWhiteboard = false;
    bool b_isWVP = false;
    QString wvp_vidSource;
    QString wvp_vidType = QStringLiteral("standard");
    bool wvp_vidPause = false;
    bool b_isExhibit = false;
    std::optional<amf::Value> m_currentExhibit;
    bool b_isDepoRecording = false;
    bool b_isDepoRecordingPaused = false;
    double m_demoVideoTime = 0; // where the demo video was last started or paused

    // notices and chat
    bool b_isRecording = false;
    session::ChatHistory a_PublicChatHistory;
    session::ChatHistory a_AlertHistory;
    QHash<QString, session::ChatHistory> a_PrivateChatHistory;

    // Stream duty (FMSEndpointStreams.cpp).
    void dropStreams();
    void attachStreamHandlers(rtmp::Stream *stream);
    media::Video *makeVideo(const QString &streamName, rtmp::Stream *stream);
    QString ownStreamName() const { return translateFMLEStream(m_userID); }
    QHash<QString, QPointer<rtmp::Stream>> m_streams;
    QHash<QString, QPointer<media::Video>> m_videos;
    QHash<QString, QString> m_liveEncoderStreams;
    QHash<QString, bool> m_glow;
    QPointer<rtmp::Stream> m_pausedSelfStream;
    QPointer<media::Video> m_pausedSelfVideo;
    QPointer<rtmp::Stream> m_vtlStream;
    QPointer<media::Video> m_vtlVideo;
    QPointer<session::VTLClient> m_vtlClient;
    QPointer<media::AudioOutput> m_audioOutput;
    QPointer<media::AudioOutput> m_speaker;
};

QString stateName(FMSEndpoint::State s);

namespace session {
using ::FMSEndpoint;
} // namespace session
