// The in-meeting menu of the started application joined to the scripted
// standard meeting on loopback: the entries the meeting offers, following its
// switches while the menu is open, the opener's entry selected, choosing an
// entry (a pop and a push, or leaving the meeting), and a menu opened without
// a meeting.
#include "MeetingScreensRig.h"
#include "session/screens/Navigation.h"
#include "ui/Callout.h"

#include <QListWidget>

using kv3::views::Navigation;

namespace {
Navigation *menuOf(ui::Callout *callout)
{
    return callout ? qobject_cast<Navigation *>(callout->content()) : nullptr;
}
// A tap on the row showing `entry`.
bool tap(Navigation *menu, const QString &entry)
{
    const QList<QListWidgetItem *> items = menu->li_Nav->findItems(entry, Qt::MatchExactly);
    if (items.size() != 1)
        return false;
    const QRect r = menu->li_Nav->visualItemRect(items.first());
    QTest::mouseClick(menu->li_Nav->viewport(), Qt::LeftButton, {}, r.center());
    return true;
}
} // namespace

class TestNavigation : public QObject {
    Q_OBJECT
private slots:
    void entriesFollowTheMeeting()
    {
        MeetingScreensRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.join(QStringLiteral("Hana Host")));
        // The meeting's web video makes the web video screen the first one.
        QTRY_COMPARE_WITH_TIMEOUT(rig.active(), QStringLiteral("WVP"), 10000);
        QPointer<ui::Callout> callout = Navigation::open(rig.app->navigator()->activeView(), QStringLiteral("WVP"));
        Navigation *menu = menuOf(callout);
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->ac_NavPages(), (QStringList{"Webcams", "Users", "Chat", "Web Video Player", "Exit"}));
        QCOMPARE(menu->li_Nav->count(), 5);
        QCOMPARE(menu->li_Nav->currentRow(), -1); // no entry is the web video screen's class name

        // Chat withdrawn while the menu is open, then the participant list.
        amf::Value info = rig.meeting->meetingInfo();
        info.set(QStringLiteral("Meet_EnableChat"), "0");
        rig.meeting->sendMeetingInfo(info);
        QTRY_COMPARE_WITH_TIMEOUT(menu->ac_NavPages(), (QStringList{"Webcams", "Users", "Web Video Player", "Exit"}), 10000);
        info.set(QStringLiteral("Meet_EnableUserList"), "0");
        info.set(QStringLiteral("Meet_EnableChat"), "1");
        rig.meeting->sendMeetingInfo(info);
        QTRY_COMPARE_WITH_TIMEOUT(menu->ac_NavPages(), (QStringList{"Webcams", "Chat", "Web Video Player", "Exit"}), 10000);
        QCOMPARE(menu->li_Nav->count(), 4);
        callout->close();
    }

    void choosing_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("screen");
        QTest::addRow("webcams replaces the web video screen") << "Webcams" << "Webcams";
        QTest::addRow("web video on the web video screen: a new one") << "Web Video Player" << "WVP";
        QTest::addRow("exit leaves the meeting") << "Exit" << "Welcome";
    }
    void choosing()
    {
        QFETCH(QString, entry);
        QFETCH(QString, screen);
        MeetingScreensRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.join(QStringLiteral("Hana Host")));
        QTRY_COMPARE_WITH_TIMEOUT(rig.active(), QStringLiteral("WVP"), 10000);
        QPointer<ui::View> before = rig.app->navigator()->activeView();
        const int depth = rig.app->navigator()->length();
        QPointer<ui::Callout> callout = Navigation::open(before, QStringLiteral("WVP"));
        Navigation *menu = menuOf(callout);
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(tap(menu, entry));
        QTRY_VERIFY(!callout || !callout->isOpen());
        QCOMPARE(rig.active(), screen);
        QVERIFY(rig.app->navigator()->activeView() != before);
        if (entry == u"Exit") {
            QCOMPARE(rig.app->navigator()->length(), 1);
            QVERIFY(!rig.app->o_MediaServer);
        } else {
            QCOMPARE(rig.app->navigator()->length(), depth); // popped, then pushed
            QVERIFY(rig.app->o_MediaServer);
        }
    }

    // The opener's own entry starts out selected: tapping it is no change.
    void tappingTheOpenersEntryDoesNothing()
    {
        MeetingScreensRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.join(QStringLiteral("Hana Host")));
        QTRY_COMPARE_WITH_TIMEOUT(rig.active(), QStringLiteral("WVP"), 10000);
        rig.app->handleSwitchView(QStringLiteral("Webcams"));
        QCOMPARE(rig.active(), QStringLiteral("Webcams"));
        ui::View *webcams = rig.app->navigator()->activeView();
        QPointer<ui::Callout> callout = Navigation::open(webcams, QStringLiteral("Webcams"));
        Navigation *menu = menuOf(callout);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->li_Nav->currentRow(), 0);
        QVERIFY(tap(menu, QStringLiteral("Webcams")));
        QTest::qWait(20);
        QVERIFY(callout && callout->isOpen());
        QCOMPARE(rig.app->navigator()->activeView(), webcams);
        callout->close();
    }

    // Back in the foreground: the menu stays while the meeting is connected
    // and closes when the meeting is gone.
    void backInTheForeground_data()
    {
        QTest::addColumn<bool>("meetingGone");
        QTest::addRow("still connected: stays open") << false;
        QTest::addRow("meeting gone: closes") << true;
    }
    void backInTheForeground()
    {
        QFETCH(bool, meetingGone);
        MeetingScreensRig rig;
        QVERIFY(rig.start());
        FMSEndpoint *ep = rig.join(QStringLiteral("Hana Host"));
        QVERIFY(ep);
        QTRY_COMPARE_WITH_TIMEOUT(rig.active(), QStringLiteral("WVP"), 10000);
        QPointer<ui::Callout> callout = Navigation::open(rig.app->navigator()->activeView(), QStringLiteral("WVP"));
        QTRY_VERIFY(menuOf(callout)->isVisible());
        if (meetingGone)
            rig.app->o_MediaServer = nullptr; // as the application drops it; the rig still owns it
        // The platform's notice, as Qt delivers it.
        for (Qt::ApplicationState state : {Qt::ApplicationSuspended, Qt::ApplicationActive})
            QVERIFY(QMetaObject::invokeMethod(qApp, "applicationStateChanged", Qt::DirectConnection,
                                              Q_ARG(Qt::ApplicationState, state)));
        QTRY_COMPARE(!callout || !callout->isOpen(), meetingGone);
        QTest::qWait(20);
        QCOMPARE(!callout || !callout->isOpen(), meetingGone);
        if (meetingGone) {
            ep->disconnect();
            delete ep;
        } else {
            callout->close();
        }
    }

    void withoutAMeetingTheMenuPopsTheScreen()
    {
        MeetingScreensRig rig;
        QVERIFY(rig.start());
        ui::ViewRegistry::instance().add(QStringLiteral("test.Screen"), [] { return new ui::View(QStringLiteral("test.Screen")); });
        rig.app->navigator()->pushView(QStringLiteral("test.Screen"));
        QCOMPARE(rig.app->navigator()->length(), 2);
        QPointer<ui::Callout> callout = Navigation::open(rig.app->navigator()->activeView(), QStringLiteral("Users"));
        QPointer<Navigation> menu = menuOf(callout);
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(menu->ac_NavPages().isEmpty()); // nothing offered
        QTRY_COMPARE(rig.app->navigator()->length(), 1);
        QCOMPARE(rig.active(), QStringLiteral("Welcome"));
        QTRY_VERIFY(!callout || !callout->isOpen());
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_Navigation.moc"
