// The tech-support chat popup of a deposition over the real test media
// server, on virtual time: the scripted deposition and its support desk on
// loopback, the app's deposition endpoint joined as Dana Defense, and a
// technician's own connection (TechHelp with a back-office id) whose carrier
// asks the meeting to begin the help session. The popup waits unseen for its
// connection, answers the request, shows lines both ways with their times,
// follows the technician's typing status and departure, and disconnects on
// every close; a refusal or a failed connection closes it unseen. Bad input:
// a 1 MB line, markup, a burst of 10,000 typing-slot changes.
#include "../../transcript/depo/DepositionJoin.h"
#include "MediaServer.h"
#include "ScriptedMeeting.h"
#include "ServerApplication.h"
#include "ServerClient.h"
#include "ServerSharedObject.h"
#include "SupportDesk.h"
#include "clock/Clock.h"
#include "rtmp/ConnectionSettings.h"
#include "session/DepoEvent.h"
#include "session/techhelp/TechHelp.h"
#include "session/ui/ChatWin.h"
#include "session/ui/TechHelpChatMobile.h"
#include "session/ui/TechHelpChatSkin.h"
#include "transcript/MobileLineObject.h"
#include "transcript/depo/DepoScreens.h"
#include "transcript/depo/TranscriptHorizontal.h"
#include "transcript/ui/ChatText.h"
#include "transcript/ui/StenoLineModel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>

using brevaxis::overlays::TechHelpChatMobile;
using brevaxis::overlays::TechHelpChatSkin;
using brevaxis::views::TranscriptHorizontal;
using mediaserver::ScriptedMeeting;
using mediaserver::SupportDesk;
using session::TechHelp;

namespace {
// The desk, the technician's connection and the hand-raised request are all given this name, and
// many expected texts below spell it out, so the two must change together.
const QString kTech = QStringLiteral("Tess Tech");

// One rig serves one test. start() must have returned true before helpBegins() or chatting(),
// which use the screen it pushes. Members are destroyed in reverse order, so the desk and the
// meeting go before the server whose applications they were given, and the clock goes last.
struct ChatRig {
    clk::VirtualClock clock;
    mediaserver::MediaServer server;
    std::unique_ptr<ScriptedMeeting> meeting;
    std::unique_ptr<SupportDesk> desk;
    std::unique_ptr<ShellFixture> f;
    // Deleted by the rig's destructor, before the app. It stays null when start() gives up early.
    FMSEndpoint *ep = nullptr;
    // Borrowed from the navigator, so it dangles once the destructor has popped the screens.
    TranscriptHorizontal *screen = nullptr;
    std::unique_ptr<TechHelp> tess;

    // The app, meeting and endpoint are made later, in start(), so they find the virtual clock
    // already in place.
    ChatRig() { clk::Clock::install(&clock); }
    // The order matters: the technician leaves first, then the screens that use the endpoint, then
    // the endpoint, and the app last. Each step tolerates a rig whose start() failed halfway, with
    // f or ep still null.
    ~ChatRig()
    {
        tess.reset();
        if (f) {
            f->app->navigator()->popAll();
            // Cleared before the endpoint is deleted below, so the app is not left with a dangling
            // pointer while it shuts down.
            f->app->o_MediaServer = nullptr;
        }
        if (ep)
            ep->disconnect();
        delete ep;
        // These defaults outlive the rig. A leftover entry would send the next test to a port
        // whose server is gone.
        rtmp::ConnectionSettings::defaults().remap.clear();
        f.reset();
        // Uninstalled only after the app is gone, and before the clock member itself is destroyed.
        clk::Clock::install(nullptr);
    }
    // Runs the loop (and what falls due on the virtual clock) until `cond`.
    bool waitFor(const std::function<bool()> &cond, int ms = 10000)
    {
        // The limit counts wall-clock milliseconds. Virtual time does not move here, so a test
        // that waits for a timer must call clock.advance() itself.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            clock.runDue();
            if (cond())
                return true;
            // Turns the Qt event loop, which is what lets the loopback sockets deliver between two
            // checks.
            QTest::qWait(5);
        }
        // One last check, because the final wait may have brought the result just as the time ran
        // out.
        return cond();
    }
    // The host is made up and reaches the local server only through the remap entry set in
    // start(). The last part of the path names the application, support here and depo for the
    // meeting.
    QString deskUrl() const { return QStringLiteral("rtmp://ms.example.net/support"); }
    QString meetingUrl() const { return QStringLiteral("rtmp://ms.example.net/depo"); }

    bool start()
    {
        const QString dir = QStringLiteral(TELL_MEETING_FIXTURES);
        auto fixture = ScriptedMeeting::loadFixture(dir + QStringLiteral("/deposition.json"));
        if (!fixture || !server.listen())
            return false;
        meeting = std::make_unique<ScriptedMeeting>(server.addApplication(QStringLiteral("depo")), *fixture, dir);
        desk = std::make_unique<SupportDesk>(server.addApplication(QStringLiteral("support")), deskUrl(), kTech);
        // Keeps the rig's address and reads desk on each call, so the rig must stay where it was
        // built and the desk must exist before a request comes in.
        meeting->setTechSupport([this](const amf::Value &request) { return desk->vouches(request); });
        rtmp::ConnectionSettings::defaults().remap.clear();
        // Needs the port the server is listening on, hence after listen(). The rig's addresses
        // name no port, and 1935 is the usual one for rtmp.
        rtmp::ConnectionSettings::defaults().remap.add(QStringLiteral("rtmp"), 1935, QStringLiteral("localhost"), server.rtmpPort());
        f = std::make_unique<ShellFixture>();
        // Has to come before the pushView() below, which asks for the screen by its class name.
        transcript::registerDepositionScreens();
        f->app->window()->resize(1280, 800);
        // Gives lines a time of two digits, a colon and two digits, the form kTimed expects.
        f->app->o_accountSettings.set(QStringLiteral("Acc_TimeMask"), QStringLiteral("HH:NN"));
        ep = joinDeposition(*f);
        // Virtual time stands still by itself, so a wait of this length inside the endpoint would
        // never end without this step.
        clock.advance(FMSEndpoint::kFirstRetryWaitMs);
        if (!waitFor([this] { return ep->state() == FMSEndpoint::State::Live; }))
            return false;
        // The cast gives null if another kind of screen came up, and start() then reports failure
        // instead of leaving a bad pointer.
        screen = qobject_cast<TranscriptHorizontal *>(f->app->navigator()->pushView(TranscriptHorizontal::CLASS_NAME));
        return screen != nullptr;
    }
    // The technician connects; its carrier asks the meeting to begin the
    // help session on Dana's client (d-1).
    TechHelpChatMobile *helpBegins()
    {
        tess = std::make_unique<TechHelp>(deskUrl(), kTech, QStringLiteral("d-1"), 42, meetingUrl());
        // A timeout is not reported here: the window is still null, the cast passes null on, and
        // the caller's own check fails.
        waitFor([this] { return screen->techHelpWin() != nullptr; });
        return qobject_cast<TechHelpChatMobile *>(screen->techHelpWin());
    }
    // The popup once shown, accepted by the user and heard by the desk.
    TechHelpChatMobile *chatting()
    {
        // The popup can be deleted while the loop runs. A QPointer turns null then, where a plain
        // pointer would dangle.
        QPointer<TechHelpChatMobile> chat = helpBegins();
        if (!chat || !waitFor([&] { return chat->isVisible(); }))
            return nullptr;
        chat->accept_btn->click();
        // The click only sends the answer. Waiting for the desk's log entry makes sure that later
        // lines are sent to a guest who has already accepted.
        const bool heard = waitFor([&] { return desk->log().contains(QStringLiteral("accept Dana Defense true")); });
        return heard ? chat.data() : nullptr;
    }
    // Gives each row's text without its own stamp; stampAndText() is the form that includes it.
    QStringList rows(const TechHelpChatMobile *chat) const
    {
        QStringList out;
        for (int i = 0; i < chat->ct_History->rows()->length(); ++i)
            out << chat->ct_History->rows()->at(i).text();
        return out;
    }
};

// Splits the time from the line: "(14:05) Tess Tech: Thanks" captures "Tess Tech: Thanks". Without
// a match the capture is empty, so a comparison with an expected line fails rather than passing by
// accident.
const QRegularExpression kTimed(QStringLiteral("^\\(\\d\\d:\\d\\d\\) (.*)$"));

// A failed QVERIFY in here marks the test as failed but returns only from this helper, so the
// calling test runs on.
void saveShot(QWidget *window, const QString &name)
{
    QDir().mkpath(QStringLiteral(TELL_BINARY_DIR "/screenshots"));
    QVERIFY(window->grab().save(QStringLiteral(TELL_BINARY_DIR "/screenshots/%1.png").arg(name)));
}
} // namespace

class TestTechHelpChat : public QObject {
    Q_OBJECT
private slots:
    void acceptChatTypingAndTheTechniciansDeparture()
    {
        ChatRig rig;
        QVERIFY(rig.start());
        QPointer<TechHelpChatMobile> chat = rig.helpBegins();
        QVERIFY(chat);
        QVERIFY(rig.meeting->log().contains(QStringLiteral("carrier connected")));
        QCOMPARE(chat->techUserName, kTech);
        // Open, unseen, until the desk accepts the connection.
        QVERIFY(chat->isOpen() && !chat->isVisible());
        // Becoming visible is the sign that the connection was accepted, so the guest can be
        // looked up at the desk right after it.
        QVERIFY(rig.waitFor([&] { return chat->isVisible(); }));
        QVERIFY(rig.desk->guest(QStringLiteral("Dana Defense")));
        QVERIFY(chat->question_vg->isVisible() && !chat->chat_vg->isVisible());
        QCOMPARE(chat->width(), rig.f->app->navigator()->width());

        chat->accept_btn->click();
        // The answer travels to the desk and is logged as true; the header and the swapped panels
        // are checked once it has arrived.
        QVERIFY(rig.waitFor([&] { return rig.desk->log().contains(QStringLiteral("accept Dana Defense true")); }));
        QCOMPARE(chat->chatHeader_lbl->text(), QStringLiteral("Currently chatting with Tess Tech"));
        QVERIFY(!chat->question_vg->isVisible() && chat->chat_vg->isVisible());

        // The technician's line, with the account's time mask and its bold marks gone.
        rig.tess->sendMessage(QStringLiteral("Can you hear the witness?"));
        QVERIFY(rig.waitFor([&] { return rig.rows(chat).size() == 1; }));
        QRegularExpressionMatch m = kTimed.match(rig.rows(chat).first());
        QVERIFY2(m.hasMatch(), qPrintable(rig.rows(chat).first()));
        QCOMPARE(m.captured(1), QStringLiteral("Tess Tech: Can you hear the witness?"));
        // The row reads like a transcript row: its own stamp, two blanks, the line.
        const MobileLineObject row = chat->ct_History->rows()->at(0);
        // Matches a row such as "9:05:07  (09:05) Tess Tech: ...", with one or two digits for the
        // hour of the stamp and exactly two blanks before the line's own time.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{1,2}:\\d\\d:\\d\\d  \\(")).match(row.stampAndText()).hasMatch(),
                 qPrintable(row.stampAndText()));
        // A tap on a row marks nothing, in the chat or in the transcript.
        QSignalSpy taps(chat->ct_History, &StenoText::rowTapped);
        // Item views take mouse input on their viewport, and visualRect() is in viewport
        // coordinates, so the click lands in the middle of the first row.
        QTest::mouseClick(chat->ct_History->viewport(), Qt::LeftButton, {}, chat->ct_History->visualRect(chat->ct_History->rows()->index(0)).center());
        QVERIFY(!chat->ct_History->rows()->at(0).marked());
        // Both outcomes are accepted: no signal at all, or one whose second argument says the row
        // is not marked.
        QVERIFY(taps.isEmpty() || !taps.first().at(1).toBool());

        // The user's line goes out on Enter and shows only when it comes back.
        QTest::keyClicks(chat->chatInput_ti, QStringLiteral("No: nothing <here>"));
        QTest::keyClick(chat->chatInput_ti, Qt::Key_Return);
        QCOMPARE(chat->chatInput_ti->text(), QString());
        // Still one row although the field is already empty: the popup adds no local copy, and the
        // second row below comes from the desk.
        QCOMPARE(rig.rows(chat).size(), 1);
        QVERIFY(rig.waitFor([&] { return rig.rows(chat).size() == 2; }));
        // The typed colon becomes "&#58;" and "<" becomes "&lt;", while ">" stays as it is. The
        // colon after the name is not typed text and remains plain, and the row shows the escaped
        // form literally.
        QCOMPARE(kTimed.match(rig.rows(chat).last()).captured(1), QStringLiteral("Dana Defense: No&#58; nothing &lt;here>"));
        chat->send_btn->click(); // an empty field sends nothing
        QVERIFY(rig.waitFor([&] { return rig.desk->log().filter(QStringLiteral("message Dana Defense")).size() == 1; }));

        // The technician types: the status shows, and 3000 ms after the last
        // typing it reads "has entered text..."; the next line clears it.
        rig.tess->setIsTyping(true);
        QVERIFY(rig.waitFor([&] { return chat->textStatus_lbl->text() == QStringLiteral("Tess Tech is typing..."); }));
        // waitFor() moved no virtual time, so the interval still counts from setIsTyping(): at
        // 2999 ms the old status must hold, and the single millisecond further down completes
        // 3000.
        rig.clock.advance(TechHelp::kTypingIntervalMs - 1);
        // Real time for a status change sent too early to cross the loopback and show itself
        // before the check.
        QTest::qWait(50);
        QCOMPARE(chat->textStatus_lbl->text(), QStringLiteral("Tess Tech is typing..."));
        rig.clock.advance(1);
        QVERIFY(rig.waitFor([&] { return chat->textStatus_lbl->text() == QStringLiteral("Tess Tech has entered text..."); }));
        rig.tess->sendMessage(QStringLiteral("Thanks"));
        QVERIFY(rig.waitFor([&] { return chat->textStatus_lbl->text().isEmpty(); }));
        QVERIFY(rig.waitFor([&] { return rig.rows(chat).size() == 3; }));
        saveShot(rig.f->window(), QStringLiteral("techhelp-chat"));

        // The technician leaves: the row, the input gone, the close button.
        rig.tess->setIsTyping(true);
        // The status must be showing first, or finding it empty after the departure would prove
        // nothing.
        QVERIFY(rig.waitFor([&] { return !chat->textStatus_lbl->text().isEmpty(); }));
        // Destroying the technician's object ends its connection, which is how the departure
        // reaches the popup.
        rig.tess.reset();
        QVERIFY(rig.waitFor([&] { return chat->closeWindow_btn->isVisible(); }));
        QCOMPARE(rig.rows(chat).last(), QStringLiteral("Tess Tech has disconnected."));
        QCOMPARE(chat->textStatus_lbl->text(), QString());
        QVERIFY(!chat->chatInput_ti->isVisible() && !chat->send_btn->isVisible() && !chat->addOpt_hg->isVisible());
        QVERIFY(chat->ct_History->isVisible());
        saveShot(rig.f->window(), QStringLiteral("techhelp-ended"));
        chat->closeWindow_btn->click();
        // Closing may already have deleted the popup, so a null pointer counts as closed too.
        QVERIFY(!chat || !chat->isOpen());
        QVERIFY(rig.waitFor([&] { return rig.desk->log().contains(QStringLiteral("disconnect guest Dana Defense")); }));
        // Closed is not yet deleted: the QPointer turns null only once the popup object itself is
        // gone.
        QVERIFY(rig.waitFor([&] { return !chat; }));
    }

    void receivedLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        // Bold tags are dropped wherever they stand and the text between them is kept.
        QTest::addRow("bold marks anywhere") << "<b>Tess Tech:</b> press <b>Join</b>" << "Tess Tech: press Join";
        // Other tags and entities must come through unchanged, so the image is never an element to
        // load and "&amp;" is not decoded.
        QTest::addRow("other markup stays text") << "<i>x</i> <img src=\"http://127.0.0.1:9/t.png\"> &amp;" << "<i>x</i> <img src=\"http://127.0.0.1:9/t.png\"> &amp;";
        // Everything up to the last line end is dropped, then the bold marks go: "first\nsecond
        // <b>b</b>" leaves "second b".
        QTest::addRow("only after the last line end") << "first\nsecond <b>b</b>" << "second b";
    }
    void receivedLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        ChatRig rig;
        QVERIFY(rig.start());
        QPointer<TechHelpChatMobile> chat = rig.chatting();
        QVERIFY(chat);
        // Sent from the desk directly instead of through the technician's sendMessage(), so the
        // popup has to cope with the line just as the table gives it.
        rig.desk->sendLine(line);
        QVERIFY(rig.waitFor([&] { return rig.rows(chat).size() == 1; }));
        const QString row = rig.rows(chat).first();
        // A row that opens with a bracket is compared without its time, any other row whole, so
        // the check does not depend on whether the line got a time.
        QCOMPARE(row.startsWith(u'(') ? kTimed.match(row).captured(1) : row, shown);
    }

    void denyRefusalAndFailureClose_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("deny") << "deny";
        QTest::addRow("refused by the desk") << "refused";
        QTest::addRow("nobody at the address") << "unreachable";
        QTest::addRow("another host on a weaker protocol") << "other host";
    }
    void denyRefusalAndFailureClose()
    {
        QFETCH(QString, how);
        ChatRig rig;
        QVERIFY(rig.start());
        // Must be set before the request is raised below, since the popup starts to connect from
        // there.
        if (how == u"refused")
            rig.desk->setRejectGuests(true, QStringLiteral("No technician"));
        QString address = rig.deskUrl();
        if (how == u"unreachable") {
            QTcpServer probe;
            // Listening without naming a port lets the system pick a free one. The number is read
            // before close(), and the connection then meets a port where nobody listens.
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            address = QStringLiteral("rtmp://127.0.0.1:%1/support").arg(probe.serverPort());
            probe.close();
        } else if (how == u"other host") {
            // Differs from the rig's addresses in both scheme and host, and the remap table holds
            // an entry for rtmp only.
            address = QStringLiteral("rtmpt://help.example.org/support");
        }
        // Raised on the endpoint by hand because helpBegins() can only name the desk's own
        // address. The screen answers within the call, so the popup is looked up right after it
        // without a wait.
        rig.ep->raise(session::DepoEvent(session::DepoEvent::BEGIN_TECH_HELP,
                                         amf::Value::record({{"s_TechHelpPath", address}, {"s_TechUserName", kTech}})));
        QPointer<TechHelpChatMobile> chat = qobject_cast<TechHelpChatMobile *>(rig.screen->techHelpWin());
        QVERIFY(chat);
        if (how == u"deny") {
            QVERIFY(rig.waitFor([&] { return chat->isVisible(); }));
            chat->deny_btn->click();
            QVERIFY(!chat || !chat->isOpen());
            QVERIFY(rig.waitFor([&] { return rig.desk->log().contains(QStringLiteral("disconnect guest Dana Defense")); }));
            QVERIFY(rig.desk->log().contains(QStringLiteral("accept Dana Defense false")));
            // A denied popup was rightly visible before the click, so it must not reach the
            // never-shown check below.
            return;
        }
        bool everShown = false;
        QVERIFY(rig.waitFor([&] {
            // Noted on each pass, because by the end the popup is gone and can no longer be asked
            // whether it was ever visible.
            everShown = everShown || (chat && chat->isVisible());
            return !rig.screen->techHelpWin();
        }));
        QVERIFY(!everShown);
        QVERIFY(rig.desk->guests().isEmpty());
    }

    void aSecondRequestReplacesTheFirst()
    {
        ChatRig rig;
        QVERIFY(rig.start());
        QPointer<TechHelpChatMobile> first = rig.helpBegins();
        QVERIFY(first && rig.waitFor([&] { return first->isVisible(); }));
        // Asks again for the same client while the first popup is still open and connected.
        QCOMPARE(rig.desk->beginHelp(rig.meeting->application(), QStringLiteral("d-1")), 1);
        QVERIFY(rig.waitFor([&] { return !first || !first->isOpen(); }));
        QPointer<TechHelpChatMobile> second = qobject_cast<TechHelpChatMobile *>(rig.screen->techHelpWin());
        // If the first popup is already deleted its pointer is null, which also differs from the
        // second.
        QVERIFY(second && second != first);
        // The first one's connection ended; the second one's is the desk's only guest.
        QVERIFY(rig.waitFor([&] { return rig.desk->log().count(QStringLiteral("connect guest Dana Defense")) == 2; }));
        QVERIFY(rig.waitFor([&] { return rig.desk->log().contains(QStringLiteral("disconnect guest Dana Defense")); }));
        QVERIFY(rig.waitFor([&] { return second->isVisible(); }));
        // Counted only after the first connection's end was logged, as the two guests may overlap
        // for a moment.
        QCOMPARE(rig.desk->guests().size(), 1);
    }

    void floodsStayBoundedAndThePopupResponsive()
    {
        ChatRig rig;
        QVERIFY(rig.start());
        QPointer<TechHelpChatMobile> chat = rig.chatting();
        QVERIFY(chat);
        // 1 MB lines: each row keeps at most its cap, the log stays bounded.
        const QString huge(1 << 20, u'x');
        for (int i = 0; i < 6; ++i)
            rig.desk->sendLine(huge);
        QVERIFY(rig.waitFor([&] { return rig.rows(chat).size() == 6; }, 30000));
        // The lines have 1,048,576 characters each, so a row can pass only if it was cut. One
        // character beyond the cap is allowed.
        for (const QString &r : rig.rows(chat))
            QVERIFY(r.size() <= brevaxis::views::ChatWin::kRowMaxChars + 1);
        // The log may exceed its cap by one whole line of 1,048,576 characters and 16 more, but
        // not by all six lines.
        QVERIFY(chat->o_TechHelp->chatLog().size() <= TechHelp::kMaxLogChars + (1 << 20) + 16);
        // 10,000 typing-slot changes in one burst: the label shows the last, one line, capped.
        for (int i = 0; i < 10000; ++i)
            rig.desk->setTechTyping(QStringLiteral("Tess Tech is typing... %1").arg(i));
        // 1,020 characters with a line end in the middle. The popup must turn the line end into a
        // blank and cut the rest.
        rig.desk->setTechTyping(QStringLiteral("Tess Tech is\ntyping ") + QString(1000, u'y'));
        // The burst's texts read "typing... 0" to "typing... 9999", so only the final one can
        // match "typing y".
        QVERIFY(rig.waitFor([&] { return chat->textStatus_lbl->text().startsWith(QStringLiteral("Tess Tech is typing y")); }, 30000));
        QCOMPARE(chat->textStatus_lbl->text().size(), TechHelpChatMobile::kStatusMaxChars + 1);
        // Still answering: the next line shows at once.
        rig.desk->techSays(QStringLiteral("still here"));
        // Six long rows and this one. The limit is shorter than the usual ten seconds, so a popup
        // still busy with the burst fails.
        QVERIFY(rig.waitFor([&] { return rig.rows(chat).size() == 7; }, 5000));
        QVERIFY(rig.rows(chat).last().endsWith(QStringLiteral("Tess Tech: still here")));
    }

    void draggedVerticallyWithinTheScreens()
    {
        ChatRig rig;
        QVERIFY(rig.start());
        QPointer<TechHelpChatMobile> chat = rig.helpBegins();
        QVERIFY(chat && rig.waitFor([&] { return chat->isVisible(); }));
        // The greatest y at which the whole popup still fits inside the navigator.
        const int limit = rig.f->app->navigator()->height() - chat->height();
        const QPoint grip(chat->width() / 2, 4);
        const int top = chat->y();
        QTest::mousePress(chat, Qt::LeftButton, {}, grip);
        // Moves 300 to the right and 30 up; only the vertical part may count, so x stays 0 and y
        // is held between 0 and the limit.
        QTest::mouseMove(chat, grip + QPoint(300, -30));
        QCOMPARE(chat->pos(), QPoint(0, qBound(0, top - 30, limit)));
        // Mouse positions are relative to the popup, which has moved by now, so each target is
        // given from where it currently stands. This one lies far above the top edge.
        QTest::mouseMove(chat, grip + QPoint(0, -5000 - chat->y()));
        QCOMPARE(chat->y(), 0);
        QTest::mouseMove(chat, QPoint(grip.x(), 5000));
        QCOMPARE(chat->y(), limit);
        QTest::mouseRelease(chat, Qt::LeftButton, {}, QPoint(grip.x(), 10));
        // Read after the release, so the last check compares only what a later move without a
        // button does.
        const QPoint rest = chat->pos();
        QTest::mouseMove(chat, QPoint(grip.x(), 100));
        QCOMPARE(chat->pos(), rest); // released: no more dragging
    }

    void skinStates()
    {
        ChatRig rig;
        QVERIFY(rig.start());
        QPointer<TechHelpChatMobile> chat = rig.helpBegins();
        QVERIFY(chat && rig.waitFor([&] { return chat->isVisible(); }));
        TechHelpChatSkin *skin = chat->skin();
        QCOMPARE(skin->currentState(), QStringLiteral("normal"));
        chat->setEnabled(false);
        QCOMPARE(skin->currentState(), QStringLiteral("disabled"));
        // The fade runs on the virtual clock, so advance() alone carries it along and opacity can
        // be checked at once. Half way it must lie strictly between 1.0 and 0.5.
        rig.clock.advance(TechHelpChatSkin::kFadeMs / 2);
        QVERIFY(skin->opacity() < 1.0 && skin->opacity() > 0.5); // fading
        // One and a half fade times in all, past the end, so the opacity must rest at exactly 0.5.
        rig.clock.advance(TechHelpChatSkin::kFadeMs);
        QCOMPARE(skin->opacity(), 0.5);
        QVERIFY(skin->chrome()->isVisible());
        chat->setEnabled(true);
        // One step more than the full fade, which leaves room for the last step to land on 1.0.
        rig.clock.advance(TechHelpChatSkin::kFadeMs + TechHelpChatSkin::kFadeStepMs);
        QCOMPARE(skin->opacity(), 1.0);
        // Set on the skin directly, without closing the popup, to show that a state of the closed
        // group hides the chrome that the plain disabled state leaves visible.
        skin->setCurrentState(QStringLiteral("disabledAndClosed"));
        QVERIFY(skin->inStateGroup(QStringLiteral("closedGroup")));
        QVERIFY(!skin->chrome()->isVisible());
    }
};

// With Qt Widgets in the build this main creates a QApplication, which the popup needs. The moc
// include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestTechHelpChat)
#include "tst_TechHelpChat.moc"
