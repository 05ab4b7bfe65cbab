// The meeting lookup against the loopback gateway: the way on by the number
// of rows found, the fault texts, one search per lookup, and the list rows'
// labels in the device zone.
#include "WebServiceFixture.h"
#include "entry/MeetingListing.h"
#include "entry/MeetingLookup.h"
#include "shell/services/DateUtils.h"

#include <QSignalSpy>
#include <QtTest>

using entry::MeetingLookup;
using testgateway::ScriptedAnswer;
// Needed for the "value" column of flags_data and for taking the found row out of a QSignalSpy
// argument with value<amf::Value>().
Q_DECLARE_METATYPE(amf::Value)
Q_DECLARE_METATYPE(testgateway::ScriptedAnswer)

namespace {
// Only name and id vary, so the tests tell rows and their order apart by name alone.
amf::Value row(const QString &name, int id)
{
    return amf::Value::record({{"Acc_Domain", "acme"}, {"Meet_Name", name}, {"Meet_ID", id}, {"Meet_EnableMeetingList", 1}});
}
} // namespace

class TestMeetingLookup : public QObject {
    Q_OBJECT
private slots:
    // The state column also decides which of the four signals must fire. The label is the fault
    // text, empty wherever the search did not fail.
    void wayOnByWhatWasFound_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<MeetingLookup::State>("state");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("label");
        // Ids count up from 1 in the order given, so rows({"Gamma", "Alpha", "Beta"}) answers
        // Gamma 1, Alpha 2, Beta 3.
        const auto rows = [](const QStringList &names) {
            QList<amf::Value> list;
            int id = 1;
            for (const QString &n : names)
                list << row(n, id++);
            return ScriptedAnswer::value(amf::Value::list(list));
        };
        QTest::addRow("nothing: empty list") << rows({}) << MeetingLookup::State::NoneFound << QStringList{} << "";
        // An answer of the wrong type leads the same way as an empty list; it is not treated as a
        // fault.
        QTest::addRow("nothing: not a list") << ScriptedAnswer::value(amf::Value("none")) << MeetingLookup::State::NoneFound
                                             << QStringList{} << "";
        QTest::addRow("one row: the join form") << rows({"Weekly"}) << MeetingLookup::State::OneFound << QStringList{"Weekly"} << "";
        // The names are out of alphabetical order on purpose: a lookup that sorted its rows would
        // fail here.
        QTest::addRow("three rows in order") << rows({"Gamma", "Alpha", "Beta"}) << MeetingLookup::State::SeveralFound
                                             << QStringList{"Gamma", "Alpha", "Beta"} << "";
        // The marker inside the fault text selects the fixed network message; the server's own
        // words around it are dropped.
        QTest::addRow("network fault") << ScriptedAnswer::faultOf("Client.Error", "x #Channel.Connect.Failed y", "")
                                       << MeetingLookup::State::Failed << QStringList{}
                                       << QString::fromLatin1(MeetingLookup::kNetworkText);
        // The details start at the "#" of the third argument, so "at #Search" leaves "#Search"
        // after a blank line.
        QTest::addRow("other fault: its own text") << ScriptedAnswer::faultOf("E", "Meeting search is closed", "at #Search")
                                                   << MeetingLookup::State::Failed << QStringList{}
                                                   << "Meeting search is closed\n\nError Details: #Search";
    }
    void wayOnByWhatWasFound()
    {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(MeetingLookup::State, state);
        QFETCH(QStringList, names);
        QFETCH(QString, label);
        WebServiceFixture f;
        QVERIFY(f.listen());
        f.gateway.script("meeting.Main", "appFindMeetingsByDomain", answer);
        MeetingLookup lookup(f.gateway.address());
        // All four spies are attached before start(), so a signal sent from inside that call is
        // counted too.
        QSignalSpy none(&lookup, &MeetingLookup::noneFound);
        QSignalSpy one(&lookup, &MeetingLookup::oneFound);
        QSignalSpy several(&lookup, &MeetingLookup::severalFound);
        QSignalSpy failed(&lookup, &MeetingLookup::failed);
        lookup.start("acme", "Weekly");
        // Waiting on the state rather than on one signal lets the same test body serve every
        // outcome, the failure included.
        QTRY_VERIFY(lookup.state() != MeetingLookup::State::Searching);
        QCOMPARE(lookup.state(), state);
        // Each signal is counted, the unexpected ones too, so leading on twice or in two
        // directions fails.
        QCOMPARE(none.size(), state == MeetingLookup::State::NoneFound ? 1 : 0);
        QCOMPARE(one.size(), state == MeetingLookup::State::OneFound ? 1 : 0);
        QCOMPARE(several.size(), state == MeetingLookup::State::SeveralFound ? 1 : 0);
        QCOMPARE(failed.size(), state == MeetingLookup::State::Failed ? 1 : 0);
        QStringList found;
        for (const amf::Value &r : lookup.rows().items())
            found << r["Meet_Name"].toString();
        QCOMPARE(found, names);
        // The signal must carry the row itself, since its receiver opens the join form with it.
        if (state == MeetingLookup::State::OneFound)
            QCOMPARE(one.first().first().value<amf::Value>()["Meet_Name"].toString(), names.first());
        QCOMPARE(lookup.faultText(), label);
        QCOMPARE(f.gateway.callsOf("appFindMeetingsByDomain").size(), 1);
        // The domain goes first, the meeting text second. The extra parentheses keep the comma in
        // the braces from splitting the macro's arguments.
        QVERIFY((f.gateway.calls().first().request.arguments == QList<amf::Value>{QStringLiteral("acme"), QStringLiteral("Weekly")}));
    }

    void searchesOncePerLookup()
    {
        // The lookup screen is added again when a result screen is popped;
        // its lookup must not lead on a second time.
        WebServiceFixture f;
        QVERIFY(f.listen());
        f.gateway.script("meeting.Main", "appFindMeetingsByDomain", ScriptedAnswer::value(amf::Value::list({row("Weekly", 7)})));
        MeetingLookup lookup(f.gateway.address());
        QSignalSpy one(&lookup, &MeetingLookup::oneFound);
        lookup.start("acme", "Weekly");
        QTRY_COMPARE(one.size(), 1);
        // Neither the same search nor a different one may restart a lookup that has finished.
        lookup.start("acme", "Weekly");
        lookup.start("acme", "Other");
        // Gives a wrongly sent second request time to reach the gateway before the counts are
        // compared.
        QTest::qWait(50);
        QCOMPARE(one.size(), 1);
        QCOMPARE(f.gateway.calls().size(), 1);
        // A new lookup (a new lookup screen) searches again, from the finder's cache.
        MeetingLookup again(f.gateway.address());
        QSignalSpy oneAgain(&again, &MeetingLookup::oneFound);
        // The signal is compared without waiting: a cached answer arrives inside start(), so
        // anything listening must be connected before the call.
        again.start("acme", "Weekly");
        QCOMPARE(oneAgain.size(), 1);
    }

    // The scheduled text is UTC and is moved to the device zone before the day is taken from it. A
    // date that cannot be read leaves the name without the " : " separator.
    void rowLabels_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("scheduled");
        QTest::addColumn<QString>("label");
        // 02:00 UTC less five hours is 21:00 on 4 March.
        QTest::addRow("five hours behind UTC: the day before") << "America/New_York" << "2026-03-05 02:00:00" << "Review : Mar 4 2026";
        QTest::addRow("UTC") << "UTC" << "2026-03-05 02:00:00" << "Review : Mar 5 2026";
        // 20:30 plus nine hours is 05:30 the next morning, which carries the day, the month and
        // the year over.
        QTest::addRow("ahead of UTC") << "Asia/Tokyo" << "2026-12-31 20:30:00" << "Review : Jan 1 2027";
        QTest::addRow("missing date: the name alone") << "UTC" << "" << "Review";
        QTest::addRow("malformed date") << "UTC" << "2026-13-45 99:00:00" << "Review";
        // Day, month and time fields may have one digit, and extra blanks are accepted; the rows
        // below mark where that leniency ends.
        QTest::addRow("one-digit fields, blanks around") << "UTC" << "  2026-3-5   2:0:7 " << "Review : Mar 5 2026";
        // 03:59:59 less four hours is 23:59:59 on 30 June; one second later the label would say
        // July.
        QTest::addRow("summer time: four hours behind") << "America/New_York" << "2026-07-01 03:59:59" << "Review : Jun 30 2026";
        QTest::addRow("two-digit year") << "UTC" << "26-03-05 02:00:00" << "Review";
        QTest::addRow("three-digit month") << "UTC" << "2026-003-05 02:00:00" << "Review";
        QTest::addRow("date without time") << "UTC" << "2026-03-05" << "Review";
        QTest::addRow("no blank before the time") << "UTC" << "2026-03-0502:00:00" << "Review";
        QTest::addRow("text after the time") << "UTC" << "2026-03-05 02:00:00 UTC" << "Review";
        // The shape is right but the calendar has no such day, so matching the pattern is not
        // enough.
        QTest::addRow("30 February") << "UTC" << "2026-02-30 02:00:00" << "Review";
    }
    void rowLabels()
    {
        QFETCH(QString, zone);
        QFETCH(QString, scheduled);
        QFETCH(QString, label);
        // The zone is one setting for the whole process, so each row sets its own before asking
        // for a label.
        shell::DateUtils::setDeviceZone(QTimeZone(zone.toLatin1()));
        amf::Value r = amf::Value::record({{"Meet_Name", "Review"}});
        // An empty column leaves the field out of the record altogether, which tests a missing
        // field rather than an empty text.
        if (!scheduled.isEmpty())
            r.set("Meet_ScheduledDateTime", scheduled);
        QCOMPARE(entry::MeetingListing::rowLabel(r), label);
        shell::DateUtils::setDeviceZone(QTimeZone());
    }

    void flags_data()
    {
        QTest::addColumn<amf::Value>("value");
        QTest::addColumn<bool>("on");
        QTest::addRow("text 1") << amf::Value("1") << true;
        QTest::addRow("text 0") << amf::Value("0") << false;
        QTest::addRow("number 2") << amf::Value(2) << true;
        QTest::addRow("number 0") << amf::Value(0) << false;
        // Any number but zero is on. Cutting 0.5 down to a whole number first would give 0 and
        // turn the flag off.
        QTest::addRow("text 0.5") << amf::Value("0.5") << true;
        QTest::addRow("empty text") << amf::Value("") << false;
        QTest::addRow("not a number") << amf::Value("yes") << false;
        // A default-made value stands for a field the row does not have.
        QTest::addRow("absent") << amf::Value() << false;
    }
    void flags()
    {
        QFETCH(amf::Value, value);
        QFETCH(bool, on);
        QCOMPARE(entry::MeetingListing::flag(value), on);
    }
};

QTEST_MAIN(TestMeetingLookup)
#include "tst_MeetingLookup.moc"
