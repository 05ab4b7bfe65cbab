// The cloud-storage bridge against the test gateway's "meeting.Dropbox" on
// the virtual clock: the authorisation asked every 5000 ms and its address
// announced once, the tree from the change feed (folders first, names
// without letter case, folders keyed by path), changes applied, answers that
// are not JSON dropped, and the class-wide preview address.
#include "TestGateway.h"
#include "clock/Clock.h"
#include "exhibits/fileshare/Dropbox.h"
#include "remoting/RemotingClient.h"
#include "shell/webservice/AMFRemote.h"

#include <QtTest>

using exhibits::Dropbox;
using exhibits::DropboxEvent;
using testgateway::ScriptedAnswer;

namespace {
// Both handlers read their answers when a request arrives, so a test can change authAnswer or
// queue deltas between two clock steps and the next request sees the change.
struct Rig {
    clk::VirtualClock clock;
    testgateway::TestGateway gateway;
    QStringList events;
    QString authAnswer = QStringLiteral("https://cloud.example/authorize?x=1");
    QList<QString> deltas; // the answers of getDelta, in order

    Rig()
    {
        // The virtual clock goes in before a test creates its Dropbox, so that the polling timers
        // follow advance() and not real time.
        clk::Clock::install(&clock);
        [[maybe_unused]] const bool up = gateway.listenLoopback().ok();
        AMFRemote::setAMFEndpoint(gateway.address());
        // The dispatcher and the preview address belong to the class, so without this reset one
        // test could see what an earlier one left.
        Dropbox::resetClassState();
        for (const QString &type : {DropboxEvent::AUTH_STATUS_READY, DropboxEvent::AUTH_URL_READY, DropboxEvent::CONTENT_READY,
                                    DropboxEvent::CONTENT_CHANGES_READY, DropboxEvent::FOLDER_REQUEST_READY,
                                    DropboxEvent::PREVIEW_URL_READY})
            Dropbox::dispatcher().addEventListener(type, &gateway, [this](const DropboxEvent &e) { events << e.type(); });
        // The gateway's address serves as the listeners' owner key; the destructor removes them by
        // the same key.
        gateway.handle(QStringLiteral("meeting.Dropbox"), QStringLiteral("initAuth"),
                       [this](const remoting::RemotingRequest &) { return ScriptedAnswer::value(authAnswer); });
        gateway.handle(QStringLiteral("meeting.Dropbox"), QStringLiteral("getDelta"), [this](const remoting::RemotingRequest &) {
            // With the queue used up the feed answers an empty change list without a cursor, so a
            // test queues just the answers it cares about.
            return ScriptedAnswer::value(deltas.isEmpty() ? QStringLiteral("{\"entries\": []}") : deltas.takeFirst());
        });
    }
    ~Rig()
    {
        // The listeners capture this rig, and the dispatcher outlives it; left in place they would
        // write to a destroyed events list.
        Dropbox::dispatcher().removeEventListeners(&gateway);
        AMFRemote::setAMFEndpoint({});
        clk::Clock::install(nullptr);
    }
    bool settle()
    {
        // Waits in real time while the virtual clock stands still, so no further poll falls due
        // meanwhile. It also returns true at once if nothing was sent, which lets a test settle
        // and then check that a call count has not moved.
        return QTest::qWaitFor([] { return AMFRemote::client().outstanding() == 0; }, 10000);
    }
    int calls(const char *method) const { return gateway.callsOf(QString::fromLatin1(method)).size(); }
};

// Lists the direct children in their stored order, without sorting, so comparisons check the order
// the class produced.
QStringList names(const amf::Value &folder)
{
    QStringList out;
    for (const amf::Value &item : folder.get(u"children").items())
        out << item.get(u"filename").toString();
    return out;
}

// The result points into the folder's own list, so the folder has to stay alive while it is used.
// It is null if no direct child has the name, and the first match if several do.
const amf::Value *child(const amf::Value &folder, const QString &name)
{
    for (const amf::Value &item : folder.get(u"children").items())
        if (item.get(u"filename").toString() == name)
            return &item;
    return nullptr;
}
} // namespace

class TestDropbox : public QObject {
    Q_OBJECT
private slots:
    void authorisationIsAskedEvery5sAndItsAddressAnnouncedOnce()
    {
        Rig rig;
        // Constructing the object is enough to send the first question; the clock has not moved
        // yet.
        Dropbox box(QStringLiteral("ann@example.com"), QStringLiteral("Ann"), QStringLiteral("app"));
        QVERIFY(rig.settle());
        QCOMPARE(rig.calls("initAuth"), 1);
        QCOMPARE(rig.gateway.callsOf(QStringLiteral("initAuth")).first().request.arguments,
                 (QList<amf::Value>{"ann@example.com", "app"}));
        QVERIFY(!box.hasAuth());
        QCOMPARE(box.authURL(), rig.authAnswer);
        QCOMPARE(rig.events, (QStringList{"auth_status_ready", "auth_url_ready"}));
        // 4999 ms and then 1 ms pin the interval from both sides: a shorter one would show a
        // second call too early, a longer one would miss it below.
        rig.clock.advance(4999);
        QVERIFY(rig.settle());
        QCOMPARE(rig.calls("initAuth"), 1);
        rig.clock.advance(1);
        QVERIFY(rig.settle());
        QCOMPARE(rig.calls("initAuth"), 2);
        // The second answer carried the same address again, so it brings no second event.
        QCOMPARE(rig.events.count(u"auth_url_ready"), 1);
        // Access granted: the tree is fetched, the question stops.
        rig.authAnswer = QStringLiteral("access");
        // Queued before the clock moves, because the "access" answer leads to getDelta within the
        // same settle().
        rig.deltas << QStringLiteral(R"({"entries": [["/b.txt", {"bytes": 10, "is_dir": false}]], "cursor": "c1"})");
        rig.clock.advance(5000);
        QVERIFY(rig.settle());
        QVERIFY(box.hasAuth());
        QCOMPARE(rig.events.count(u"content_ready"), 1);
        QCOMPARE(box.cursor(), QStringLiteral("c1"));
        rig.clock.advance(20000);
        QVERIFY(rig.settle());
        // Three calls in all: on construction, at 5000 ms and at 10000 ms. The 20000 ms just
        // passed would have brought four more had the polling gone on.
        QCOMPARE(rig.calls("initAuth"), 3);
        QCOMPARE(rig.events.count(u"auth_url_ready"), 1);
    }

    void treeFromTheFeedAndChangesApplied()
    {
        Rig rig;
        // Granted on the very first question, so the tree arrives without moving the clock.
        rig.authAnswer = QStringLiteral("access");
        // The entries are out of order on purpose, with two folders called inner under different
        // parents, a deletion of a file that was not there, and a file whose folder is not in the
        // feed.
        rig.deltas << QStringLiteral(R"({"entries": [
            ["/zeta.txt", {"bytes": 100, "is_dir": false}],
            ["/Alpha", {"bytes": 0, "is_dir": true}],
            ["/Alpha/inner", {"bytes": 0, "is_dir": true}],
            ["/beta", {"bytes": 0, "is_dir": true}],
            ["/beta/inner", {"bytes": 0, "is_dir": true}],
            ["/beta/inner/deep.pdf", {"bytes": 2048, "is_dir": false}],
            ["/Apple.txt", {"bytes": 5, "is_dir": false}],
            ["/gone.txt", null],
            ["/orphan/x.txt", {"bytes": 1, "is_dir": false}]
        ], "cursor": "c1"})");
        Dropbox box(QStringLiteral("ann@example.com"), QStringLiteral("Ann"), QStringLiteral("app"));
        QVERIFY(rig.settle());
        const amf::Value root = box.rootContent();
        QCOMPARE(root.get(u"filename").toString(), QStringLiteral("Ann's Dropbox"));
        QVERIFY(root.get(u"root").toBool());
        QCOMPARE(root.get(u"path").toString(), QStringLiteral("/"));
        // Folders first, then names without letter case; an entry whose folder
        // came nowhere lands at the top.
        QCOMPARE(names(root), (QStringList{"Alpha", "beta", "Apple.txt", "x.txt", "zeta.txt"}));
        // Two folders named alike keep their own children.
        const amf::Value *beta = child(root, QStringLiteral("beta"));
        QVERIFY(beta);
        // deep.pdf belongs to /beta/inner and the other inner stays empty; folders matched by bare
        // name would have mixed the two.
        QCOMPARE(names(*child(*beta, QStringLiteral("inner"))), QStringList{"deep.pdf"});
        QVERIFY(names(*child(*child(root, QStringLiteral("Alpha")), QStringLiteral("inner"))).isEmpty());
        const amf::Value *apple = child(root, QStringLiteral("Apple.txt"));
        // The feed gives no ids, so its items carry -1. The JSON boolean is_dir likewise arrives
        // as a number, 0 for this file.
        QCOMPARE(apple->get(u"id").toInt(), -1);
        QCOMPARE(apple->get(u"owner").toString(), QStringLiteral("ann@example.com"));
        QCOMPARE(apple->get(u"is_dir").toInt(), 0);

        // The feed is asked again after 300000 ms with the cursor.
        rig.deltas << QStringLiteral(R"({"entries": [
            ["/Apple.txt", null],
            ["/beta/inner", {"bytes": 0, "is_dir": true}],
            ["/aardvark.txt", {"bytes": 1, "is_dir": false}],
            ["/never.txt", null]
        ], "cursor": "c2"})");
        rig.clock.advance(300000);
        QVERIFY(rig.settle());
        // The poll sends the cursor of the previous answer, which makes the feed continue from
        // there and not from the start.
        QCOMPARE(rig.gateway.callsOf(QStringLiteral("getDelta")).last().request.arguments, QList<amf::Value>{"c1"});
        QCOMPARE(rig.events.count(u"content_changes_ready"), 1);
        const amf::Value after = box.rootContent();
        // Apple.txt is gone, aardvark.txt is sorted in ahead of x.txt, and the deletion of the
        // unknown never.txt changes nothing.
        QCOMPARE(names(after), (QStringList{"Alpha", "beta", "aardvark.txt", "x.txt", "zeta.txt"}));
        // A folder changed in the feed comes back empty.
        QVERIFY(names(*child(*child(after, QStringLiteral("beta")), QStringLiteral("inner"))).isEmpty());
        // No entries: only the cursor moves, nothing is announced.
        rig.deltas << QStringLiteral(R"({"entries": [], "cursor": "c3"})");
        // Asks directly, without waiting for the next 300000 ms interval.
        box.getDropboxChanges();
        QVERIFY(rig.settle());
        QCOMPARE(box.cursor(), QStringLiteral("c3"));
        QCOMPARE(rig.events.count(u"content_changes_ready"), 1);
        // Not JSON: dropped.
        rig.deltas << QStringLiteral("<html>oops</html>");
        box.getDropboxChanges();
        QVERIFY(rig.settle());
        // The cursor survives the unreadable answer, and no event is sent for it.
        QCOMPARE(box.cursor(), QStringLiteral("c3"));
        QCOMPARE(rig.events.count(u"content_changes_ready"), 1);
        // Disconnect forgets the tree and stops the feed.
        box.disconnect();
        QVERIFY(!box.hasAuth());
        // Counted after disconnecting, so the comparison covers just the 600000 ms that follow,
        // time enough for two more polls.
        const int asked = rig.calls("getDelta");
        rig.clock.advance(600000);
        QVERIFY(rig.settle());
        QCOMPARE(rig.calls("getDelta"), asked);
    }

    void previewAddressIsClassWide()
    {
        Rig rig;
        rig.gateway.handle(QStringLiteral("meeting.Dropbox"), QStringLiteral("getFilePreview"), [](const remoting::RemotingRequest &r) {
            if (r.arguments.value(0).toString() == u"/none")
                return ScriptedAnswer::value(QStringLiteral("{\"other\": 1}"));
            return ScriptedAnswer::value(QStringLiteral("{\"url\": \"https://preview.example%1\"}").arg(r.arguments.value(0).toString()));
        });
        // A static call: this test creates no Dropbox object, and the answer is read back from the
        // class.
        Dropbox::getFilePreviewURL(QStringLiteral("/a.pdf"), QStringLiteral("ann@example.com"));
        QVERIFY(rig.settle());
        QCOMPARE(Dropbox::requestedPreviewURL(), QStringLiteral("https://preview.example/a.pdf"));
        QCOMPARE(rig.events, QStringList{"preview_url_ready"});
        QCOMPARE(rig.gateway.callsOf(QStringLiteral("getFilePreview")).first().request.arguments,
                 (QList<amf::Value>{"/a.pdf", "ann@example.com"}));
        // No url: announced all the same, with no address.
        Dropbox::getFilePreviewURL(QStringLiteral("/none"), QStringLiteral("ann@example.com"));
        QVERIFY(rig.settle());
        QCOMPARE(rig.events.size(), 2);
        // The address from the first request is cleared, so a listener cannot mistake it for the
        // answer to the second.
        QVERIFY(Dropbox::requestedPreviewURL().isEmpty());
    }

    void sortAndRootIndex()
    {
        // The names mix cases so that a plain character comparison would fail: it would put "C"
        // before "a". Folders give a, C and files give A.txt, b.
        QList<amf::Value> list{amf::Value::record({{"filename", "b"}, {"is_dir", 0}}),
                               amf::Value::record({{"filename", "C"}, {"is_dir", 1}}),
                               amf::Value::record({{"filename", "a"}, {"is_dir", 1}}),
                               amf::Value::record({{"filename", "A.txt"}, {"is_dir", 0}})};
        Dropbox::sortListByDirAndFileName(list);
        QStringList order;
        for (const amf::Value &v : list)
            order << v.get(u"filename").toString();
        QCOMPARE(order, (QStringList{"a", "C", "A.txt", "b"}));
        QList<amf::Value> roots{amf::Value::record({{"root", false}, {"owner", "x"}}), amf::Value::record({{"root", true}, {"owner", "y"}}),
                                amf::Value::record({{"root", true}, {"owner", "x"}})};
        // Both conditions must hold: row 0 has owner x but is no root, row 1 is a root but belongs
        // to y, so row 2 is found. Without a match the result is -1.
        QCOMPARE(Dropbox::getDropboxRootIndexID(roots, QStringLiteral("x")), 2);
        QCOMPARE(Dropbox::getDropboxRootIndexID(roots, QStringLiteral("z")), -1);
    }
};

// No widgets are used here, so the test runs without a GUI application object.
QTEST_GUILESS_MAIN(TestDropbox)
#include "tst_Dropbox.moc"
