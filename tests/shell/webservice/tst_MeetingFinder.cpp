// Meeting search against the loopback gateway: the one-minute cache on the
// app clock, the listing filter, the "found nothing" forms, faults, and only
// the latest search of a method counting.
#include "WebServiceFixture.h"
#include "shell/webservice/MeetingFinder.h"
#include "shell/webservice/SearchCache.h"

#include <QtTest>

using testgateway::ScriptedAnswer;

namespace {

const QString kMain = QStringLiteral("meeting.Main");
const QString kByDomain = QStringLiteral("appFindMeetingsByDomain");

// The id and the listed flag are AMF values, not fixed types, because the answers test needs the
// flag both as a number and as text. Each row carries an account domain; without one, a lone row
// counts as nothing found.
amf::Value row(const QString &name, const amf::Value &id, const amf::Value &listed)
{
    return amf::Value::record({{"Acc_Domain", "acme"}, {"Meet_Name", name}, {"Meet_ID", id}, {"Meet_EnableMeetingList", listed}});
}

// Collects the events of one finder, stored by value so that a test can look at them after the
// dispatch is over. The listeners capture this, so the object has to stay where it was built; its
// QObject member also rules out copying.
struct Outcomes {
    QList<AMFResultEvent> results;
    QList<AMFErrorEvent> errors;
    QObject context;
    explicit Outcomes(MeetingFinder &finder)
    {
        finder.results().addEventListener(QStringLiteral("result"), &context, [this](const AMFResultEvent &e) { results << e; });
        finder.errors().addEventListener(QStringLiteral("amf_error"), &context, [this](const AMFErrorEvent &e) { errors << e; });
    }
    // For a test that needs to know only that a search has ended, whether with a result or a
    // fault.
    int count() const { return int(results.size() + errors.size()); }
};

// A cache entry for `key` that expires at `expiry` (app clock ms) and holds
// one row named `name`, or no row when `name` is "".
amf::Value entry(const QString &key, qint64 expiry, const QString &name)
{
    return amf::Value::record({{"criteria", key},
                               {"expirationDate", double(expiry)},
                               {"result", name.isEmpty() ? amf::Value::list() : amf::Value::list({row(name, 1, 1)})}});
}

// Keeps the order of the rows, so comparisons with it check the order as well as the names.
QStringList names(const amf::Value &rows)
{
    QStringList out;
    for (const amf::Value &r : rows.items())
        out << r["Meet_Name"].toString();
    return out;
}

} // namespace

class TestMeetingFinder : public QObject {
    Q_OBJECT
private slots:
    void repeatedSearchWithinTheMinuteComesFromTheCache()
    {
        WebServiceFixture f;
        QVERIFY(f.listen());
        f.gateway.script(kMain, kByDomain, ScriptedAnswer::value(amf::Value::list({row("Weekly", 7, 1)})));
        MeetingFinder finder(f.gateway.address());
        Outcomes out(finder);

        finder.searchByDomain(QStringLiteral("acme"), QStringLiteral("Weekly"));
        // The first search goes over the loopback, so its result needs the event loop. The waiting
        // leaves the app clock alone; only advance() moves it, which makes the expiry below exact.
        QTRY_COMPARE(out.results.size(), 1);
        QCOMPARE(f.gateway.calls().size(), 1);
        QVERIFY((f.gateway.calls().first().request.arguments == QList<amf::Value>{QStringLiteral("acme"), QStringLiteral("Weekly")}));
        QCOMPARE(finder.cacheKey(), QStringLiteral("acme,Weekly"));

        f.clock.advance(60000); // the very moment of expiry: still live
        finder.searchByDomain(QStringLiteral("acme"), QStringLiteral("Weekly"));
        QCOMPARE(out.results.size(), 2); // at once, inside the search
        QCOMPARE(names(out.results.at(1).result), QStringList{"Weekly"});
        // No call was made for this result, so it has neither a token nor a message id.
        QVERIFY(!out.results.at(1).token);
        QCOMPARE(out.results.at(1).messageId, QString());
        QCOMPARE(f.gateway.calls().size(), 1);
        // The cache is the application's, shared by every finder.
        MeetingFinder another(f.gateway.address());
        Outcomes anotherOut(another);
        another.searchByDomain(QStringLiteral("acme"), QStringLiteral("Weekly"));
        QCOMPARE(anotherOut.results.size(), 1);
        QCOMPARE(f.gateway.calls().size(), 1);

        // Now 60001 ms after the answer, one past the expiry, so the same search has to go out to
        // the gateway again.
        f.clock.advance(1);
        finder.searchByDomain(QStringLiteral("acme"), QStringLiteral("Weekly"));
        // Compared without waiting on purpose: had the expired entry been used, a third result
        // would already be here. The real one comes later, through the event loop.
        QCOMPARE(out.results.size(), 2);
        QTRY_COMPARE(out.results.size(), 3);
        QCOMPARE(f.gateway.calls().size(), 2);
        // The expired entry went; the fresh one is there.
        QCOMPARE(f.host.cache.size(), 1);
    }

    // Lookups over a cache already holding entries; the clock stands at 100000.
    void cacheLookup_data()
    {
        // "left" is the number of entries remaining in the list after the lookup, which shows what
        // the lookup discarded.
        QTest::addColumn<amf::Value>("entries");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<int>("left");
        const QString k = QStringLiteral("acme,Weekly");
        QTest::addRow("a later live entry replaces an earlier one")
            << amf::Value::list({entry(k, 150000, "A"), entry(k, 160000, "B")}) << QStringList{"B"} << 2;
        // The newest live entry decides even when it holds no rows; the lookup does not fall back
        // to A.
        QTest::addRow("a later empty entry makes it a miss")
            << amf::Value::list({entry(k, 150000, "A"), entry(k, 160000, "")}) << QStringList{} << 2;
        // At 100000 the entries expiring at 99999 and 99000 are over, wherever they stand in the
        // list. Both are removed and B alone is left.
        QTest::addRow("expired entries are discarded and supply nothing")
            << amf::Value::list({entry(k, 99999, "A"), entry(k, 160000, "B"), entry(k, 99000, "C")}) << QStringList{"B"} << 1;
        QTest::addRow("live at the very moment of expiry")
            << amf::Value::list({entry(k, 100000, "A")}) << QStringList{"A"} << 1;
        // Keys are compared with letter case: "acme,weekly" is not "acme,Weekly". The foreign
        // entry is still live and therefore stays.
        QTest::addRow("other keys supply nothing")
            << amf::Value::list({entry(QStringLiteral("acme,weekly"), 150000, "A")}) << QStringList{} << 1;
        // The null slot is removed as well as skipped: two slots go in and one is left.
        QTest::addRow("emptied slots are skipped")
            << amf::Value::list({amf::Value::null(), entry(k, 150000, "A")}) << QStringList{"A"} << 1;
    }
    void cacheLookup()
    {
        QFETCH(amf::Value, entries);
        QFETCH(QStringList, found);
        QFETCH(int, left);
        clk::VirtualClock clock;
        clk::Clock::install(&clock);
        // The clock lives on this stack frame, so it must be uninstalled before it is destroyed.
        // The guard is declared after it and runs first, also when a failed check returns early.
        auto restore = qScopeGuard([] { clk::Clock::install(nullptr); });
        clock.advance(100000);
        // The cache works on the very list it is given, which is why entries can be measured
        // afterwards. A miss gives an empty list, not null, so the list check holds for every row.
        const amf::Value result = SearchCache(entries).lookup(QStringLiteral("acme,Weekly"));
        QVERIFY2(result.isList(), qPrintable(result.debugString()));
        QCOMPARE(names(result), found);
        QCOMPARE(entries.size(), left);
    }

    // The listing filter uses the finder's search term when the answer comes,
    // which a later search of another method may have changed.
    void filterTakesTheTermAtAnswerTime()
    {
        WebServiceFixture f;
        QVERIFY(f.listen());
        // The domain answer is held back for 300 ms of the app clock while the e-mail answer comes
        // at once, so the answers arrive in the reverse order of the searches.
        f.gateway.script(kMain, kByDomain, ScriptedAnswer::value(amf::Value::list({row("Board", 2, 0), row("Other", 3, 0)})).after(300));
        f.gateway.script(kMain, QStringLiteral("appFindMeetingsByEmail"), ScriptedAnswer::value(amf::Value::list()));
        MeetingFinder finder(f.gateway.address());
        Outcomes out(finder);
        finder.searchByDomain(QStringLiteral("acme"), QStringLiteral("Board"));
        finder.searchByEmail({QStringLiteral("a@acme.example")});
        QTRY_COMPARE(out.results.size(), 1); // the e-mail search's empty answer
        // Both requests must have reached the gateway before the clock moves. A request arriving
        // after the advance would start its 300 ms from there and its answer would not fall due.
        QTRY_COMPARE(f.gateway.calls().size(), 2);
        f.clock.advance(300);
        QTRY_COMPARE(out.results.size(), 2);
        // Both rows are unlisted, and the term "Board" would keep only the first. The e-mail
        // search has replaced the term by now, and under it every row stays. The e-mail entry was
        // cached first, so the domain entry is at index 1.
        QCOMPARE(names(out.results.at(1).result), (QStringList{"Board", "Other"}));
        // Cached under the key of the search that asked for it.
        QCOMPARE(f.host.cache.at(1)["criteria"].toString(), QStringLiteral("acme,Board"));
    }

    // The empty answer is cached, but an entry without rows counts as a miss. The clock stands
    // still here, so expiry can't be the reason for the second call.
    void searchThatFoundNothingAsksAgain()
    {
        WebServiceFixture f;
        QVERIFY(f.listen());
        f.gateway.script(kMain, kByDomain, ScriptedAnswer::value(amf::Value::list()));
        MeetingFinder finder(f.gateway.address());
        Outcomes out(finder);
        for (int i = 1; i <= 2; ++i) {
            finder.searchByDomain(QStringLiteral("acme"), QStringLiteral("Nope"));
            // Each search has to finish before the next starts, or the second would displace the
            // first and one result would be missing.
            QTRY_COMPARE(out.results.size(), i);
        }
        QCOMPARE(f.gateway.calls().size(), 2);
    }

    void answers_data()
    {
        // The text after "domain:" becomes the meeting searched for. "kept" gives the expected
        // names in order and stays empty where an empty record is expected.
        QTest::addColumn<QString>("search"); // "domain:<meeting>" or "email"
        QTest::addColumn<amf::Value>("answer");
        QTest::addColumn<bool>("emptyRecord");
        QTest::addColumn<QStringList>("kept");
        // The listed flag comes as 1, 0, "0" and "1", so a filter that understood only numbers or
        // only text would fail one of the rows below.
        const amf::Value mixed = amf::Value::list({row("Open House", 1, 1), row("Board", 2, 0), row("board", 3, "0"),
                                                   row("Secret", 42, 0), row("Listed text", 5, "1")});
        QTest::addRow("domain search keeps listed rows and the unlisted one named alike, any case")
            << "domain:BOARD" << mixed << false << QStringList{"Open House", "Board", "board", "Listed text"};
        // The id is the number 42 and the term is the text "42"; they match once the id is written
        // out. Board and board are unlisted and match neither by name nor by id, so they go.
        QTest::addRow("domain search keeps an unlisted row whose id spells the term")
            << "domain:42" << mixed << false << QStringList{"Open House", "Secret", "Listed text"};
        QTest::addRow("e-mail search keeps every row")
            << "email" << mixed << false << QStringList{"Open House", "Board", "board", "Secret", "Listed text"};
        // Whether anything was found is decided on the answer as it came, before filtering. One
        // row arrived, so the result remains a list although the filter leaves nothing in it.
        QTest::addRow("all rows filtered out: an empty list")
            << "domain:Other" << amf::Value::list({row("Board", 2, 0)}) << false << QStringList{};
        QTest::addRow("empty list: an empty record") << "domain:x" << amf::Value::list() << true << QStringList{};
        QTest::addRow("not a list: an empty record") << "domain:x" << amf::Value(QStringLiteral("no rows")) << true << QStringList{};
        QTest::addRow("one row without account domain: an empty record")
            << "domain:x" << amf::Value::list({amf::Value::record({{"Meet_Name", "x"}})}) << true << QStringList{};
    }
    void answers()
    {
        QFETCH(QString, search);
        QFETCH(amf::Value, answer);
        QFETCH(bool, emptyRecord);
        QFETCH(QStringList, kept);
        WebServiceFixture f;
        QVERIFY(f.listen());
        f.gateway.script(kMain, kByDomain, ScriptedAnswer::value(answer));
        f.gateway.script(kMain, QStringLiteral("appFindMeetingsByEmail"), ScriptedAnswer::value(answer));
        MeetingFinder finder(f.gateway.address());
        Outcomes out(finder);
        // mid(7) cuts off the seven characters of "domain:", so "domain:42" searches for "42".
        if (search == u"email")
            finder.searchByEmail({QStringLiteral("a@acme.example"), QStringLiteral("b@acme.example")});
        else
            finder.searchByDomain(QStringLiteral("acme"), search.mid(7));
        QTRY_COMPARE(out.results.size(), 1);
        const amf::Value &result = out.results.first().result;
        // The two forms of "nothing" are told apart here: a record without members when the answer
        // had no usable rows, a list when the filter removed them all.
        if (emptyRecord) {
            QVERIFY2(result.isRecord() && result.members().isEmpty(), qPrintable(result.debugString()));
        } else {
            QVERIFY2(result.isList(), qPrintable(result.debugString()));
            QCOMPARE(names(result), kept);
        }
        // Every answer leaves one cache entry, even one that found nothing. Its size equals the
        // rows kept, so the cache holds the filtered rows: for "domain:42" three of the five.
        QCOMPARE(f.host.cache.size(), 1);
        QCOMPARE(f.host.cache.at(0)["result"].size(), int(kept.size()));
    }

    void searchByEmailAndById()
    {
        WebServiceFixture f;
        QVERIFY(f.listen());
        f.gateway.script(kMain, QStringLiteral("appFindMeetingsByID"), ScriptedAnswer::value(amf::Value::list({row("Secret", 42, 0)})));
        MeetingFinder finder(f.gateway.address());
        Outcomes out(finder);
        finder.searchByID(9, 42);
        QTRY_COMPARE(out.results.size(), 1);
        // The row is unlisted and still reaches the caller of a search by id.
        QCOMPARE(names(out.results.first().result), QStringList{"Secret"});
        QCOMPARE(finder.cacheKey(), QStringLiteral("9,42"));
        QVERIFY((f.gateway.calls().first().request.arguments == QList<amf::Value>{9, 42}));

        finder.searchByEmail({QStringLiteral("a@x.example"), QStringLiteral("b@x.example")});
        // No answer is scripted for the e-mail method in this test, so either outcome will do; the
        // checks that follow concern only the key, the term and the request.
        QTRY_COMPARE(out.count(), 2);
        QCOMPARE(finder.cacheKey(), QStringLiteral("a@x.example,b@x.example"));
        // After an e-mail search the term is this fixed marker, not one of the addresses; the
        // addresses are found in the cache key alone.
        QCOMPARE(finder.searchTerm(), QStringLiteral("%E-MAIL%"));
        const auto sent = f.gateway.callsOf(QStringLiteral("appFindMeetingsByEmail"));
        // The addresses travel as a single list argument, not as one argument for each address.
        QCOMPARE(sent.size(), 1);
        QVERIFY((sent.first().request.arguments
                 == QList<amf::Value>{amf::Value::list({QStringLiteral("a@x.example"), QStringLiteral("b@x.example")})}));
    }

    void faultsStayWithTheFinderAndAreNotCached()
    {
        WebServiceFixture f;
        QVERIFY(f.listen());
        // Pointing the application's endpoint at the live gateway gives the later check for
        // logError its meaning: a report sent there would be recorded, although the first finder's
        // own address is dead.
        AMFRemote::setAMFEndpoint(f.gateway.address()); // a report would go here
        MeetingFinder finder(WebServiceFixture::deadAddress());
        Outcomes out(finder);
        finder.searchByDomain(QStringLiteral("acme"), QStringLiteral("Weekly"));
        QTRY_COMPARE(out.errors.size(), 1);
        QVERIFY2(out.errors.first().alertMsg.contains(u"#Channel.Connect.Failed"), qPrintable(out.errors.first().alertMsg));
        QVERIFY(out.errors.first().alertMsg.startsWith(u"<MeetingHost3513>"));

        f.gateway.script(kMain, kByDomain, ScriptedAnswer::faultOf(QStringLiteral("E"), QStringLiteral("Bad domain"), QStringLiteral("x#y")));
        MeetingFinder live(f.gateway.address());
        Outcomes liveOut(live);
        live.searchByDomain(QStringLiteral("acme"), QStringLiteral("Weekly"));
        QTRY_COMPARE(liveOut.errors.size(), 1);
        // The fault's text comes first, then its detail from the "#" onwards: "x#y" is cut to
        // "#y". The fault code "E" does not show.
        QCOMPARE(liveOut.errors.first().alertMsg, QStringLiteral("Bad domain\n\nError Details: #y"));
        // Lets every call under way finish first, so that a late report would be counted by the
        // next check.
        QTRY_COMPARE(f.client->outstanding(), 0);
        QCOMPARE(f.gateway.callsOf(QStringLiteral("logError")).size(), 0);
        QVERIFY(f.notices.isEmpty());
        QCOMPARE(f.host.cache.size(), 0);
    }

    // A later search displaces an earlier one of the same method, both for the listeners and for
    // the cache. Searches of different methods don't displace each other, as
    // filterTakesTheTermAtAnswerTime shows.
    void onlyTheLatestSearchOfAMethodCounts()
    {
        WebServiceFixture f;
        QVERIFY(f.listen());
        // Argument 1 is the meeting name. It sets the delay, so "First", asked first, is answered
        // last: at 500 ms against 100 ms for "Second".
        f.gateway.handle(kMain, kByDomain, [](const remoting::RemotingRequest &r) {
            const QString meeting = r.arguments.value(1).toString();
            return ScriptedAnswer::value(amf::Value::list({row(meeting, 1, 1)})).after(meeting == u"First" ? 500 : 100);
        });
        MeetingFinder finder(f.gateway.address());
        Outcomes out(finder);
        finder.searchByDomain(QStringLiteral("acme"), QStringLiteral("First"));
        // Waiting for the first request to arrive makes sure that it was really sent and is
        // pending when the second search begins.
        QTRY_COMPARE(f.gateway.calls().size(), 1);
        finder.searchByDomain(QStringLiteral("acme"), QStringLiteral("Second"));
        QTRY_COMPARE(f.gateway.calls().size(), 2);
        // Past both delays, so both answers are now due and the outdated one does get its chance
        // to arrive.
        f.clock.advance(600);
        QTRY_COMPARE(out.results.size(), 1);
        QCOMPARE(names(out.results.first().result), QStringList{"Second"});
        // The outdated answer must have been dealt with before the cache is read, or a second
        // entry could still turn up after the check.
        QTRY_COMPARE(f.client->outstanding(), 0);
        QCOMPARE(f.host.cache.size(), 1);
        QCOMPARE(f.host.cache.at(0)["criteria"].toString(), QStringLiteral("acme,Second"));
    }
};

QTEST_GUILESS_MAIN(TestMeetingFinder)
#include "tst_MeetingFinder.moc"
