/*
 * Checks how RtmpUrl::parse splits an address into transport, host, port and application, which
 * addresses it refuses, and how AddressRemap swaps a host and port for another pair. The parsing
 * tests are table-driven: Qt Test runs each _data function first, then calls the function of the
 * same name without the suffix once per row. A Transport value travels through the table as an int
 * and is compared as one.
 */
#include "rtmp/ConnectionSettings.h"
#include "rtmp/RtmpUrl.h"

#include <QtTest>

using namespace rtmp;

class TestRtmpUrl : public QObject {
    Q_OBJECT
private slots:
    void parses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("transport");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("app");
        QTest::addRow("rtmp, default port") << "rtmp://media.example.com/depo/42" << int(Transport::Tcp)
                                            << "media.example.com" << 1935 << "depo/42";
        QTest::addRow("rtmp on port 80") << "rtmp://media.example.com:80/depo/42" << int(Transport::Tcp)
                                         << "media.example.com" << 80 << "depo/42";
        // The default port follows the scheme: 443 for rtmps, 80 for rtmpt, 1935 for rtmp and
        // rtmpe.
        QTest::addRow("rtmps, default port") << "rtmps://m.example.com/a" << int(Transport::Tls) << "m.example.com" << 443 << "a";
        // The scheme matches in any letter case, yet tcUrl must keep the capitals, since parses()
        // compares it with the input.
        QTest::addRow("rtmpt, default port") << "RTMPT://m.example.com/a" << int(Transport::Tunnel) << "m.example.com" << 80 << "a";
        QTest::addRow("rtmpe, default port") << "rtmpe://10.0.0.5/a" << int(Transport::Encrypted) << "10.0.0.5" << 1935 << "a";
        // The application is everything after the first slash behind the port, so the second
        // address stays in it unparsed.
        QTest::addRow("edge form") << "rtmp://edge.example.com:1935/?rtmp://origin.example.com/depo/42" << int(Transport::Tcp)
                                   << "edge.example.com" << 1935 << "?rtmp://origin.example.com/depo/42";
        // The brackets are dropped from the host, and the colons inside them must not start the
        // port: [::1]:1936 gives ::1 and 1936.
        QTest::addRow("IPv6 host") << "rtmp://[::1]:1936/a" << int(Transport::Tcp) << "::1" << 1936 << "a";
        QTest::addRow("no application") << "rtmp://h" << int(Transport::Tcp) << "h" << 1935 << "";
    }
    void parses()
    {
        QFETCH(QString, url);
        QFETCH(int, transport);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, app);
        auto u = RtmpUrl::parse(url);
        // QVERIFY2 evaluates its message even when the check passes, so error() is read only after
        // a failure.
        QVERIFY2(u.ok(), qPrintable(u.ok() ? QString() : u.error()));
        QCOMPARE(int(u->transport), transport);
        QCOMPARE(u->host, host);
        QCOMPARE(int(u->port), port);
        QCOMPARE(u->app, app);
        QCOMPARE(u->tcUrl, url);
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("error");
        QTest::addRow("no scheme") << "media.example.com/a" << "no scheme";
        QTest::addRow("another scheme") << "http://media.example.com/a" << "unknown scheme";
        QTest::addRow("no host") << "rtmp:///a" << "no host";
        QTest::addRow("port 0") << "rtmp://h:0/a" << "bad port";
        // 70000 does not fit 16 bits; cut down to them it would pass as port 4464.
        QTest::addRow("port too large") << "rtmp://h:70000/a" << "bad port";
        QTest::addRow("port not a number") << "rtmp://h:x1/a" << "bad port";
        QTest::addRow("unterminated IPv6") << "rtmp://[::1/a" << "unterminated";
        // A tunnel host ends up in an HTTP request, where an accepted line break would start a
        // header of its own.
        QTest::addRow("line break in the host") << "rtmpt://h\r\nX-Extra: 1/a" << "bad host";
        QTest::addRow("space in the host") << "rtmp://a b/x" << "bad host";
        QTest::addRow("user part") << "rtmp://user@h/x" << "bad host";
    }
    void refuses()
    {
        QFETCH(QString, url);
        QFETCH(QString, error);
        auto u = RtmpUrl::parse(url);
        QVERIFY(!u.ok());
        QVERIFY2(u.error().contains(error), qPrintable(u.error()));
    }

    void remapByProtocolAndPort()
    {
        AddressRemap r;
        r.add(QStringLiteral("rtmp"), 80, QStringLiteral("127.0.0.1"), 4001);
        // A rule may be written with "://" behind the protocol, and port 0 in a rule matches every
        // port.
        r.add(QStringLiteral("rtmps://"), 0, QStringLiteral("localhost"), 4002);
        auto t = r.resolve(QStringLiteral("rtmp"), QStringLiteral("m.example.com"), 80);
        QCOMPARE(t.host, QStringLiteral("127.0.0.1"));
        QCOMPARE(t.port, quint16(4001));
        // Without a matching rule, resolve() hands back the host and port it was given.
        t = r.resolve(QStringLiteral("rtmp"), QStringLiteral("m.example.com"), 1935); // another port: unchanged
        QCOMPARE(t.host, QStringLiteral("m.example.com"));
        QCOMPARE(t.port, quint16(1935));
        t = r.resolve(QStringLiteral("RTMPS"), QStringLiteral("m.example.com"), 443); // every port of rtmps
        QCOMPARE(t.host, QStringLiteral("localhost"));
        QCOMPARE(t.port, quint16(4002));
    }
};

QTEST_GUILESS_MAIN(TestRtmpUrl)
#include "tst_RtmpUrl.moc"
