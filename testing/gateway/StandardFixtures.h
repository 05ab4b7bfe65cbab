#pragma once
// Standard meetings the test gateway answers for, as the web service does:
//
// - the data server's meeting search ("meeting.Main" "appFindMeetingsByDomain":
//   the meetings of a domain with that id, and the domain's listed meetings);
// - the account's gateway: "getAccount" (the account record of the domain),
//   "registrantAttend" (the registrants' answers, the registrant's password
//   checked where the meeting asks for it), "getSessionID" (the caller's own
//   web session), "authLevel" ("host" once the session logged in as host),
//   "doLogin" (the digest checked against the host's password; a success
//   makes the session a host's) and "getMeetingProperties" (the request
//   record checked: meeting id and the exact property list).
//
// The web session is the gateway's "PHPSESSID" cookie, so the digest of a
// host login is good only for the session that asked for its id.
#include "TestGateway.h"

#include <functional>

namespace testgateway {

struct Registrant {
    QString email;
    QString password;
    QString answer = QStringLiteral("Success. Record updated."); // "User has not paid.", "User unconfirmed.", ...
};

struct StandardMeeting {
    int meetingId = 4242;
    QString name = QStringLiteral("Quarterly review");
    QString accountDomain = QStringLiteral("acme.example");
    QString scheduled = QStringLiteral("2026-12-28 15:00:00"); // UTC
    QString security;            // "pass", "reg" or "" (open)
    QString password;            // the meeting password of a "pass" meeting
    bool requireRegPass = false; // a "reg" meeting that also checks the registrant's password
    bool listed = false;         // Meet_EnableMeetingList: found by every search of the domain
    bool enableJoin = true;
    bool requireRegistration = false;
    bool recordingNotice = true; // AL_EnableRecording
    QString exitUrl;
    bool enableChat = true;
    bool enableUserList = true;
    bool filterGuestList = false;
    bool autoHideUserName = false;
    bool micToggle = true;       // Meet_EnableMicToggleApp
    bool micOnAtStart = false;   // Meet_DefaultMicStatusApp
    bool restrictVideoToHost = false;
    bool restrictAudioToHost = false;
    QString msHost = QStringLiteral("127.0.0.1");
    quint16 msPort = 1935;
    QString msApplication = QStringLiteral("meeting");
    QList<Registrant> registrants;
};

struct StandardAccount {
    QString domain = QStringLiteral("acme.example");
    QString name = QStringLiteral("Acme Meetings");
    bool enableLogin = true;
    QString skinRelativeUrl = QStringLiteral("skins/acme/");
    QString homePage = QStringLiteral("https://acme.example/");
    QString licence;             // Acc_GuestEULA (HTML); empty: no licence row
    bool licenceCheck = false;   // Acc_ShowEULACheck
    QString videoLayouts = QStringLiteral("Tile,Fit,Horizontal,PIP,Grid"); // Acc_VidLayoutOptions
    // Acc_WBoardOptions: the whiteboard's tool buttons kept on the phone board.
    QString whiteboardOptions = QStringLiteral("select,rect,circle,line,pencil,text");
    bool regReminder = false;    // Acc_EnableRegRemindEmail
    QString hostUser = QStringLiteral("hana");
    QString hostPassword = QStringLiteral("hostpass");
};

class StandardFixtures {
public:
    // The property names the meeting joiner must ask for, in order.
    static const QStringList &expectedPropList();
    static amf::Value listing(const StandardMeeting &m);
    static amf::Value account(const StandardAccount &a);
    static amf::Value properties(const StandardMeeting &m);
    // "" when the properties request record is what the joiner must send for `m`.
    static QString checkPropertiesRequest(const amf::Value &request, const StandardMeeting &m);
    // The lowercase hexadecimal MD5 of `id` + ":" + `password`.
    static QString digest(const QString &id, const QString &password);

    // The data server's search.
    static void scriptSearch(TestGateway &dataServer, const QList<StandardMeeting> &meetings);
    // The account's gateway. `hostLoggedIn` hears the web session of each
    // successful host login (a media server can then trust that session).
    static void scriptGateway(TestGateway &gateway, const StandardAccount &account, const QList<StandardMeeting> &meetings,
                              std::function<void(const QString &session)> hostLoggedIn = {});
};

} // namespace testgateway
