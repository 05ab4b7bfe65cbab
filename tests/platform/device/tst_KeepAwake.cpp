// Keep-awake against a real D-Bus daemon with a stand-in screen-saver service.
#include "FakeScreenSaver.h"
#include "PrivateBus.h"
#include "device/KeepAwake.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>

class tst_KeepAwake : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void inhibitsWhileKeptAwakeAndReleasesAfter();
    void quickTogglesEndInTheLastRequestedMode();
    void missingServiceIsANoOp();
    void noBusIsANoOp();

private:
    PrivateBus *m_bus = nullptr;
    FakeScreenSaver *m_service = nullptr;
    // Numbers the connection names. Qt keeps connections by name for the whole process, and a name
    // still in use would return the old connection, to a bus that is gone.
    int m_n = 0;
    QString m_serviceConn, m_clientConn;
    // Waits 20 times 5 ms, at least 100 ms in all. The service lives in this same thread, so it
    // can answer a call only while the event loop runs.
    void settle() // lets every call in flight reach the service and come back
    {
        for (int i = 0; i < 20; ++i)
            QTest::qWait(5);
    }
};

// Each test gets its own daemon and service. The object is registered before the bus name, so that
// whoever sees the name also finds the object behind it.
void tst_KeepAwake::init()
{
    m_bus = new PrivateBus;
    QVERIFY2(!m_bus->address().isEmpty(), "dbus-daemon did not start");
    ++m_n;
    m_serviceConn = QStringLiteral("service%1").arg(m_n);
    m_clientConn = QStringLiteral("client%1").arg(m_n);
    QDBusConnection svc = QDBusConnection::connectToBus(m_bus->address(), m_serviceConn);
    QVERIFY(svc.isConnected());
    m_service = new FakeScreenSaver;
    QVERIFY(svc.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), m_service, QDBusConnection::ExportAllSlots));
    QVERIFY(svc.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
}

// Takes things down in reverse: first the connections, then the service object, and the daemon
// last.
void tst_KeepAwake::cleanup()
{
    QDBusConnection::disconnectFromBus(m_serviceConn);
    QDBusConnection::disconnectFromBus(m_clientConn);
    delete m_service;
    m_service = nullptr;
    delete m_bus;
    m_bus = nullptr;
}

void tst_KeepAwake::inhibitsWhileKeptAwakeAndReleasesAfter()
{
    dev::KeepAwake ka(QDBusConnection::connectToBus(m_bus->address(), m_clientConn));
    ka.setApplicationName(QStringLiteral("TellTest"));
    QSignalSpy changed(&ka, &dev::KeepAwake::inhibitedChanged);

    ka.setKeepAwake(true);
    QVERIFY(ka.keepAwake());
    QTRY_VERIFY(ka.inhibited());
    QCOMPARE(m_service->held.size(), 1);
    QCOMPARE(m_service->held.first(), QStringLiteral("TellTest"));

    ka.setKeepAwake(true); // already held: no second inhibit
    settle();
    QCOMPARE(m_service->inhibitCalls, 1);

    ka.setKeepAwake(false);
    QTRY_VERIFY(!ka.inhibited());
    QVERIFY(m_service->held.isEmpty());
    // One signal for becoming inhibited and one for the release. The repeated setKeepAwake(true)
    // adds none.
    QCOMPARE(changed.size(), 2);
}

void tst_KeepAwake::quickTogglesEndInTheLastRequestedMode()
{
    dev::KeepAwake ka(QDBusConnection::connectToBus(m_bus->address(), m_clientConn));
    // Released before the inhibit's answer arrived: the late cookie is given back.
    ka.setKeepAwake(true);
    // No event loop runs between the two calls, so the answer with the cookie cannot have been
    // handled yet.
    ka.setKeepAwake(false);
    settle();
    QVERIFY(!ka.inhibited());
    QVERIFY(m_service->held.isEmpty());

    // on, off, on: one inhibit held at the end, none leaked.
    ka.setKeepAwake(true);
    ka.setKeepAwake(false);
    ka.setKeepAwake(true);
    settle();
    QVERIFY(ka.inhibited());
    // Checks the service's side as well: a leaked cookie would make this 2 even though inhibited()
    // looks right.
    QCOMPARE(m_service->held.size(), 1);
}

void tst_KeepAwake::missingServiceIsANoOp()
{
    // The name is already in use, so connectToBus() returns the connection made in init(). Only
    // the connection that owns the service name can give it up.
    QDBusConnection::connectToBus(m_bus->address(), m_serviceConn).unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    dev::KeepAwake ka(QDBusConnection::connectToBus(m_bus->address(), m_clientConn));
    ka.setKeepAwake(true);
    settle();
    // keepAwake() tells what was requested, inhibited() what the service has confirmed. Here the
    // two differ.
    QVERIFY(ka.keepAwake());
    QVERIFY(!ka.inhibited());
    ka.setKeepAwake(false);
    settle();
    QVERIFY(!ka.inhibited());
}

void tst_KeepAwake::noBusIsANoOp()
{
    // No socket exists at this path, so the connection never comes up. The calls must still be
    // harmless.
    dev::KeepAwake ka(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nobus")));
    ka.setKeepAwake(true);
    ka.setKeepAwake(false);
    ka.setKeepAwake(true);
    QVERIFY(ka.keepAwake());
    QVERIFY(!ka.inhibited());
    // cleanup() knows only the service and client names, so this one is removed here.
    QDBusConnection::disconnectFromBus(QStringLiteral("nobus"));
}

QTEST_GUILESS_MAIN(tst_KeepAwake)
#include "tst_KeepAwake.moc"
