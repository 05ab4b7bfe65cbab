/*
 * Checks the event classes and the dispatcher that carries them to listeners. The first half pins
 * down the type texts, default data and number formatting that listeners match on or read. The
 * second half subscribes listeners under a type text together with a context object and then
 * dispatches events, which run the listeners before the dispatch returns. Several of these tests
 * change the subscriptions or destroy objects from inside a listener, so the order of subscribing
 * and the lifetime of each object matter. Each test makes its own dispatchers, so no subscriptions
 * are shared.
 */
#include "session/DepoEvent.h"
#include "session/EventDispatcher.h"
#include "session/MeetingEvent.h"
#include "session/WebVideoEvent.h"

#include <QtTest>
#include <limits>
#include <memory>

using namespace session;

class TestSessionEvents : public QObject {
    Q_OBJECT
private slots:
    void typeTexts_data();
    void typeTexts();
    void declarationOrder();
    void defaultsAndFlags();
    void numberTexts_data();
    void numberTexts();
    void dispatchIsSynchronousAndExact();
    void destroyedListenerIsGone();
    void unsubscribeDuringDispatch();
    void typedListenerSkipsOtherClasses();
    void dispatchersAreSeparate();
    void dispatcherDroppedByListener();
};

// Pairs constants with the exact text they stand for. Several texts don't follow from the
// constant's name, such as WEBCAM_STATUS_CHANGE, which is "WebcamStatus", so renaming by pattern
// would break them.
void TestSessionEvents::typeTexts_data()
{
    QTest::addColumn<QString>("constant");
    QTest::addColumn<QString>("text");
    QTest::addRow("SWITCH_VIEW") << MeetingEvent::SWITCH_VIEW << "SwitchView";
    QTest::addRow("WEBCAM_STATUS_CHANGE") << MeetingEvent::WEBCAM_STATUS_CHANGE << "WebcamStatus";
    QTest::addRow("MICROPHONE_STATUS_CHANGE") << MeetingEvent::MICROPHONE_STATUS_CHANGE << "MicrophoneStatus";
    QTest::addRow("ERROR_CONNECTION_TERMINATED") << MeetingEvent::ERROR_CONNECTION_TERMINATED << "ErrorConnectionTerminated";
    QTest::addRow("ENABLE_DOWNLOAD") << MeetingEvent::ENABLE_DOWNLOAD << "EnableDownload";
    QTest::addRow("BRIDGE_SECTIONAL_REPLACE") << DepoEvent::BRIDGE_SECTIONAL_REPLACE << "SectionalReplace";
    QTest::addRow("BRIDGE_GLOBAL_REPLACE") << DepoEvent::BRIDGE_GLOBAL_REPLACE << "GlobalReplace";
    QTest::addRow("DEMO_VIDEO_UNMUTED") << DepoEvent::DEMO_VIDEO_UNMUTED << "DemoVideoUnmuted";
    QTest::addRow("VIDEO_CLOSE") << WebVideoEvent::VIDEO_CLOSE << "VideoClose";
}

void TestSessionEvents::typeTexts()
{
    QFETCH(QString, constant);
    QFETCH(QString, text);
    QCOMPARE(constant, text);
}

// List comparison covers length, order and spelling, so adding, moving or renaming a type in a
// class has to be matched in the list here.
void TestSessionEvents::declarationOrder()
{
    // Every type text of each class, in the order the classes declare them.
    const QStringList meeting{
        "MicrophoneStatus", "MicrophoneVolumeChange", "MicrophoneMuteChange", "MicrophoneLockChange",
        "RecordingDelay", "RecordingStatus", "WebcamStatus", "WebcamRefreshAll", "WebcamLayoutChange", "WebcamNew",
        "WebcamDelete", "WebcamPaused", "WebcamVoipStarted", "WebcamVoipEnded", "VideoProfileChanged",
        "VideoProfileDefaultChanged", "UsersRefreshAll", "UsersChangeName", "UsersNew", "UsersMove",
        "HostLoginStatus", "SwitchView", "ChatNew", "PrivateChatNew", "AlertNew", "ClearChat", "ClearAlerts",
        "ChatGroupChanged", "NavigationOptionsChange", "ErrorConnectionRejected", "ErrorConnectionDenied",
        "ErrorConnectionTerminated", "DownloadListChanged", "DisableDownload", "EnableDownload",
        "ErrorConnectionFailed"};
    const QStringList depo{
        "AddLine", "RmvLine", "ClearSteno", "ResizeSteno", "EnableSteno", "DisableSteno", "EnableStenoExport",
        "DisableStenoExport", "EnableGroupChat", "DisableGroupChat", "DisableExhibit", "EnableExhibit",
        "SectionalReplace", "GlobalReplace", "BeginTechHelp", "StartExhibit", "UpdateExhibit", "StopExhibit",
        "StartRecording", "PauseRecording", "StopRecording", "CloseExhibit", "DownloadFilterChanged",
        "DisableDownloadSubmitted", "EnableDownloadSubmitted", "NewHostNotification", "IsDemoChanged",
        "DemoStenoPlaying", "DemoStenoStopped", "DemoStenoEnabled", "DemoStenoDisabled", "DemoVideoPlaying",
        "DemoVideoPaused", "DemoVideoStopped", "DemoVideoMuted", "DemoVideoUnmuted"};
    const QStringList webVideo{"VolumeChange", "PositionChange", "SizeChange", "VideoPlay",  "VideoSlow", "VideoPause",
                               "VideoStop",    "VideoStep",      "VideoMute",  "VideoUnmute", "VideoClose"};
    QCOMPARE(MeetingEvent::allTypes(), meeting);
    QCOMPARE(DepoEvent::allTypes(), depo);
    QCOMPARE(WebVideoEvent::allTypes(), webVideo);
}

void TestSessionEvents::defaultsAndFlags()
{
    const MeetingEvent m(MeetingEvent::CLEAR_CHAT);
    // Qt treats a null and an empty string as equal, so the comparison on the next line could not
    // tell them apart. This check is what requires the default to be an empty, non-null text.
    QVERIFY(!m.data.isNull());
    QCOMPARE(m.data, QString());
    QVERIFY(m.bubbles());
    QVERIFY(m.cancelable());
    QVERIFY(!WebVideoEvent(WebVideoEvent::VIDEO_STOP).data.isNull());
    const DepoEvent d(DepoEvent::DEMO_STENO_PLAYING, true);
    QVERIFY(d.bubbles() && d.cancelable());
    // Data of a DepoEvent is an amf value, so the flag stays a boolean and is not turned into text
    // as in flagText.
    QCOMPARE(d.data, amf::Value(true));
    QCOMPARE(SessionEvent::flagText(true), QStringLiteral("true"));
    QCOMPARE(SessionEvent::flagText(false), QStringLiteral("false"));
}

// Each value has two expected texts: one for the number as it is, and one after conversion to a
// 32-bit integer.
void TestSessionEvents::numberTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("integer"); // taken as an integer first
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addRow("integer") << 12.0 << "12" << "12";
    QTest::addRow("negative") << -3.0 << "-3" << "-3";
    QTest::addRow("fraction") << 1.5 << "1.5" << "1";
    QTest::addRow("negative fraction truncates toward zero") << -2.7 << "-2.7" << "-2";
    QTest::addRow("tenth") << 0.1 << "0.1" << "0";
    // NaN keeps its name as a number but becomes 0 as an integer.
    QTest::addRow("not a number") << nan << "NaN" << "0";
    // 4294967297 is 2^32 + 1, so dropping everything above 32 bits leaves 1.
    QTest::addRow("past 32 bits wraps") << 4294967297.0 << "4294967297" << "1";
    // 2147483648 is one more than the largest signed 32-bit value, so it wraps to 2147483648 -
    // 2^32 = -2147483648.
    QTest::addRow("2^31 wraps negative") << 2147483648.0 << "2147483648" << "-2147483648";
}

void TestSessionEvents::numberTexts()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(QString, integer);
    QCOMPARE(SessionEvent::numberText(value), text);
    QCOMPARE(SessionEvent::integerText(value), integer);
}

void TestSessionEvents::dispatchIsSynchronousAndExact()
{
    EventDispatcher d;
    QObject screen;
    QStringList heard;
    // The typed form hands the listener the event in its own class, so data can be read without a
    // cast.
    d.listen<MeetingEvent>(MeetingEvent::SWITCH_VIEW, &screen, [&](const MeetingEvent &e) { heard << e.data; });
    d.dispatchEvent(MeetingEvent(MeetingEvent::SWITCH_VIEW, QStringLiteral("Webcams")));
    QCOMPARE(heard, QStringList{QStringLiteral("Webcams")}); // ran before dispatch returned
    // Types are matched by exact text. Neither this lower-case form nor the upper-case one below
    // may reach the listener for "SwitchView".
    d.dispatchEvent(MeetingEvent(QStringLiteral("switchview"), QStringLiteral("Chat")));
    d.dispatchEvent(MeetingEvent(QStringLiteral("SWITCHVIEW"), QStringLiteral("Chat")));
    QCOMPARE(heard.size(), 1);
    // A subscription is removed by its type and context object; the callable itself is not needed
    // for it.
    d.removeEventListener(MeetingEvent::SWITCH_VIEW, &screen);
    d.dispatchEvent(MeetingEvent(MeetingEvent::SWITCH_VIEW, QStringLiteral("Users")));
    QCOMPARE(heard.size(), 1);
    QVERIFY(!d.hasEventListener(MeetingEvent::SWITCH_VIEW));
}

// The context object bounds the subscription: once it is destroyed, the listener is neither
// counted nor called, without an explicit removal.
void TestSessionEvents::destroyedListenerIsGone()
{
    EventDispatcher d;
    int calls = 0;
    auto screen = std::make_unique<QObject>();
    d.addEventListener(MeetingEvent::CHAT_NEW, screen.get(), [&](const SessionEvent &) { ++calls; });
    QVERIFY(d.hasEventListener(MeetingEvent::CHAT_NEW));
    screen.reset();
    QVERIFY(!d.hasEventListener(MeetingEvent::CHAT_NEW));
    d.dispatchEvent(MeetingEvent(MeetingEvent::CHAT_NEW, QStringLiteral("hi")));
    QCOMPARE(calls, 0);
}

void TestSessionEvents::unsubscribeDuringDispatch()
{
    // A listener that removes a later one, and one destroyed by an earlier
    // one, are not called; a listener added during dispatch waits.
    EventDispatcher d;
    // These outlive the dispatch, so second is skipped because it was unsubscribed and not because
    // it is gone. The third object is held by pointer so that the first listener can destroy it
    // midway.
    QObject first, second;
    auto third = std::make_unique<QObject>();
    QObject late;
    QStringList order;
    // Has to be subscribed first, since listeners run in the order they were added and the other
    // two must still be waiting when this one runs.
    d.addEventListener(MeetingEvent::ALERT_NEW, &first, [&](const SessionEvent &) {
        order << "first";
        d.removeEventListener(MeetingEvent::ALERT_NEW, &second);
        third.reset();
        d.addEventListener(MeetingEvent::ALERT_NEW, &late, [&](const SessionEvent &) { order << "late"; });
    });
    d.addEventListener(MeetingEvent::ALERT_NEW, &second, [&](const SessionEvent &) { order << "second"; });
    d.addEventListener(MeetingEvent::ALERT_NEW, third.get(), [&](const SessionEvent &) { order << "third"; });
    d.dispatchEvent(MeetingEvent(MeetingEvent::ALERT_NEW));
    // One entry is enough to prove all three rules, as a call to second, third or late would have
    // added its own word.
    QCOMPARE(order, QStringList{"first"});
}

// Both classes can carry the same type text. The typed listener also looks at the class of the
// event, so it never receives one it would have to misread.
void TestSessionEvents::typedListenerSkipsOtherClasses()
{
    EventDispatcher d;
    QObject screen;
    int depo = 0;
    d.listen<DepoEvent>(QStringLiteral("Shared"), &screen, [&](const DepoEvent &) { ++depo; });
    // The text matches but the class does not, so the counter has to stay at 0. The DepoEvent
    // below shows that the subscription itself works.
    d.dispatchEvent(MeetingEvent(QStringLiteral("Shared")));
    QCOMPARE(depo, 0);
    d.dispatchEvent(DepoEvent(QStringLiteral("Shared"), amf::Value()));
    QCOMPARE(depo, 1);
}

void TestSessionEvents::dispatchersAreSeparate()
{
    // The mark list's own UPDATE_EXHIBIT is not heard on the endpoint, and
    // the endpoint's is not heard on the list.
    EventDispatcher endpoint, markList;
    QObject screen;
    QStringList heard;
    endpoint.addEventListener(DepoEvent::UPDATE_EXHIBIT, &screen, [&](const SessionEvent &) { heard << "endpoint"; });
    markList.addEventListener(DepoEvent::UPDATE_EXHIBIT, &screen, [&](const SessionEvent &) { heard << "list"; });
    // The list is dispatched to first, the reverse of the order of subscribing. The expected
    // "list", "endpoint" therefore follows the dispatches, and an event crossing over would add a
    // third entry.
    markList.dispatchEvent(DepoEvent(DepoEvent::UPDATE_EXHIBIT, amf::Value::list()));
    endpoint.dispatchEvent(DepoEvent(DepoEvent::UPDATE_EXHIBIT, amf::Value::record()));
    QCOMPARE(heard, (QStringList{"list", "endpoint"}));
}

void TestSessionEvents::dispatcherDroppedByListener()
{
    // Allocated by hand because the first listener deletes it during the dispatch. After that call
    // the pointer must not be used again, so the test looks only at its own counter.
    auto *d = new EventDispatcher;
    QObject a, b;
    int bCalls = 0;
    d->addEventListener(MeetingEvent::USERS_NEW, &a, [&](const SessionEvent &) { delete d; });
    d->addEventListener(MeetingEvent::USERS_NEW, &b, [&](const SessionEvent &) { ++bCalls; });
    d->dispatchEvent(MeetingEvent(MeetingEvent::USERS_NEW, QStringLiteral("u1")));
    // The dispatch must notice that its dispatcher is gone and stop there: the second listener was
    // still subscribed at that moment but may not run.
    QCOMPARE(bCalls, 0);
}

// No test here needs a window, so a core application is enough.
QTEST_GUILESS_MAIN(TestSessionEvents)
#include "tst_SessionEvents.moc"
