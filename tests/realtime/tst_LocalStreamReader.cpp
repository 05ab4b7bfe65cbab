// The front of the stream host's feed: header pieces, the tag across
// packets, the restart packet, the refusal, caps on header and tag, the
// version rule for the client information and its XML.
#include "realtime/LocalRealtimeClientData.h"
#include "realtime/LocalStreamReader.h"

#include <QTest>

// Test data columns carry values through the meta-type system, and the packets test keeps this
// enum in one of its columns.
Q_DECLARE_METATYPE(LocalStreamReader::Step::Kind)

class TestLocalStreamReader : public QObject {
    Q_OBJECT

private slots:
    // Pieces split at ':' fill session id, second field and version in order. The rows give what
    // each slot holds once the tag has ended.
    void header_data()
    {
        QTest::addColumn<QByteArray>("front");
        QTest::addColumn<QString>("sess");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("version");
        QTest::addRow("three pieces") << QByteArray("S1:x:7.1.19.0<CaseView>") << "S1" << "x" << "7.1.19.0";
        QTest::addRow("one piece fills the session id only") << QByteArray("S1<CaseView>") << "S1" << "" << "";
        QTest::addRow("an empty second piece leaves its slot to the third")
            << QByteArray("S1::7.1.19.0<CaseView>") << "S1" << "7.1.19.0" << "";
        QTest::addRow("a fourth piece is ignored") << QByteArray("S1:x:7.1.20.0:y<Bridge>") << "S1" << "x" << "7.1.20.0";
    }
    // A header may reach the reader in two reads cut anywhere, so the test tries each cut from 0
    // (an empty first read) to the whole front.
    void header()
    {
        QFETCH(QByteArray, front);
        QFETCH(QString, sess);
        QFETCH(QString, second);
        QFETCH(QString, version);
        // Whole, and split at every byte: the same fields.
        for (qsizetype cut = 0; cut <= front.size(); ++cut) {
            // The reader keeps what it has read so far, so each cut needs a fresh one.
            LocalStreamReader r;
            // The three extra bytes stand for transcript that shares the read with the tag; start
            // must point at them.
            const QByteArray packet = front + "abc";
            LocalStreamReader::Step a = r.read(QByteArrayView(packet).first(cut));
            if (!r.tagComplete()) {
                QCOMPARE(a.kind, LocalStreamReader::Step::NeedMore);
                a = r.read(QByteArrayView(packet).sliced(cut));
                // start counts within the read just given, not from the beginning of the
                // connection. "S1<CaseView>" has 12 bytes, so after a cut at 5 the second read has
                // 7 header bytes left and start is 7.
                QCOMPARE(a.start, front.size() - cut);
            } else {
                // Reached at the last cut, where the first read ends with the closing '>'. Nothing
                // follows it, so start equals the size of that read.
                QCOMPARE(a.start, front.size());
            }
            QCOMPARE(a.kind, LocalStreamReader::Step::Stream);
            QVERIFY(a.headerCompleted);
            QCOMPARE(r.sessionId(), sess);
            QCOMPARE(r.secondField(), second);
            QCOMPARE(r.hostVersion(), version);
        }
    }

    // front sets the reader's state and its result is dropped; the expected kind and start belong
    // to the step that packet gives.
    void packets_data()
    {
        QTest::addColumn<QByteArray>("front"); // read first
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<LocalStreamReader::Step::Kind>("kind");
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<bool>("headerAgain");
        const QByteArray h("S1:x:7.1.19.0<CaseView>");
        // start is 7, the length of "[ReSeT]". headerAgain means that the tag counts as incomplete
        // again afterwards.
        QTest::addRow("a restart with a session id reads the header again") << h << QByteArray("[ReSeT]") << LocalStreamReader::Step::Restart << qsizetype(7) << true;
        QTest::addRow("a restart without a session id goes straight on") << QByteArray("<CaseView>") << QByteArray("[ReSeT]") << LocalStreamReader::Step::Restart << qsizetype(7) << false;
        // The step stops behind the marker and leaves "S2:x:..." unread, though a whole header is
        // there. The caller has to pass the bytes from start on as a new packet.
        QTest::addRow("a restart joined by the next bytes") << h << QByteArray("[ReSeT]S2:x:7.1.19.0<C>") << LocalStreamReader::Step::Restart << qsizetype(7) << true;
        // The marker counts at the start of a packet; two bytes before it make the whole packet
        // transcript, from offset 0.
        QTest::addRow("[ReSeT] inside a packet is stream bytes") << h << QByteArray("ab[ReSeT]") << LocalStreamReader::Step::Stream << qsizetype(0) << false;
        QTest::addRow("the refusal before the tag") << QByteArray() << QByteArray("Invalid password sent") << LocalStreamReader::Step::Refused << qsizetype(0) << false;
        QTest::addRow("the refusal's words after the tag are transcript") << h << QByteArray("Invalid password sent") << LocalStreamReader::Step::Stream << qsizetype(0) << false;
        QTest::addRow("a header longer than any host sends") << QByteArray() << QByteArray(LocalStreamReader::kMaxHeader + 1, 'h') << LocalStreamReader::Step::Error << qsizetype(0) << false;
        // '<' and kMaxTag letters are one byte over the cap with no '>' among them, so the reader
        // gives up instead of collecting further.
        QTest::addRow("a tag without its end") << QByteArray("S1") << ("<" + QByteArray(LocalStreamReader::kMaxTag, 't')) << LocalStreamReader::Step::Error << qsizetype(0) << false;
    }
    void packets()
    {
        QFETCH(QByteArray, front);
        QFETCH(QByteArray, packet);
        QFETCH(LocalStreamReader::Step::Kind, kind);
        QFETCH(qsizetype, start);
        QFETCH(bool, headerAgain);
        LocalStreamReader r;
        // Without a front, the packet must be the reader's very first read.
        if (!front.isEmpty()) {
            r.read(front);
        }
        const LocalStreamReader::Step s = r.read(packet);
        QCOMPARE(s.kind, kind);
        QCOMPARE(s.start, start);
        if (kind == LocalStreamReader::Step::Error) {
            QVERIFY(s.error.contains(QStringLiteral("longer than")));
        }
        // For other kinds the headerAgain column is not looked at.
        if (kind == LocalStreamReader::Step::Restart) {
            QCOMPARE(!r.tagComplete(), headerAgain);
        }
    }

    void clientInformationVersions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("sent");
        // The limit itself is included.
        QTest::addRow("7.1.19.0") << "7.1.19.0" << true;
        QTest::addRow("7.1.18.9") << "7.1.18.9" << false;
        QTest::addRow("7.1.19 as 7.1.19.0") << "7.1.19" << true;
        QTest::addRow("10.0.0.0 is later than 7.1.19.0") << "10.0.0.0" << true;
        QTest::addRow("7.2.0.0") << "7.2.0.0" << true;
        QTest::addRow("7.1.2.0 is earlier") << "7.1.2.0" << false;
        QTest::addRow("no version") << "" << false;
    }
    void clientInformationVersions()
    {
        QFETCH(QString, version);
        QFETCH(bool, sent);
        LocalStreamReader r;
        // The version goes in as the third piece, behind a filled second one; an empty second
        // piece would shift it out of its slot.
        r.read(QStringLiteral("S1:x:%1<CaseView>").arg(version).toLatin1());
        QCOMPARE(r.hostAcceptsClientData(), sent);
    }

    void clientInformationXml()
    {
        LocalRealtimeClientData d;
        int changes = 0;
        connect(&d, &LocalRealtimeClientData::clientOSChange, this, [&] { ++changes; });
        d.setClientBrowser(QStringLiteral("Tellarion Desktop App"));
        d.setClientOS(QStringLiteral("Linux <6>"));
        // Setting the same value again must not signal a change, so the count below stays at 1.
        d.setClientOS(QStringLiteral("Linux <6>"));
        d.setClientType(LocalRealtimeClientData::CLIENT_TYPE_APP);
        d.setClientVersion(QStringLiteral("1.0"));
        QCOMPARE(changes, 1);
        // The elements keep this order whatever the order of the setters. The Flash version was
        // not set and gives an empty element, and the angle brackets in the system's name are
        // escaped.
        QCOMPARE(d.xmlOutputString(),
                 QStringLiteral("<ClientInfo><Browser>Tellarion Desktop App</Browser><FlashVersion/><OS>Linux &lt;6&gt;</OS>"
                                "<ClientType>APP</ClientType><ClientVersion>1.0</ClientVersion></ClientInfo>"));
    }
};

// The reader and the client data need no window, so this runs without a GUI application.
QTEST_GUILESS_MAIN(TestLocalStreamReader)
#include "tst_LocalStreamReader.moc"
