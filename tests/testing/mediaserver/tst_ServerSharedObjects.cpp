// The test media server's shared objects as clients see them: persistence
// across connections, the change codes, typed AMF3 values byte for byte,
// conflicting and unpermitted writes refused.
#include "MediaServer.h"
#include "ServerApplication.h"
#include "ServerClient.h"
#include "ServerSharedObject.h"
#include "amf/Amf3Writer.h"
#include "rtmp/Connection.h"
#include "rtmp/SharedObject.h"

#include <QtTest>

using rtmp::SyncChange;

namespace {
// A test client whose history in seen is never cleared, so a test compares everything received
// since open. The shared object is declared after the connection and is therefore destroyed before
// it.
struct Client {
    rtmp::Connection c;
    rtmp::SharedObject so{QStringLiteral("doc"), true};
    QList<SyncChange> seen;
    // The sync handler is attached before connecting so that the first batch of changes is not
    // missed. Returns true once any change has arrived, false after five seconds without one. The
    // user name travels as the first connect argument, where the policy set in init picks it up.
    bool open(const QString &url, const QString &user)
    {
        QObject::connect(&so, &rtmp::SharedObject::sync, [this](const QList<SyncChange> &l) { seen += l; });
        c.connect(url, {amf::Value(user)});
        so.connect(&c);
        return QTest::qWaitFor([&] { return !seen.isEmpty(); }, 5000);
    }
    QStringList codes(const QString &slot) const
    {
        QStringList out;
        for (const SyncChange &s : seen)
            if (s.name == slot)
                out << SyncChange::codeText(s.code);
        return out;
    }
};
} // namespace

class TestServerSharedObjects : public QObject {
    Q_OBJECT
    std::unique_ptr<mediaserver::MediaServer> m_server;
    QString url() const { return m_server->url("rtmp", "app"); }

private slots:
    void init()
    {
        // QtTest calls init before each test function, so every test gets a new server and its
        // "doc" holds nothing from the test before.
        m_server = std::make_unique<mediaserver::MediaServer>();
        QVERIFY(m_server->listen());
        m_server->addApplication("app").setConnectPolicy([](mediaserver::ServerClient &client, const rtmp::Command &c) {
            client.setUserId(c.args.value(0).toString());
            return mediaserver::ConnectDecision::accepted();
        });
    }

    void persistentTypedValuesOutliveConnections()
    {
        amf::Value typed = amf::Value::record({{"a", 1}, {"b", "x"}}, "some.remote.Kind");
        typed.setTraits(false, 2);
        {
            Client w;
            QVERIFY(w.open(url(), "w"));
            w.so.setProperty("t", typed);
            // The write must be confirmed before the scope ends, because leaving it destroys the
            // client.
            QTRY_COMPARE(w.codes("t"), QStringList{"success"});
        }
        auto *held = m_server->findApplication("app")->sharedObject("doc");
        // With no subscriber left, the value compared next can only be the one the server holds.
        QTRY_COMPARE(held->subscriberCount(), 0);
        // Comparing encodings covers the class name and traits as well as the members.
        QCOMPARE(amf::encodeAmf3(held->slot("t")), amf::encodeAmf3(typed));
        Client late;
        QVERIFY(late.open(url(), "late"));
        QCOMPARE(SyncChange::codeText(late.seen.first().code), QStringLiteral("clear"));
        QCOMPARE(late.codes("t"), QStringList{"change"});
        QCOMPARE(amf::encodeAmf3(late.so.property("t")), amf::encodeAmf3(typed));
    }

    void changeDeleteClearAndRefusals()
    {
        Client a, b;
        QVERIFY(a.open(url(), "A"));
        QVERIFY(b.open(url(), "B"));
        a.so.setProperty("k", 1);
        QTRY_COMPARE(b.codes("k"), QStringList{"change"});
        QCOMPARE(a.codes("k"), QStringList{"success"});
        // Same turn, same version: the second write conflicts and is refused.
        a.so.setProperty("k", 2);
        b.so.setProperty("k", 3);
        // A's value reaches B while its own write is unanswered ("reject"),
        // then the refusal brings the same value again.
        QTRY_COMPARE(b.codes("k"), QStringList({"change", "reject", "change"}));
        QCOMPARE(b.so.property("k").toInt(), 2);
        QTRY_COMPARE(a.codes("k"), QStringList({"success", "success"})); // nothing of B's relayed
        // A writer outside the list: refused, nothing relayed, removals too.
        auto *held = m_server->findApplication("app")->sharedObject("doc");
        // The list holds user ids, which the connect policy took from the name each client sent,
        // so "B" is now shut out.
        held->setWriters(QSet<QString>{"A"});
        b.so.setProperty("k", 4);
        b.so.removeProperty("k");
        // The count includes the earlier conflict: one for writing 3, one for writing 4 and one
        // for the removal.
        QTRY_COMPARE(held->rejectedWrites(), 3);
        // A relay that must not happen cannot be polled for, so this leaves time for a wrong one
        // to reach A.
        QTest::qWait(50);
        QCOMPARE(held->slot("k").toInt(), 2);
        QCOMPARE(a.codes("k").size(), 2);
        // Taken before A's removal, so that the size check proves a new entry arrived.
        const int bSeen = int(b.codes("k").size());
        a.so.removeProperty("k");
        QTRY_COMPARE(b.codes("k").last(), QStringLiteral("delete"));
        QVERIFY(b.codes("k").size() > bSeen);
        held->clear();
        QTRY_VERIFY(!b.seen.isEmpty() && b.seen.last().code == SyncChange::Code::Clear);
    }
};

QTEST_GUILESS_MAIN(TestServerSharedObjects)
#include "tst_ServerSharedObjects.moc"
