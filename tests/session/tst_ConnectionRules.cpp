// The endpoint's pure rules: the fallback order with its skip rules and
// address forms, the connect object with its permissions record, the
// rejection and termination texts, tag removal and secret-free trace text.
#include "session/ConnectInfo.h"
#include "session/ConnectionPath.h"
#include "session/SessionText.h"
#include "MeetingProperties.h"

#include <QtTest>

using namespace session;

namespace {

// The whole order as "proto port" steps, each position examined once.
QStringList order(const PathContext &ctx)
{
    // The counter goes to buildConnectionPath by reference and comes back moved past the position
    // it used, so repeated calls with the same variable walk the order from the default at 0 to
    // the end.
    QStringList steps;
    int counter = 0;
    // The guard bounds the walk. The longest expected list has seven entries, so ten rounds are
    // enough, and an order that failed to end would come back without FAIL and break the
    // comparison instead of hanging the test.
    for (int guard = 0; guard < 10; ++guard) {
        const ConnectionPath p = buildConnectionPath(ctx, counter);
        if (p.failed) {
            steps << QStringLiteral("FAIL");
            break;
        }
        steps << p.protocol.chopped(3) + u' ' + QString::number(p.port);
    }
    return steps;
}

// The keys are compared as a list, so their order in the record counts as well as their presence.
QStringList keysOf(const amf::Value &record) { return record.keys(); }

} // namespace

// Qt Test runs the private slots in turn. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, so the two names must stay in step.
class TestConnectionRules : public QObject {
    Q_OBJECT
private slots:
    void fallbackOrder_data();
    void fallbackOrder();
    void addressForms_data();
    void addressForms();
    void failIsFinal();
    void connectInfo_data();
    void connectInfo();
    void rejectionText_data();
    void rejectionText();
    void terminationText_data();
    void terminationText();
    void stripHTML_data();
    void stripHTML();
    void traceHidesSecrets();
    void receiveStenoTellsBoundControls();
};

void TestConnectionRules::fallbackOrder_data()
{
    // Protocol and port are amf::Value rather than text because the meeting properties may hold
    // the port as a string or as a number, and one row below depends on that difference.
    QTest::addColumn<amf::Value>("protocol");
    QTest::addColumn<amf::Value>("port");
    QTest::addColumn<bool>("encryption");
    QTest::addColumn<bool>("iOS");
    QTest::addColumn<QStringList>("expected");
    const QString end = QStringLiteral("FAIL");
    // The configured default comes first and the fixed positions follow. Here the default equals
    // the first fixed position, rtmp 1935, which is skipped so that the same address is not tried
    // twice.
    QTest::addRow("rtmp 1935 tries every other transport once")
        << amf::Value("rtmp") << amf::Value("1935") << false << false
        << QStringList{"rtmp 1935", "rtmp 80", "rtmpt 80", "rtmpe 1935", "rtmps 443", end};
    // The protocol may be given with or without "://"; this row has it and the one above does not.
    // Rtmpt 80 is used as the default, so the later rtmpt position drops out.
    QTest::addRow("rtmpt 80 puts plain rtmp after the default")
        << amf::Value("rtmpt://") << amf::Value("80") << false << false
        << QStringList{"rtmpt 80", "rtmp 1935", "rtmp 80", "rtmpe 1935", "rtmps 443", end};
    QTest::addRow("rtmps 443 ends before trying rtmps again")
        << amf::Value("rtmps") << amf::Value("443") << false << false
        << QStringList{"rtmps 443", "rtmp 1935", "rtmp 80", "rtmpt 80", "rtmpe 1935", end};
    // With encryption on, rtmp and rtmpt are passed over even when one of them is the configured
    // default. What remains of the order is rtmpe 1935 and then rtmps 443.
    QTest::addRow("encryption skips the plain default and plain positions")
        << amf::Value("rtmp") << amf::Value("1935") << true << false << QStringList{"rtmpe 1935", "rtmps 443", end};
    QTest::addRow("encryption with default rtmps")
        << amf::Value("rtmps://") << amf::Value("443") << true << false << QStringList{"rtmps 443", "rtmpe 1935", end};
    // An encrypted default is kept at position 0, and its twin later in the order is then skipped
    // as a duplicate.
    QTest::addRow("encryption with default rtmpe is not tried twice")
        << amf::Value("rtmpe") << amf::Value("1935") << true << false << QStringList{"rtmpe 1935", "rtmps 443", end};
    // On iOS rtmpe drops out too, leaving rtmps 443 as the single attempt before the end.
    QTest::addRow("iOS with encryption has only rtmps")
        << amf::Value("rtmp") << amf::Value("1935") << true << true << QStringList{"rtmps 443", end};
    // The duplicate check has to work across types: if the number 1935 were taken as different
    // from the text "1935", rtmp 1935 would appear twice in this list.
    QTest::addRow("numeric port 1935 counts as the text 1935")
        << amf::Value("rtmp") << amf::Value(1935) << false << false
        << QStringList{"rtmp 1935", "rtmp 80", "rtmpt 80", "rtmpe 1935", "rtmps 443", end};
    // A duplicate means the same protocol and the same port. With 8080 as the default nothing
    // matches, so the default and the five fixed positions are all tried: six steps, then FAIL.
    QTest::addRow("unusual default port repeats its protocol on the standard port")
        << amf::Value("rtmp") << amf::Value("8080") << false << false
        << QStringList{"rtmp 8080", "rtmp 1935", "rtmp 80", "rtmpt 80", "rtmpe 1935", "rtmps 443", end};
}

void TestConnectionRules::fallbackOrder()
{
    QFETCH(amf::Value, protocol);
    QFETCH(amf::Value, port);
    QFETCH(bool, encryption);
    QFETCH(bool, iOS);
    QFETCH(QStringList, expected);
    // The last two members are the host flag and the meeting number. They shape the address, which
    // order() doesn't read, so fixed values do here.
    PathContext ctx{meetingProperties(protocol, port), encryption, iOS, false, 42};
    QCOMPARE(order(ctx), expected);
}

void TestConnectionRules::addressForms_data()
{
    QTest::addColumn<bool>("useEdge");
    QTest::addColumn<bool>("host");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("domain");
    // Through the edge the origin is passed on as the query part: the outer address uses the
    // chosen protocol and port, while the inner one stays rtmp without a port. The domain reported
    // is the edge's, since that is the machine connected to.
    QTest::addRow("guest through the edge") << true << false
                                            << "rtmps://edge.example.net:443/?rtmp://ms.example.net/meet/42"
                                            << "edge.example.net";
    // The host flag outweighs the edge setting, so the same meeting properties give a guest and a
    // host different addresses.
    QTest::addRow("host in an edge meeting goes direct") << true << true << "rtmps://ms.example.net:443/meet/42"
                                                         << "ms.example.net";
    QTest::addRow("guest without edge goes direct") << false << false << "rtmps://ms.example.net:443/meet/42"
                                                    << "ms.example.net";
}

void TestConnectionRules::addressForms()
{
    QFETCH(bool, useEdge);
    QFETCH(bool, host);
    QFETCH(QString, address);
    QFETCH(QString, domain);
    // One call is enough because the address form, not the order, is under test. The default rtmps
    // 443 is usable at position 0, so the counter ends at 1.
    int counter = 0;
    const PathContext ctx{meetingProperties("rtmps", "443", useEdge), false, false, host, 42};
    const ConnectionPath p = buildConnectionPath(ctx, counter);
    QCOMPARE(p.address, address);
    QCOMPARE(p.domain, domain);
    QCOMPARE(p.protocol, QStringLiteral("rtmps://"));
    QCOMPARE(p.port, 443);
    QCOMPARE(counter, 1);
}

void TestConnectionRules::failIsFinal()
{
    // Skipped positions count: with encryption the first use is position 4.
    int counter = 0;
    // Encryption is on with a plain default, so a single call must step over several unusable
    // positions.
    const PathContext ctx{meetingProperties("rtmp", "1935"), true, false, false, 7};
    QCOMPARE(buildConnectionPath(ctx, counter).protocol, QStringLiteral("rtmpe://"));
    // Positions 0 to 3 are the plain default, rtmp 1935, rtmp 80 and rtmpt 80. The call passes
    // them, uses rtmpe at position 4 and leaves the counter at 5, where rtmps comes next.
    QCOMPARE(counter, 5);
    QCOMPARE(buildConnectionPath(ctx, counter).protocol, QStringLiteral("rtmps://"));
    const ConnectionPath end = buildConnectionPath(ctx, counter);
    QVERIFY(end.failed);
    QCOMPARE(end.address, QStringLiteral("FAIL"));
    // Asking again after the end fails again; the counter does not wrap round to the default.
    QVERIFY(buildConnectionPath(ctx, counter).failed);
}

void TestConnectionRules::connectInfo_data()
{
    QTest::addColumn<QString>("meetingType");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("permissionKeys");
    // These keys open the connect object for both meeting types. The lists are compared in order,
    // so a key added in the middle of the object must be added at the same place here.
    const QStringList common{"UserName", "IsHost",  "MeetID",     "phpsession",    "edge",    "ConnType", "ConnPort",
                             "Permissions", "ClientType", "ClientVersion", "Browser", "OS",       "FPVersion"};
    const QStringList commonRights{"Host",      "hasVideo",   "hasMic",       "Chat",       "PrivateChat", "VidLayout",
                                   "Surveys",   "EmailInvite", "VidOptions",  "DownloadFile", "UploadFile", "Record"};
    // A standard meeting sends the password and none of the deposition keys. Its rights end with
    // the shared tools such as Noteboard and Whiteboard, which a deposition leaves out.
    QTest::addRow("standard") << "Standard" << common + QStringList{"password"}
                              << commonRights
            + QStringList{"Noteboard", "VTL", "CompShare", "VidPlayer", "Whiteboard", "ReceiveAudio", "ReceiveVideo"};
    // The receive rights for audio and video occur in both types, but here they follow the common
    // rights directly, and the steno and exhibit rights come after them.
    const QStringList depoRights = commonRights
        + QStringList{"ReceiveAudio", "ReceiveVideo", "ReceiveSteno", "ExportSteno", "CanExhibit", "CanDownloadSubmitted"};
    QTest::addRow("deposition") << "Deposition" << common + QStringList{"canReceiveHelp", "chatGroupID", "dsKey"} << depoRights;
    // Not group 0, the stream managers': no group at all.
    QTest::addRow("deposition without a chat group") << "Deposition" << common + QStringList{"canReceiveHelp", "dsKey"}
                                                     << depoRights;
}

void TestConnectionRules::connectInfo()
{
    QFETCH(QString, meetingType);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, permissionKeys);
    EndpointFields f;
    f.meetingType = meetingType;
    f.userName = QStringLiteral("Ann");
    f.canHost = true;
    f.meetingID = 42;
    f.userPHPSessionID = QStringLiteral("sess");
    f.userPassword = QStringLiteral("pw");
    f.chatGroupID = 3;
    // The row's tag decides this flag, so renaming that row changes what is tested. chatGroupID
    // stays 3 in that case too, which shows that the flag wins over a usable number.
    f.noChatGroup = QByteArray(QTest::currentDataTag()).contains("without a chat group");
    f.dsKey = QStringLiteral("K-1");
    f.canReceiveSteno = true;
    f.canDownload = true;
    ConnectionPath path;
    // The path is filled by hand instead of by buildConnectionPath, which keeps this test
    // independent of the fallback order. Only the members the assertions depend on are set.
    path.failed = false;
    path.protocol = QStringLiteral("rtmpt://");
    path.port = 80;
    path.domain = QStringLiteral("edge.example.net");
    RuntimeFacts facts{"Tellarion", "4.1", "Debian 12", "Qt", "6.4.2", false};

    const amf::Value info = ConnectInfo::build(f, path, facts);
    QCOMPARE(keysOf(info), keys);
    QCOMPARE(keysOf(info["Permissions"]), permissionKeys);
    QCOMPARE(info["MeetID"], amf::Value(42));
    // ConnType keeps the "://" of the path's protocol, unlike the shortened form order() prints.
    QCOMPARE(info["ConnType"], amf::Value("rtmpt://"));
    QCOMPARE(info["ConnPort"], amf::Value(80));
    QCOMPARE(info["edge"], amf::Value("edge.example.net"));
    QCOMPARE(info["ClientType"], amf::Value("APP"));
    // The client version is fixed text: 3.2 comes neither from the fields nor from the 4.1 among
    // the runtime facts, which shows up in Browser instead.
    QCOMPARE(info["ClientVersion"], amf::Value("3.2"));
    QCOMPARE(info["Browser"], amf::Value("Tellarion 4.1"));
    QCOMPARE(info["FPVersion"], amf::Value("Qt 6.4.2"));
    const amf::Value &rights = info["Permissions"];
    QCOMPARE(rights["Host"], amf::Value(true));
    QCOMPARE(rights["EmailInvite"], amf::Value(true));
    // Nothing about uploads was set on the fields, so this right must come out false while
    // DownloadFile, with canDownload set, is true.
    QCOMPARE(rights["UploadFile"], amf::Value(false));
    QCOMPARE(rights["DownloadFile"], amf::Value(true));
    QCOMPARE(rights["VidOptions"], amf::Value(true));
    // PrivateChat differs by meeting type although the fields are the same in each row.
    QCOMPARE(rights["PrivateChat"], amf::Value(meetingType == QLatin1String("Deposition")));
    if (meetingType == QLatin1String("Deposition")) {
        // Looking up a key that isn't there gives an undefined value, equal to a default
        // amf::Value. A group of 0 would not pass.
        QCOMPARE(info["chatGroupID"], f.noChatGroup ? amf::Value() : amf::Value(3));
        QCOMPARE(info["dsKey"], amf::Value("K-1"));
        QCOMPARE(rights["ReceiveSteno"], amf::Value(true));
    } else {
        QCOMPARE(info["password"], amf::Value("pw"));
    }
}

void TestConnectionRules::rejectionText_data()
{
    QTest::addColumn<bool>("announced");
    QTest::addColumn<QString>("disconnectMsg");
    QTest::addColumn<amf::Value>("application");
    QTest::addColumn<QString>("text");
    const QString head = QStringLiteral("The connection to the media server was rejected.\n(NetConnection.Connect.Rejected)");
    QTest::addRow("no message") << false << "" << amf::Value() << head;
    // Each part is set off by a blank line. The server's text is read from the "message" entry of
    // the application value, which may also be undefined, as in the first row.
    QTest::addRow("server message")
        << false << "" << amf::Value::record({{"message", "Meeting is locked"}}) << head + "\n\nMeeting is locked";
    QTest::addRow("empty server message is left out")
        << false << "" << amf::Value::record({{"message", ""}}) << head;
    QTest::addRow("announced disconnect, then server message")
        << true << "Removed by host" << amf::Value::record({{"message", "Bye"}})
        << head + "\n\nRemoved by host\n\nBye";
    // The announcement alone adds the separator, even with nothing to put after it. An empty
    // server message, by contrast, adds neither text nor separator.
    QTest::addRow("announced disconnect without text keeps the blank line")
        << true << "" << amf::Value() << head + "\n\n";
}

void TestConnectionRules::rejectionText()
{
    QFETCH(bool, announced);
    QFETCH(QString, disconnectMsg);
    QFETCH(amf::Value, application);
    QFETCH(QString, text);
    // The qualifier is needed: inside this class the bare name would find the test slot, which
    // takes no arguments, and not the function under test.
    QCOMPARE(session::rejectionText(announced, disconnectMsg, application), text);
}

void TestConnectionRules::terminationText_data()
{
    QTest::addColumn<bool>("announced");
    QTest::addColumn<QString>("disconnectMsg");
    QTest::addColumn<QString>("text");
    // The message is an in-out argument, so this column holds what the caller's variable must
    // contain after the call.
    QTest::addColumn<QString>("kept");
    // Without an announcement the result is empty and the stored message stays as it was, even
    // though it has text.
    QTest::addRow("no announcement") << false << "ignored" << "" << "ignored";
    QTest::addRow("announced with message") << true << "Removed by host" << "Removed by host" << "Removed by host";
    // The default sentence is both returned and written back, so later readers of the stored
    // message see the same words.
    QTest::addRow("announced without message")
        << true << "" << "Connection terminated." << "Connection terminated.";
}

void TestConnectionRules::terminationText()
{
    QFETCH(bool, announced);
    QFETCH(QString, disconnectMsg);
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QCOMPARE(session::terminationText(announced, disconnectMsg), text);
    // This must follow the call, because it checks the variable the call may have changed.
    QCOMPARE(disconnectMsg, kept);
}

void TestConnectionRules::stripHTML_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addRow("name in bold") << "<b>Ann:</b> hello" << "Ann: hello";
    // One opening and one closing tag are removed, the first of each, so text a user typed in bold
    // later in the line keeps its tags.
    QTest::addRow("only the first pair goes") << "<b>a</b> <b>b</b>" << "a <b>b</b>";
    // The two removals don't depend on each other: "x</b>y<b>z" loses both tags though they don't
    // form a pair.
    QTest::addRow("closing tag before opening") << "x</b>y<b>z" << "xyz";
    QTest::addRow("no tags") << "plain" << "plain";
    QTest::addRow("other tags stay") << "<i>x</i>" << "<i>x</i>";
}

void TestConnectionRules::stripHTML()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(session::stripHTML(in), out);
}

void TestConnectionRules::traceHidesSecrets()
{
    // The secrets sit under three different keys, one of them in a record inside a list, so hiding
    // has to follow nested values and not stop at the top level.
    const amf::Value record = amf::Value::record(
        {{"UserName", "Ann"},
         {"password", "hunter2"},
         {"phpsession", "abc123sess"},
         {"nested", amf::Value::list({amf::Value::record({{"userPassword", "pw-inner"}})})}});
    const QString text = traceText(record);
    // The harmless name must survive; otherwise a trace that printed nothing would pass the checks
    // below.
    QVERIFY2(text.contains(QLatin1String("Ann")), qPrintable(text));
    for (const char *secret : {"hunter2", "abc123sess", "pw-inner"})
        QVERIFY2(!text.contains(QLatin1String(secret)), qPrintable(text));
}

void TestConnectionRules::receiveStenoTellsBoundControls()
{
    // A control bound to the transcript right hears each change once, and
    // nothing after it is gone; the next connect object carries the value.
    EndpointFields f;
    // The type matters for the last check, as ReceiveSteno is among the rights of a deposition and
    // not of a standard meeting.
    f.meetingType = QStringLiteral("Deposition");
    QList<bool> heard;
    // The control is held by pointer so the test can destroy it midway. Its lifetime, passed as
    // the first argument of watch(), bounds the callback.
    auto control = std::make_unique<QObject>();
    f.canReceiveSteno.watch(control.get(), [&](bool on) { heard << on; });
    f.canReceiveSteno = true;
    // Assigning the value it already has raises nothing, so three assignments leave two entries,
    // true and false.
    f.canReceiveSteno = true;
    f.canReceiveSteno = false;
    QCOMPARE(heard, (QList<bool>{true, false}));
    control.reset();
    // This is a real change from false to true, yet the count stays at 2 because the watching
    // object is gone. The field itself still takes the value, which the permissions record then
    // shows.
    f.canReceiveSteno = true;
    QCOMPARE(heard.size(), 2);
    QCOMPARE(ConnectInfo::permissions(f)["ReceiveSteno"], amf::Value(true));
}

// The guiless main creates a core application, so no display is needed. The moc include after it
// is required because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestConnectionRules)
#include "tst_ConnectionRules.moc"
