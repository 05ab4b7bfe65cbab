// The application's answer to the session's screen requests: which screen
// is pushed over which, judged by the screen active when a request arrived
// and applied once the asking handler has returned.
#include "../ShellFixture.h"
#include "session/FMSEndpoint.h"
#include "session/MeetingEvent.h"
#include "shell/ScreenSwitch.h"
#include "ui/ClassName.h"

#include <QtTest>

namespace {

const QString kTranscript = QStringLiteral("com.brevaxis.views.TranscriptHorizontal");

// Every screen a request can push, as plain screens that count how often
// they were built.
QHash<QString, int> &builds()
{
    static QHash<QString, int> counts;
    return counts;
}

void registerScreens()
{
    for (const QString &name : {kTranscript, QStringLiteral("MeetingAutoJoin"), QStringLiteral("Webcams"), QStringLiteral("Chat"),
                                QStringLiteral("Users"), QStringLiteral("kv3.views.VTL"), QStringLiteral("WVP"),
                                QStringLiteral("WhiteboardView"), QStringLiteral("MeetingWaitForHost"),
                                QStringLiteral("test.GuestNameChange")}) {
        ui::ViewRegistry::instance().add(name, [name] {
            ++builds()[name];
            return new ui::View(name);
        });
    }
}

QStringList stackOf(ui::ViewNavigator *nav)
{
    QStringList names;
    for (const ui::ViewEntry &e : nav->entries())
        names << ui::classNameWithoutPackage(e.className);
    return names;
}

} // namespace

class tst_ScreenSwitch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerScreens(); }
    void init() { builds().clear(); }

    void requestsOverScreens_data()
    {
        QTest::addColumn<QStringList>("before");   // screen class names, bottom first
        QTest::addColumn<QStringList>("requests"); // view names asked for in one handler
        QTest::addColumn<QStringList>("after");
        QTest::addRow("webcams over the join splash replaces it")
            << QStringList{"MeetingAutoJoin"} << QStringList{"Webcams"} << QStringList{"Webcams"};
        QTest::addRow("webcams over the chat clears the stack")
            << QStringList{"test.Screen", "Chat"} << QStringList{"Webcams"} << QStringList{"Webcams"};
        QTest::addRow("webcams over the deposition screen is pushed on top")
            << QStringList{kTranscript} << QStringList{"Webcams"} << QStringList{"TranscriptHorizontal", "Webcams"};
        QTest::addRow("the transcript over webcams is pushed on top")
            << QStringList{"Webcams"} << QStringList{"Transcript"} << QStringList{"Webcams", "TranscriptHorizontal"};
        QTest::addRow("the desktop share over itself changes nothing")
            << QStringList{"kv3.views.VTL"} << QStringList{"VTL"} << QStringList{"VTL"};
        QTest::addRow("the chat over the name change is pushed on top")
            << QStringList{"test.GuestNameChange"} << QStringList{"Chat"} << QStringList{"GuestNameChange", "Chat"};
        QTest::addRow("an unknown view name changes nothing")
            << QStringList{"Webcams"} << QStringList{"Gallery"} << QStringList{"Webcams"};
        QTest::addRow("the transcript asked twice over the join splash is one screen")
            << QStringList{"MeetingAutoJoin"} << QStringList{"Transcript", "Transcript"} << QStringList{"TranscriptHorizontal"};
        QTest::addRow("the transcript over itself changes nothing")
            << QStringList{kTranscript} << QStringList{"Transcript"} << QStringList{"TranscriptHorizontal"};
        QTest::addRow("each request is judged by the screen active when it came")
            << QStringList{"test.Screen", "Chat"} << QStringList{"Transcript", "Webcams"} << QStringList{"Webcams"};
        QTest::addRow("the chat asked twice over the name change is pushed once")
            << QStringList{"test.GuestNameChange"} << QStringList{"Chat", "Chat"} << QStringList{"GuestNameChange", "Chat"};
    }
    void requestsOverScreens()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, after);
        ShellFixture f;
        f.app->start();
        auto *ep = new FMSEndpoint(f.app.get(), amf::Value::record({{"Meet_MSDomain", "ms.example.net"}}), f.app.get());
        f.app->o_MediaServer = ep;
        f.app->announce(QString::fromLatin1(ApplicationEvent::FMS_ENDPOINT_CREATED));
        ui::ViewNavigator *nav = f.app->navigator();
        nav->popAll();
        for (const QString &screen : before)
            nav->pushView(screen);
        ui::View *bottom = nav->activeView();
        const QHash<QString, int> built = builds();
        // The session's requests, as one of its handlers raises them.
        for (const QString &request : requests)
            ep->raise(session::MeetingEvent(session::MeetingEvent::SWITCH_VIEW, request));
        // Nothing changes while the asking handler runs.
        QCOMPARE(nav->activeView(), bottom);
        QTRY_COMPARE(stackOf(nav), after);
        if (before.last() == kTranscript && after.last() == u"TranscriptHorizontal")
            QCOMPARE(builds(), built); // the deposition screen was not rebuilt
    }

    // A direct call (a screen asking) takes effect at once, after what a
    // session handler asked for before it.
    void directCallAfterASessionRequest()
    {
        ShellFixture f;
        f.app->start();
        auto *ep = new FMSEndpoint(f.app.get(), amf::Value::record({{"Meet_MSDomain", "ms.example.net"}}), f.app.get());
        f.app->o_MediaServer = ep;
        f.app->announce(QString::fromLatin1(ApplicationEvent::FMS_ENDPOINT_CREATED));
        ep->raise(session::MeetingEvent(session::MeetingEvent::SWITCH_VIEW, QStringLiteral("WVP")));
        f.app->handleSwitchView(QStringLiteral("Chat"));
        QCOMPARE(stackOf(f.app->navigator()), QStringList{"Chat"}); // the web video's screen cleared for the chat
    }

    // Leaving the meeting drops a change still waiting.
    void exitDropsWaitingChanges()
    {
        ShellFixture f;
        f.app->start();
        auto *ep = new FMSEndpoint(f.app.get(), amf::Value::record({{"Meet_MSDomain", "ms.example.net"}}), f.app.get());
        f.app->o_MediaServer = ep;
        f.app->announce(QString::fromLatin1(ApplicationEvent::FMS_ENDPOINT_CREATED));
        ui::ViewNavigator *nav = f.app->navigator();
        ep->raise(session::MeetingEvent(session::MeetingEvent::SWITCH_VIEW, QStringLiteral("Webcams")));
        f.app->announce(QString::fromLatin1(ApplicationEvent::EXIT_APP));
        QCoreApplication::processEvents();
        QCOMPARE(stackOf(nav), QStringList{"Welcome"});
    }
};

QTEST_MAIN(tst_ScreenSwitch)
#include "tst_ScreenSwitch.moc"
