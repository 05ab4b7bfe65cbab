#pragma once
// A meeting application on the test media server, driven by a fixture (one
// record in the canonical AMF JSON form, see README.md): its participants with
// their records, video profiles and rights, the meeting information, the
// meeting state, chat groups, the transcript so far and the streams published
// from FLV files.
//
// Every right comes from the fixture and from what the session itself saw
// (who connected as which participant, what a host changed later); what a
// client claims in its connect object ("IsHost", "Permissions") is never
// believed. A client is matched to a fixture participant by its "UserName";
// an unknown name joins as a guest with the fixture's "guest" rights.
//
// On connect the meeting admits the client (or makes it wait for the host,
// refuses it, or asks for another name when the name is taken, admitting it
// under the name its "setUserName" gives), then sends
// it the initial meeting data and tells the others. It relays chat to the
// addressees, merges and relays meeting-state changes, sends user updates and
// departures, echoes the recording and demo controls, answers "getDocData"
// and drives the transcript relay.
#include "ServerApplication.h"
#include "ServerClient.h"
#include "amf/AmfValue.h"
#include "base/Expected.h"
#include "clock/Clock.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace mediaserver {

class ServerClient;
class FlvFilePublisher;
class BoardService;
class TranscriptFeed;

class ScriptedMeeting : public QObject {
    Q_OBJECT
public:
    // Reads a fixture file; the error names the file and what is wrong.
    static base::Expected<amf::Value> loadFixture(const QString &path);

    // Scripts `app` (not owned; it outlives the meeting) from `fixture`.
    // `fixtureDir` is where relative FLV file names are found.
    ScriptedMeeting(ServerApplication &app, amf::Value fixture, const QString &fixtureDir = {},
                    QObject *parent = nullptr);
    ~ScriptedMeeting() override;

    ServerApplication &application() const { return m_app; }
    bool isDeposition() const;

    // --- what the meeting knows ------------------------------------------
    const amf::Value &meetingState() const { return m_state; }
    const amf::Value &meetingInfo() const { return m_info; }
    // The participant record under `userId` as the server keeps it (rights
    // included); undefined when there is none.
    amf::Value participant(const QString &userId) const;
    // The ids of the participants in the meeting, in connection order.
    QStringList presentIds() const;
    ServerClient *clientOf(const QString &userId) const;
    QString userIdOf(const ServerClient *client) const;
    amf::Value *userRecord(const QString &userId); // null when not known
    const QList<amf::Value> &transcript() const { return m_transcript; }
    // What happened, one line each ("refused sendUpdateMeetingState Audio from u-2", ...).
    const QStringList &log() const { return m_log; }

    // --- the host's and the server's own actions ------------------------
    // Lets a waiting participant in (initial data follow) or refuses it.
    void admit(const QString &userId, bool approved, const QString &reason = {});
    // Merges pairs into the meeting state and relays the change, as a
    // client's "sendUpdateMeetingState" does; `from` is the sender's id
    // (empty: the server itself).
    void updateMeetingState(const QList<std::pair<QString, amf::Value>> &pairs, const QString &from = {});
    // One field update of participant `client`, sent to every participant.
    void singleUpdate(const QString &client, const QString &fieldName, const amf::Value &value);
    // A "Set Permissions", "Update Audio", ... record, sent to every
    // participant; the server's own record of the affected user follows it.
    void userUpdate(const amf::Value &update);
    // Exhibit steps (ScriptedExhibit.cpp): `exhibit` {from, title, editors,
    // file, object}: page records into the markup object `object`, then the
    // start as `from` sent it; `markup` {object, page, id, shape}: a shape
    // slot and its id on the page's record. Page pictures are addressed at
    // the exhibit image host ("https://<account domain>").
    void scriptExhibit(const amf::Value &step);
    void scriptMarkup(const amf::Value &step);
    void setExhibitImageHost(const QString &host) { m_exhibitImageHost = host; }
    void sendMeetingInfo(const amf::Value &info);
    // Merges `changes` into the meeting information and sends the whole of it
    // ("Meet_EnableChat": "0" withdraws the chat right from everyone).
    void updateMeetingInfo(const amf::Value &changes);
    // The recording starts after `seconds`: "receiveRecordingDelay" now, then
    // "receiveRecordingStatus" true when they have passed (app clock), or
    // after `statusAfterMs` when that is given (a server running late).
    void startRecordingAfter(int seconds, int statusAfterMs = -1);
    // "receiveRecordingStatus" to everyone (a countdown still running ends).
    void sendRecordingStatus(bool recording);
    // A web session that logged in as host: a client that connects with the
    // host flag and this session is a host; the flag alone never is.
    void trustHostSession(const QString &session);
    void serverMessage(const QString &message, int kind = 0);
    // Who vouches for a "beginTechHelpSession" request relayed by
    // "remoteFunction" (the support desk: its address and a technician
    // connected to it); without it such requests are refused.
    void setTechSupport(std::function<bool(const amf::Value &request)> vouch);

    // --- transcript relay -------------------------------------------------
    // A finished line: kept for "getDocData" and sent as "addLine".
    void addLine(const amf::Value &line);
    // The line being written, in the "stenoLine" shared object.
    void setLiveLine(const QString &text, const QString &time = {}, int page = 0, int line = 0);
    void removeLiveLine();
    // Lines from `start` up to (not including) `end` (transcript times in
    // hundredths of a second) replaced by `lines`.
    void replaceLines(const amf::Value &start, const amf::Value &end, const QList<amf::Value> &lines);
    void globalReplace(const QString &oldText, const QString &newText);
    void clearTranscript();
    // --- exhibit files ----------------------------------------------------
    // The lists of the temporary shared object "exhibitFileData" (slots
    // "sharedFiles" and "submittedFiles"); written now when `publish`, else
    // at the next "refreshExhibits" (a split that finished meanwhile).
    void setExhibitFiles(const amf::Value &shared, const amf::Value &submitted, bool publish = true);
    int exhibitRefreshes() const { return m_refreshes; }

    // The meeting's board application ("wb.<B>." calls and objects).
    BoardService *board() const { return m_board; }
    // The fixture's transcript feed (null when it has none).
    TranscriptFeed *transcriptFeed() const { return m_feed; }

signals:
    // A participant got the initial meeting data.
    void joined(const QString &userId);
    void left(const QString &userId);
    // A line was added to log().
    void noted(const QString &line);

private:
    static bool truthy(const amf::Value &v);
    void onConnected(ServerClient *client);
    void admitAs(ServerClient *client, const QString &name);
    void installAdmissionCalls();
    bool mayRelay(ServerClient &from, const QString &method, const amf::Value &argument);
    void setField(const QString &userId, const QString &field, const amf::Value &value);
    void onDisconnected(ServerClient *client);
    void seat(ServerClient *client, const QString &userId);
    void sendInitialData(ServerClient *client, const QString &userId);
    void installCalls();
    void publishExhibitFiles();
    void note(const QString &line);
    bool isHost(const QString &userId) const;
    bool hasRight(const QString &userId, const QString &right) const;
    void setRight(const QString &userId, const QString &right, const amf::Value &value);
    amf::Value userList() const;
    amf::Value recordsFor(const QStringList &ids) const;
    amf::Value recordOf(const QString &userId) const;
    void callPresent(const QString &name, const QList<amf::Value> &args, const ServerClient *except = nullptr);
    void chat(ServerClient &from, const QList<amf::Value> &targets, const QString &line);
    void setRecording(ServerClient &from, const QString &state);
    void startPublishers();

    ServerApplication &m_app;
    QString m_exhibitImageHost = QStringLiteral("https://acme.example");
    amf::Value m_fixture;
    QString m_dir;
    amf::Value m_info;
    amf::Value m_state = amf::Value::record();
    amf::Value m_users = amf::Value::record();  // user id -> record (fixture and session)
    QStringList m_present;                       // ids in the meeting, connection order
    QHash<QString, QPointer<ServerClient>> m_clients; // id -> its connection
    QStringList m_waiting;                       // ids waiting for the host
    QList<QPointer<ServerClient>> m_renaming;    // connected, asked for another name
    QStringList m_hostSessions;                  // web sessions that logged in as host
    clk::Timer m_recordingDelay;
    QList<amf::Value> m_transcript;
    QStringList m_log;
    amf::Value m_exhibitShared, m_exhibitSubmitted;
    int m_refreshes = 0;
    int m_nextGuest = 1;
    int m_nextOrder = 1;
    QList<FlvFilePublisher *> m_publishers;
    BoardService *m_board = nullptr;
    TranscriptFeed *m_feed = nullptr;
    clk::Timer m_boardOpen;
    std::function<bool(const amf::Value &)> m_techSupport;
};

} // namespace mediaserver
