// The unmodified app, started offscreen with a launch link that carries a
// meeting id, joins the scripted standard meeting on loopback (the data
// server's search, the account's gateway and web server, the media server)
// as "Gus Guest", driven through its test driver as a person would: the
// account's licence shown as inert text (its picture never fetched), the
// webcams with the one-time menu hint and the encoder's decoded video, the
// menu to the participants (guests hidden) and the chat (the sent line back
// from the server with its time), the chat withdrawn by the server, the
// host-reserved microphone behind the host login that the server checks,
// and the recording countdown.
#include "FileStorageServer.h"
#include "StandardRun.h"

#include <QRegularExpression>

using apptest::StandardRun;

class TestStandardEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void guestJoinsFromALinkAndUsesTheMeeting();
};

void TestStandardEndToEnd::guestJoinsFromALinkAndUsesTheMeeting()
{
    StandardRun run;
    // The account's licence is remote HTML with a script and a picture on another server.
    testpeer::FileStorageServer elsewhere;
    QVERIFY(elsewhere.listen());
    run.peers.account.licence = QStringLiteral("<body><p>Terms of use</p><img src=\"%1\"><script>document.write('ran')</script></body>")
                                    .arg(elsewhere.url(QStringLiteral("/tracker.png")));
    // A camera, so that the camera panel (and its layout button) is offered.
    run.home.env.insert(QStringLiteral("TELL_CAMERAS"), QStringLiteral("pattern:Front camera:front"));
    QVERIFY(run.start());
    // The link's meeting id: the search on the data server (over TLS), one meeting, the join form.
    // The link's wait before the search says what it is for.
    DRIVE(run, "wait vg_Wait 10000", "shown vg_Wait");
    DRIVE(run, "wait MeetingLoading 40000", "shown MeetingLoading");
    QTRY_VERIFY_WITH_TIMEOUT(!run.peers.dataServer.callsOf("appFindMeetingsByDomain").isEmpty(), 20000);
    const testgateway::RecordedCall search = run.peers.dataServer.callsOf("appFindMeetingsByDomain").first();
    QVERIFY(search.secure);
    QCOMPARE(search.request.arguments, (QList<amf::Value>{"acme.example", "4242"}));
    DRIVE(run, "wait licence 40000", "shown licence");
    QString licence;
    QTRY_VERIFY_WITH_TIMEOUT((licence = run.app.drive("text licence")).startsWith(u"text licence Terms of use"), 10000);
    QVERIFY2(!licence.contains(u"ran"), qPrintable(licence)); // the script did not run
    const QString joined = run.join(QStringLiteral("Gus Guest"));
    QVERIFY2(joined.isEmpty(), qPrintable(joined));

    // Without an e-mail the joiner asks only for the properties (which the gateway checked).
    DRIVE(run, "wait Webcams 60000", "shown Webcams");
    QCOMPARE(StandardRun::methods(run.peers.gateway), (QStringList{"getAccount", "getMeetingProperties"}));
    QVERIFY(run.meeting().presentIds().contains(u"u-2"));
    QCOMPARE(run.meeting().participant("u-2")[u"IsHost"].toBool(), false);
    DRIVE(run, "wait NavigateMessage", "shown NavigateMessage");
    QVERIFY2(elsewhere.requests().isEmpty(), qPrintable(elsewhere.requests().join(u' '))); // the licence's picture never loaded
    // Enzo's video, decoded, in a tile (the picture is kept with the build's screenshots).
    QVERIFY(QDir().mkpath(QStringLiteral(TELL_BINARY_DIR "/screenshots")));
    const QString shot = QStringLiteral(TELL_BINARY_DIR "/screenshots/standard-webcams.png");
    QTRY_VERIFY_WITH_TIMEOUT((run.app.drive("grab " + shot).startsWith(u"grabbed") && apptest::barColours(QImage(shot)) >= 4), 30000);

    // The camera panel's layout button: the account's layouts, the meeting's
    // current one selected; a choice closes the picker and names itself on the button.
    DRIVE(run, "click btn_OpenCam", "clicked btn_OpenCam");
    DRIVE(run, "wait btn_Layout", "shown btn_Layout");
    const QString before = run.app.drive("text btn_Layout");
    QVERIFY2(before.startsWith(u"text btn_Layout Layout: "), qPrintable(before));
    DRIVE(run, "click btn_Layout", "clicked btn_Layout");
    DRIVE(run, "wait li_Layouts", "shown li_Layouts");
    DRIVE(run, "rows li_Layouts", "rows li_Layouts Tile|Fit|Horizontal|PIP|Grid");
    DRIVE(run, "grab " TELL_BINARY_DIR "/screenshots/standard-layouts.png", "grabbed " TELL_BINARY_DIR "/screenshots/standard-layouts.png 1280x800");
    DRIVE(run, "choose li_Layouts PIP", "chose li_Layouts PIP");
    DRIVE(run, "gone li_Layouts", "gone li_Layouts");
    DRIVE(run, "text btn_Layout", "text btn_Layout Layout: PIP");
    DRIVE(run, "click btn_OpenCam", "clicked btn_OpenCam");
    DRIVE(run, "gone btn_Layout", "gone btn_Layout");

    // The menu: the participants, where the meeting hides guests.
    const QString toUsers = run.fromMenu(QStringLiteral("Users"));
    QVERIFY2(toUsers.isEmpty(), qPrintable(toUsers));
    QTRY_COMPARE_WITH_TIMEOUT(run.app.drive("rows li_Users"), QStringLiteral("rows li_Users Hana Host"), 10000);

    // The chat: the line comes back from the server and shows with its time.
    const QString toChat = run.fromMenu(QStringLiteral("Chat"));
    QVERIFY2(toChat.isEmpty(), qPrintable(toChat));
    DRIVE(run, "type chatInput_ti hello: everyone", "typed chatInput_ti");
    DRIVE(run, "click btn_Send", "clicked btn_Send");
    static const QRegularExpression line(QStringLiteral("^text outputWindow_ta \\d{1,2}:\\d\\d:\\d\\d Gus Guest: hello: everyone\\\\n$"));
    QTRY_VERIFY_WITH_TIMEOUT(line.match(run.app.drive("text outputWindow_ta")).hasMatch(), 10000);
    DRIVE(run, "grab " TELL_BINARY_DIR "/screenshots/standard-chat.png", "grabbed " TELL_BINARY_DIR "/screenshots/standard-chat.png 1280x800");
    QVERIFY(!run.meeting().log().contains("refused sendChat from u-2"));

    // The server withdraws the chat: back to the webcams.
    run.meeting().updateMeetingInfo(amf::Value::record({{"Meet_EnableChat", "0"}}));
    DRIVE(run, "wait Webcams", "shown Webcams");
    DRIVE(run, "gone Chat", "gone Chat");

    // The microphone is the hosts': the host login, refused with a wrong password, then accepted by the server.
    DRIVE(run, "click btn_OpenMic", "clicked btn_OpenMic");
    DRIVE(run, "wait HostLogin", "shown HostLogin");
    DRIVE(run, "type hostUserName_txt hana", "typed hostUserName_txt");
    DRIVE(run, "type hostPassword_txt wrong", "typed hostPassword_txt");
    DRIVE(run, "click btn_LogIn", "clicked btn_LogIn");
    QTRY_VERIFY_WITH_TIMEOUT(run.meeting().log().contains("host login u-2 refused"), 10000);
    DRIVE(run, "wait lbl_Message", "shown lbl_Message");
    DRIVE(run, "text lbl_Message", "text lbl_Message Incorrect User Name or Password. Please try again.");
    DRIVE(run, "click btn_Close", "clicked btn_Close");
    DRIVE(run, "gone kv3.overlays.MicControls 0", "gone kv3.overlays.MicControls"); // a refusal opens no panel
    QVERIFY(run.app.drive("text hostPassword_txt") == u"text hostPassword_txt <hidden>");
    for (int i = 0; i < 5; ++i)
        run.app.drive("key hostPassword_txt Backspace");
    DRIVE(run, "type hostPassword_txt hostpass", "typed hostPassword_txt");
    DRIVE(run, "click btn_LogIn", "clicked btn_LogIn");
    QTRY_VERIFY_WITH_TIMEOUT(run.meeting().log().contains("host login u-2 accepted"), 10000);
    DRIVE(run, "wait kv3.overlays.MicControls", "shown kv3.overlays.MicControls");
    DRIVE(run, "gone HostLogin", "gone HostLogin");
    QCOMPARE(run.meeting().participant("u-2")[u"IsHost"].toBool(), true);

    // "RecordingDelay" 3: 3, 2, 1, 0 a second apart, until the recording status removes it.
    run.meeting().startRecordingAfter(3, 4500);
    DRIVE(run, "wait RecDelayMsg", "shown RecDelayMsg");
    QStringList seen;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 const QString t = run.app.drive("text recDelay_lbl");
                                 if (!t.isEmpty() && (seen.isEmpty() || seen.last() != t))
                                     seen << t;
                                 return t.endsWith(u" 0 seconds");
                             }()),
                             10000);
    QCOMPARE(seen, (QStringList{"text recDelay_lbl Recording will begin in 3 seconds", "text recDelay_lbl Recording will begin in 2 seconds",
                                "text recDelay_lbl Recording will begin in 1 seconds", "text recDelay_lbl Recording will begin in 0 seconds"}));
    DRIVE(run, "gone RecDelayMsg 10000", "gone RecDelayMsg");
    run.app.stop();
}

QTEST_MAIN(TestStandardEndToEnd)
#include "tst_StandardEndToEnd.moc"
