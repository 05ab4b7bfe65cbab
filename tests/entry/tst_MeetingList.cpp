// The meeting list screen: rows in the order found with their labels, the
// back button by showBack, a tap opening the join form with a back button,
// and the "No meetings were found." popup for an empty or missing list.
#include "entry/EntryScreens.h"
#include "entry/MeetingList.h"
#include "shell/MessagePopup.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/services/DateUtils.h"
#include "ui/MainWindow.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using App = meetingApp_Tellarion_Android;
// Opens the meeting list in an app with a hidden window, feeds it a data record per row and reads
// the widgets back. The record goes in with pushView(); the labels, back button and popups are
// then compared, and for a filled list the last entry is selected to see what the next view is
// given. Labels hold local dates, so the device zone is fixed for the whole class.
Q_DECLARE_METATYPE(amf::Value)

namespace {
// Id and domain are the same for every row, so a meeting can be told apart by its name alone.
amf::Value row(const QString &name, const QString &date)
{
    return amf::Value::record({{"Meet_Name", name}, {"Meet_ScheduledDateTime", date}, {"Meet_ID", 7}, {"Acc_Domain", "acme"}});
}
} // namespace

class TestMeetingList : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. The screens must be registered before an app pushes them by
    // name, and a bare view serves under the name that a tap opens.
    void initTestCase()
    {
        entry::registerScreens();
        ui::ViewRegistry::instance().add(QStringLiteral("MeetingJoin"), [] { return new ui::View(QStringLiteral("MeetingJoin")); });
        // Without a fixed zone the expected days would depend on the machine that runs the test.
        shell::DateUtils::setDeviceZone(QTimeZone("America/New_York"));
    }
    // A default-built QTimeZone is not a valid zone; it takes the place of New York once the tests
    // are done.
    void cleanupTestCase() { shell::DateUtils::setDeviceZone(QTimeZone()); }

    void screen_data()
    {
        QTest::addColumn<amf::Value>("data");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("back");
        // Neither sorted by name nor fully dated, so a list that reordered its rows would fail.
        // Taken as UTC, 02:00 on 5 March is 21:00 on 4 March in New York, hence "Mar 4"; an empty
        // date leaves the bare name.
        const amf::Value three = amf::Value::list({row("Gamma", "2026-03-05 02:00:00"), row("Alpha", "2026-03-06 12:00:00"),
                                                   row("Beta", "")});
        QTest::addRow("three rows, no back") << amf::Value::record({{"showBack", false}, {"meetings", three}})
                                             << QStringList{"Gamma : Mar 4 2026", "Alpha : Mar 6 2026", "Beta"} << false;
        QTest::addRow("with back") << amf::Value::record({{"showBack", true}, {"meetings", three}})
                                   << QStringList{"Gamma : Mar 4 2026", "Alpha : Mar 6 2026", "Beta"} << true;
        QTest::addRow("empty list") << amf::Value::record({{"showBack", false}, {"meetings", amf::Value::list()}})
                                    << QStringList{} << false;
        // A text in place of the list counts as no meetings, and a missing showBack means no back
        // button.
        QTest::addRow("not a list") << amf::Value::record({{"meetings", "none"}}) << QStringList{} << false;
        QTest::addRow("no meetings") << amf::Value::record() << QStringList{} << false;
        // Markup in a name stays text.
        QTest::addRow("markup in a name") << amf::Value::record({{"meetings", amf::Value::list({row("<b>x</b>", "")})}})
                                          << QStringList{"<b>x</b>"} << false;
    }
    void screen()
    {
        QFETCH(amf::Value, data);
        QFETCH(QStringList, rows);
        QFETCH(bool, back);
        QTemporaryDir dir;
        App::Options o;
        o.dataRoot = dir.path();
        o.showWindow = false;
        App app(o);
        app.navigator()->pushFirstView();
        auto *list = qobject_cast<entry::MeetingList *>(app.navigator()->pushView(QStringLiteral("MeetingList"), data));
        QVERIFY(list);
        QCOMPARE(list->title(), QStringLiteral("Meeting List"));
        QStringList shown;
        for (int i = 0; i < list->li_Meetings->count(); ++i)
            shown << list->li_Meetings->item(i)->text();
        QCOMPARE(shown, rows);
        // isHidden() tells whether the button itself was hidden. isVisible() would be false in any
        // case, as the window is not shown.
        QCOMPARE(!list->btn_Back->isHidden(), back);
        const auto popups = app.window()->findChildren<MessagePopup *>();
        // Without rows there is nothing to tap, so the test ends after the single popup.
        if (rows.isEmpty()) {
            QCOMPARE(popups.size(), 1);
            QCOMPARE(popups.first()->lbl_Message->text(), QStringLiteral("No meetings were found."));
            return;
        }
        QVERIFY(popups.isEmpty());
        // Takes the last row, index 2 of three or 0 for the markup row. Using the same index for
        // meetings() and the tap ties the shown rows to their records.
        const QString name = list->meetings().at(rows.size() - 1)["Meet_Name"].toString();
        list->selectMeeting(int(rows.size()) - 1);
        QCOMPARE(app.navigator()->activeViewName(), QStringLiteral("MeetingJoin"));
        const amf::Value given = app.navigator()->activeView()->data();
        // True even when the list itself was opened without a back button, since the join form now
        // has the list to return to.
        QVERIFY(given["showBack"].toBool());
        QCOMPARE(given["meeting"]["Meet_Name"].toString(), name);
    }
};

QTEST_MAIN(TestMeetingList)
#include "tst_MeetingList.moc"
