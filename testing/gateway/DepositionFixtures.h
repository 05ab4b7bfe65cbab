#pragma once
// Depositions the test gateway answers for: an account, and per deposition
// key its validation, its meeting properties (whose media-server fields point
// at a test media server) and its dashboard login.
//
// scriptGateway() scripts the account's gateway: "getAccount",
// "validateDepoToken" (a known key gives its record, any other false) and
// "getMeetingProperties", which checks the request record (meeting id, chat
// group, key and the exact property list) and answers a wrong one with a
// fault naming what was wrong. scriptDashboard() scripts the dashboard's
// gateway: "directLogin" ("Invalid key." for an unknown key) and
// "tokenLogin" (true for one user and token).
#include "TestGateway.h"

namespace testgateway {

struct DepositionMeeting {
    QString key;                 // lower case, as the first screen sends it
    int meetingId = 0;
    int chatGroup = 3;           // 0: the stream managers' group
    QString chatGroupName = QStringLiteral("Witnesses"); // the group's "DCG_Name"
    bool withChatId = true;      // false: the validation names no chat group
    QString meetingName;
    QString inviteName = QStringLiteral("Ann Witness");
    QString endDate = QStringLiteral("0000-00-00 00:00:00");
    bool enableJoin = true;
    QString msHost = QStringLiteral("127.0.0.1");
    quint16 msPort = 1935;
    QString msApplication = QStringLiteral("depo");
};

class DepositionFixtures {
public:
    // The property names the client must ask for, in order.
    static const QStringList &expectedPropList();
    static amf::Value account(const QString &skinRelativeUrl);
    static amf::Value validation(const DepositionMeeting &m);
    static amf::Value properties(const DepositionMeeting &m);
    // "" when the request record is what the client must send for `m`.
    static QString checkPropertiesRequest(const amf::Value &request, const DepositionMeeting &m, bool viaLink);

    static void scriptGateway(TestGateway &gateway, const QList<DepositionMeeting> &meetings,
                              const QString &skinRelativeUrl = QStringLiteral("skins/acme/"));
    static void scriptDashboard(TestGateway &dashboard, const QList<DepositionMeeting> &meetings,
                                const QString &accountDomain, const QString &resetUser = QStringLiteral("7"),
                                const QString &resetToken = QStringLiteral("reset-token"));
};

} // namespace testgateway
