// The lookup screen over a TLS gateway standing in for the data server: the
// screen it leads to for none, one (the join form) and several meetings, a
// fault's text, and going back from the result without searching again.
#include "TestGateway.h"
#include "entry/EntryScreens.h"
#include "entry/MeetingJoin.h"
#include "entry/MeetingList.h"
#include "entry/MeetingLoading.h"
#include "remoting/RemotingClient.h"
#include "shell/MessagePopup.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/webservice/AMFRemote.h"
#include "shell/webservice/HostMap.h"
#include "ui/MainWindow.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"

#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using App = meetingApp_Tellarion_Android;
using testgateway::ScriptedAnswer;
Q_DECLARE_METATYPE(testgateway::ScriptedAnswer)

namespace {
amf::Value rows(int n)
{
    QList<amf::Value> list;
    for (int i = 0; i < n; ++i)
        list << amf::Value::record({{"Acc_Domain", "acme"}, {"Meet_Name", QStringLiteral("M%1").arg(i)}, {"Meet_ID", i + 1},
                                    {"Meet_EnableMeetingList", 1}});
    return amf::Value::list(list);
}

struct Rig {
    QTemporaryDir dir;
    testgateway::TestGateway gateway;
    std::unique_ptr<App> app;

    bool start()
    {
        static const auto certificate = testgateway::TestCertificate::make();
        remoting::RemotingClient::shared().setExtraCaCertificates({certificate->authority});
        if (!gateway.listenTls(*certificate).ok())
            return false;
        App::Options o;
        o.dataRoot = dir.path();
        o.showWindow = false;
        app = std::make_unique<App>(o);
        HostMap::shared().clear();
        HostMap::shared().add(QUrl(app->s_dataServer()).host(), gateway.domain());
        // The join form's gateway lookup for the found meeting's account stays on loopback.
        HostMap::shared().add(QStringLiteral("acme"), gateway.domain());
        app->navigator()->pushFirstView();
        app->navigator()->pushView(QStringLiteral("MeetingLoading"),
                                   amf::Value::record({{"domain", "acme"}, {"meeting", 77}}));
        return true;
    }
    ~Rig() { HostMap::shared().clear(); }
    QString active() const { return app->navigator()->activeViewName(); }
    QString popupText() const
    {
        const auto popups = app->window()->findChildren<MessagePopup *>();
        return popups.isEmpty() ? QString() : popups.last()->lbl_Message->text();
    }
};
} // namespace

class TestMeetingLoading : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        entry::registerScreens(); // the real join form: what a found meeting leads to
    }

    void leadsOn_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("text"); // popup, or the label for a fault
        QTest::addRow("none: first screen") << ScriptedAnswer::value(rows(0)) << "Welcome" << "No meetings were found.";
        QTest::addRow("one: join form") << ScriptedAnswer::value(rows(1)) << "MeetingJoin" << "";
        QTest::addRow("three: list") << ScriptedAnswer::value(rows(3)) << "MeetingList" << "";
        QTest::addRow("fault: stays with the text")
            << ScriptedAnswer::faultOf("E", "Search is down", "x #Down") << "MeetingLoading" << "Search is down\n\nError Details: #Down";
    }
    void leadsOn()
    {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, screen);
        QFETCH(QString, text);
        Rig rig;
        rig.gateway.script("meeting.Main", "appFindMeetingsByDomain", answer);
        QVERIFY(rig.start());
        QTRY_COMPARE_WITH_TIMEOUT(rig.gateway.callsOf("appFindMeetingsByDomain").size(), 1, 10000);
        QVERIFY((rig.gateway.calls().first().request.arguments == QList<amf::Value>{QStringLiteral("acme"), QStringLiteral("77")}));
        if (screen == u"MeetingLoading") {
            auto *label = rig.app->navigator()->activeView()->findChild<QLabel *>("lbl_Info");
            QTRY_COMPARE_WITH_TIMEOUT(label->text(), text, 10000);
            QCOMPARE(rig.active(), screen);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(rig.active(), screen, 10000);
        QCOMPARE(rig.popupText(), text);
        const amf::Value data = rig.app->navigator()->activeView()->data();
        if (screen == u"MeetingJoin") {
            QVERIFY(qobject_cast<entry::MeetingJoin *>(rig.app->navigator()->activeView()));
            QVERIFY(!data["showBack"].toBool());
            QCOMPARE(data["meeting"]["Meet_Name"].toString(), QStringLiteral("M0"));
        } else if (screen == u"MeetingList") {
            QCOMPARE(qobject_cast<entry::MeetingList *>(rig.app->navigator()->activeView())->li_Meetings->count(), 3);
        } else {
            QCOMPARE(rig.app->navigator()->length(), 1);
        }
    }

    // A listing whose rows lack fields or carry the wrong types: every
    // meeting gets a row (labels as plain text, a missing or unreadable name
    // or date left out of the label), what is no meeting at all gets none,
    // and a row without a usable meeting id says so instead of opening the
    // join form for meeting 0.
    void listingWithMissingFields()
    {
        const QString date = QStringLiteral("2026-03-06 12:00:00");
        const amf::Value listing = amf::Value::list({
            amf::Value::record({{"Acc_Domain", "acme"}, {"Meet_ID", 1}, {"Meet_Name", "Alpha"}, {"Meet_ScheduledDateTime", date}}),
            amf::Value::record({{"Acc_Domain", "acme"}, {"Meet_ID", 2}, {"Meet_ScheduledDateTime", date}}),
            amf::Value::record({{"Acc_Domain", "acme"}, {"Meet_Name", "No id"}, {"Meet_ScheduledDateTime", date}}),
            amf::Value::record({{"Acc_Domain", "acme"}, {"Meet_ID", 4}, {"Meet_Name", "Beta"}}),
            amf::Value::record({{"Acc_Domain", "acme"}, {"Meet_ID", "5"}, {"Meet_Name", 42}, {"Meet_ScheduledDateTime", 20260306}}),
            amf::Value::record({{"Acc_Domain", "acme"}, {"Meet_ID", 6}, {"Meet_Name", amf::Value::null()},
                                {"Meet_ScheduledDateTime", amf::Value::null()}}),
            amf::Value::record({{"Acc_Domain", "acme"}, {"Meet_ID", "seven"}, {"Meet_Name", amf::Value::record({{"x", 1}})},
                                {"Meet_ScheduledDateTime", "2026-13-45 99:00:00"}}),
            amf::Value(QStringLiteral("not a meeting")),
            amf::Value::null(),
        });
        Rig rig;
        rig.gateway.script("meeting.Main", "appFindMeetingsByDomain", ScriptedAnswer::value(listing));
        QVERIFY(rig.start());
        QTRY_COMPARE_WITH_TIMEOUT(rig.active(), QStringLiteral("MeetingList"), 10000);
        auto *list = qobject_cast<entry::MeetingList *>(rig.app->navigator()->activeView());
        QVERIFY(list);
        QStringList labels;
        for (int i = 0; i < list->li_Meetings->count(); ++i)
            labels << list->li_Meetings->item(i)->text();
        const QString day = QStringLiteral(" : Mar 6 2026");
        QCOMPARE(labels, (QStringList{"Alpha" + day, day, "No id" + day, "Beta", "42", "", ""}));
        QCOMPARE(list->meetings().size(), 7);

        // Without an id: the reason, and the list stays.
        list->selectMeeting(2);
        QCOMPARE(rig.active(), QStringLiteral("MeetingList"));
        QCOMPARE(rig.popupText(), QStringLiteral("This meeting cannot be joined: the meeting search gave no meeting id."));
        list->selectMeeting(6);
        QCOMPARE(rig.active(), QStringLiteral("MeetingList"));
        // An id sent as a numeric text is the meeting's id.
        list->selectMeeting(4);
        QCOMPARE(rig.active(), QStringLiteral("MeetingJoin"));
        QCOMPARE(rig.app->navigator()->activeView()->data()["meeting"]["Meet_ID"].toInt(), 5);
    }

    void backFromTheResultDoesNotSearchAgain()
    {
        Rig rig;
        rig.gateway.script("meeting.Main", "appFindMeetingsByDomain", ScriptedAnswer::value(rows(1)));
        QVERIFY(rig.start());
        QTRY_COMPARE_WITH_TIMEOUT(rig.active(), QStringLiteral("MeetingJoin"), 10000);
        rig.app->navigator()->popView(); // back to the lookup screen...
        QTRY_COMPARE_WITH_TIMEOUT(rig.active(), QStringLiteral("Welcome"), 10000); // ...which goes back further
        QTest::qWait(50);
        QCOMPARE(rig.active(), QStringLiteral("Welcome"));
        QCOMPARE(rig.gateway.calls().size(), 1);
    }
};

QTEST_MAIN(TestMeetingLoading)
#include "tst_MeetingLoading.moc"
