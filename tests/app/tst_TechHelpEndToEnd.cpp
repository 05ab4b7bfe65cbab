// The unmodified app, driven through its test driver, in a deposition on
// loopback (the peers of tst_JoinEndToEnd) with the test media server's
// support desk beside the meeting: a refused support connection closes the
// help popup unseen; a technician's own client (TechHelp with a back-office
// id) asks the meeting through its carrier, the popup shows once the desk
// accepts it, the user accepts, lines go both ways with their times, the
// technician's typing status shows and turns to "has entered text..." after
// 3000 ms, markup stays text, the technician leaves, and the close button
// disconnects. The chat is kept as a window shot in `screenshots/`.
#include "AppProcess.h"
#include "DepositionPeers.h"
#include "SupportDesk.h"
#include "session/techhelp/TechHelp.h"

#include <QRegularExpression>
#include <QtTest>

using apptest::AppRun;
using apptest::Home;
using mediaserver::SupportDesk;
using session::TechHelp;

#define DRIVE(command, expected)                                                                                        \
    do {                                                                                                                \
        const QString answer_ = app.drive(command);                                                                    \
        QVERIFY2(answer_ == (expected), qPrintable(QStringLiteral("%1 -> \"%2\"\n").arg(QString(command), answer_)     \
                                                   + QString::fromUtf8(app.tail())));                                   \
    } while (false)

class TestTechHelpEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void helpSessionInADeposition();
};

void TestTechHelpEndToEnd::helpSessionInADeposition()
{
    const auto certificate = testcert::TestCertificate::make();
    QVERIFY(certificate.ok());
    apptest::DepositionPeers peers;
    QVERIFY(peers.start(*certificate));
    SupportDesk desk(peers.media.addApplication(QStringLiteral("support")), peers.media.url(QStringLiteral("rtmp"), QStringLiteral("support")));
    mediaserver::ServerApplication *meeting = peers.media.findApplication(QStringLiteral("depo/101"));
    QVERIFY(meeting && peers.scripted.value(101));
    peers.scripted[101]->setTechSupport([&desk](const amf::Value &request) { return desk.vouches(request); });
    Home home;
    QVERIFY(home.prepare(peers.hostMap(), certificate->authority.toPem()));
    AppRun app;
    const std::unique_ptr<AppRun, void (*)(AppRun *)> stopped(&app, [](AppRun *a) { a->stop(); }); // on failure too
    QVERIFY(app.start(home, {peers.link(0)}, true));
    DRIVE("wait TranscriptHorizontal 60000", "shown TranscriptHorizontal");
    QTRY_VERIFY_WITH_TIMEOUT(peers.scripted[101]->presentIds().contains(u"d-2"), 20000);

    // A refused connection: the popup closes and the user never sees it.
    desk.setRejectGuests(true, QStringLiteral("No technician on duty"));
    QCOMPARE(desk.beginHelp(*meeting, QStringLiteral("d-2")), 1);
    QTRY_VERIFY_WITH_TIMEOUT(desk.log().contains(QStringLiteral("refused connect Walt Witness")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(app.saw("TechHelp state Connecting -> Closed"), 10000);
    DRIVE("gone TechHelpChatMobile", "gone TechHelpChatMobile");
    QVERIFY(!app.drive("names").contains(u"accept_btn"));
    desk.setRejectGuests(false);

    // The technician's client asks the meeting through its carrier.
    QStringList heard;
    QObject context;
    for (const QString &type : {TechHelp::HELP_REQUEST_ACCEPTED, TechHelp::GUEST_DISCONNECTED})
        TechHelp::eventDispatcher().addEventListener(type, &context, [&heard](const session::SessionEvent &e) { heard << e.type(); });
    auto tess = std::make_unique<TechHelp>(desk.address(), QStringLiteral("Tess Tech"), QStringLiteral("d-2"), 42,
                                           peers.media.url(QStringLiteral("rtmp"), QStringLiteral("depo/101")));
    DRIVE("wait accept_btn 20000", "shown accept_btn");
    QVERIFY(peers.scripted[101]->log().contains(QStringLiteral("carrier connected")));
    QVERIFY(app.drive("text question_lbl").contains(u"Tess Tech"));
    DRIVE("click accept_btn", "clicked accept_btn");
    QTRY_VERIFY_WITH_TIMEOUT(heard.contains(TechHelp::HELP_REQUEST_ACCEPTED), 10000);
    DRIVE("text chatHeader_lbl", "text chatHeader_lbl Currently chatting with Tess Tech");
    DRIVE("gone accept_btn", "gone accept_btn");

    // Lines both ways, each with its stamp and the time in the account's mask.
    const auto rows = [&app] { return app.drive("rows ct_History").mid(QStringLiteral("rows ct_History ").size()).split(u'|'); };
    const QString row = QStringLiteral("^\\d{1,2}:\\d\\d:\\d\\d  \\(\\d{1,2}:\\d\\d [AP]M\\) %1$");
    tess->sendMessage(QStringLiteral("Can you hear the witness?"));
    QTRY_VERIFY_WITH_TIMEOUT(QRegularExpression(row.arg(QStringLiteral("Tess Tech: Can you hear the witness\\?"))).match(rows().value(0)).hasMatch(), 10000);
    DRIVE("type chatInput_ti Yes: loud <and> clear", "typed chatInput_ti");
    DRIVE("key chatInput_ti Return", "pressed chatInput_ti Return");
    QTRY_VERIFY_WITH_TIMEOUT(desk.log().contains(QStringLiteral("message Walt Witness Yes&#58; loud &lt;and> clear")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(rows().size() == 2, 10000);
    QVERIFY2(rows().last().endsWith(QStringLiteral("Walt Witness: Yes&#58; loud &lt;and> clear")), qPrintable(rows().last()));
    DRIVE("text chatInput_ti", "text chatInput_ti ");
    // Markup stays text; only the bold marks go.
    desk.sendLine(QStringLiteral("<b>Tess Tech:</b> <i>see</i> <b>this</b> <img src=\"http://127.0.0.1:9/x.png\">"));
    QTRY_VERIFY_WITH_TIMEOUT(rows().size() == 3, 10000);
    QVERIFY2(rows().last().endsWith(QStringLiteral("Tess Tech: <i>see</i> this <img src=\"http://127.0.0.1:9/x.png\">")), qPrintable(rows().last()));

    // The technician types: shown, then "has entered text..." 3000 ms after.
    tess->setIsTyping(true);
    QTRY_COMPARE_WITH_TIMEOUT(app.drive("text textStatus_lbl"), QStringLiteral("text textStatus_lbl Tess Tech is typing..."), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(app.drive("text textStatus_lbl"), QStringLiteral("text textStatus_lbl Tess Tech has entered text..."), 10000);
    QVERIFY(QDir().mkpath(QStringLiteral(TELL_BINARY_DIR "/screenshots")));
    DRIVE("grab " TELL_BINARY_DIR "/screenshots/techhelp-app.png", "grabbed " TELL_BINARY_DIR "/screenshots/techhelp-app.png 1280x800");

    // The technician leaves: the row, no input, the close button, which disconnects.
    tess->disconnect();
    DRIVE("wait closeWindow_btn 10000", "shown closeWindow_btn");
    QCOMPARE(rows().last().section(QStringLiteral("  "), 1), QStringLiteral("Tess Tech has disconnected."));
    DRIVE("text textStatus_lbl", "text textStatus_lbl ");
    DRIVE("gone chatInput_ti", "gone chatInput_ti");
    DRIVE("gone send_btn", "gone send_btn");
    DRIVE("click closeWindow_btn", "clicked closeWindow_btn");
    QTRY_VERIFY_WITH_TIMEOUT(desk.log().contains(QStringLiteral("disconnect guest Walt Witness")), 10000);
    DRIVE("gone TechHelpChatMobile", "gone TechHelpChatMobile");
    DRIVE("wait TranscriptHorizontal", "shown TranscriptHorizontal");
    QVERIFY(peers.scripted[101]->presentIds().contains(u"d-2")); // the meeting goes on
}

QTEST_MAIN(TestTechHelpEndToEnd)
#include "tst_TechHelpEndToEnd.moc"
