/*
 * Checks how commands, data messages, aggregates and shared-object messages turn into payload
 * bytes and back. The round trips encode a value, decode the result and compare the two, for
 * commands and shared objects in both the AMF0 and the AMF3 form. The tests of broken input start
 * from handwritten bytes instead and expect an error that names the part that could not be read.
 * ev() and putEvent() build shared-object events, the first as objects to encode and the second as
 * raw bytes.
 */
#include "rtmp/Aggregate.h"
#include "rtmp/Command.h"
#include "rtmp/SoMessage.h"

#include <QtTest>

using namespace rtmp;
using amf::Value;

// Lets SoMessage values travel through the test data columns. The macro specialises a Qt template,
// so it must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(rtmp::SoMessage)

namespace {
SoEvent ev(quint8 type, const QString &name = {}, const Value &value = {}, QList<Value> args = {})
{
    SoEvent e;
    e.type = type;
    e.name = name;
    e.value = value;
    e.args = std::move(args);
    return e;
}
// Writes one event as it stands in a payload: a type byte, the body length in four big-endian
// bytes, then the body. The length leaves out those five leading bytes, so a 3-byte body gets 00
// 00 00 03. No check is made on the type, which allows events the decoder doesn't know.
void putEvent(QByteArray &out, quint8 type, const QByteArray &body)
{
    out.append(char(type));
    for (int s = 24; s >= 0; s -= 8)
        out.append(char(body.size() >> s));
    out.append(body);
}
} // namespace

class TestMessages : public QObject {
    Q_OBJECT
private slots:
    void commandRoundTrip_data()
    {
        QTest::addColumn<bool>("amf3");
        QTest::addRow("AMF0 form") << false;
        QTest::addRow("AMF3 form") << true;
    }
    void commandRoundTrip()
    {
        QFETCH(bool, amf3);
        Command c;
        c.name = QStringLiteral("connect");
        c.transactionId = 1;
        c.object = Value::record({{"app", "depo/42"}, {"objectEncoding", 3.0}, {"capabilities", 239.0}});
        c.args = {Value::record({{"userName", "Ann"}, {"role", 2.0}}), Value("x"), Value::null(),
                  Value::list({Value(1.0), Value(true)})};
        const Message m = c.toMessage(amf3, 0, 3);
        QCOMPARE(m.type, quint8(amf3 ? msg::CommandAmf3 : msg::CommandAmf0));
        if (amf3)
            QCOMPARE(m.payload.at(0), '\0'); // the format byte
        QCOMPARE(m.payload.at(amf3 ? 1 : 0), '\x02'); // the name stays an AMF0 text
        auto back = Command::fromMessage(m);
        QVERIFY2(back.ok(), qPrintable(back.ok() ? QString() : back.error()));
        QCOMPARE(back->name, c.name);
        QCOMPARE(back->transactionId, c.transactionId);
        QCOMPARE(back->object["app"].toString(), QStringLiteral("depo/42"));
        QCOMPARE(back->args.size(), c.args.size());
        QCOMPARE(back->args[0]["userName"].toString(), QStringLiteral("Ann"));
        QCOMPARE(back->args[1].toString(), QStringLiteral("x"));
        // The null must keep its place; if it were dropped, the list after it would move to index
        // 2.
        QVERIFY(back->args[2].isNull());
        QCOMPARE(back->args[3].size(), 2);

        // A data message carries a name and arguments but no transaction id or command object,
        // hence its own pair of functions.
        const Message d = Command::dataMessage(QStringLiteral("onMetaData"), {Value::record({{"width", 640.0}})}, amf3, 1);
        auto data = Command::fromDataMessage(d);
        QVERIFY(data.ok());
        QCOMPARE(data->name, QStringLiteral("onMetaData"));
        // value(0) gives a default value on an empty list, so a lost argument shows as a failed
        // comparison and not as an access out of range.
        QCOMPARE(data->args.value(0)["width"].toDouble(), 640.0);
    }

    void brokenCommands_data()
    {
        QTest::addColumn<quint8>("type");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("error");
        QTest::addRow("empty") << quint8(msg::CommandAmf0) << QByteArray() << QStringLiteral("no command name");
        // A complete AMF0 number, 1.0: the payload can be read, but its first value has the wrong
        // type for a name.
        QTest::addRow("name not a text") << quint8(msg::CommandAmf0) << QByteArray::fromHex("003ff0000000000000")
                                         << QStringLiteral("no command name");
        // The text claims 0x0010 = 16 bytes and only the three of "abc" follow.
        QTest::addRow("truncated text") << quint8(msg::CommandAmf0) << QByteArray::fromHex("020010616263")
                                        << QStringLiteral("value 0 at offset 0");
        // Format byte 00, the text "a" in four bytes, then 11 switches to AMF3 and 0a opens an
        // object that has no content. The offset counts from the start of the payload, format byte
        // included: 1 + 4 = 5.
        QTest::addRow("truncated switched value") << quint8(msg::CommandAmf3) << QByteArray::fromHex("0002000161110a")
                                                  << QStringLiteral("value 1 at offset 5");
        QTest::addRow("not a command") << quint8(msg::Audio) << QByteArray("x") << QStringLiteral("not a command");
    }
    void brokenCommands()
    {
        QFETCH(quint8, type);
        QFETCH(QByteArray, payload);
        QFETCH(QString, error);
        Message m{3, type, 0, 0, payload};
        auto c = Command::fromMessage(m);
        QVERIFY(!c.ok());
        QVERIFY2(c.error().contains(error), qPrintable(c.error()));
    }

    void aggregate()
    {
        // Tags stamped 5000 and 5040 inside a message stamped 0x1000000: shifted to it.
        const QList<FlvTag> tags{{FlvTag::Video, 5000, QByteArray::fromHex("17") + "key"},
                                 {FlvTag::Audio, 5040, QByteArray::fromHex("af01") + "aac"}};
        const QByteArray bytes = Aggregate::join(tags);
        // The shift is the message's stamp minus the first tag's, so 5000 becomes 0x1000000 and
        // 5040 lands 40 later. The stamp is the first one that doesn't fit in 24 bits; cut to 24
        // bits it would turn into 0.
        auto back = Aggregate::split(bytes, 0x1000000);
        QVERIFY(back.ok());
        QCOMPARE(back->size(), 2);
        QCOMPARE(back->at(0).timestamp, 0x1000000u);
        QCOMPARE(back->at(1).timestamp, 0x1000000u + 40);
        QCOMPARE(back->at(1).data, tags[1].data);
        // The last size field may be missing; a tag running past the end may not.
        QVERIFY(Aggregate::split(QByteArrayView(bytes).chopped(4), 0).ok());
        // Six bytes are the last size field and two bytes of the audio data, so the tag announces
        // five bytes and has three.
        auto cut = Aggregate::split(QByteArrayView(bytes).chopped(6), 0);
        QVERIFY(!cut.ok());
        QVERIFY2(cut.error().contains(QLatin1String("runs past the end")), qPrintable(cut.error()));
        // Five bytes don't even hold the 11-byte header of a tag.
        QVERIFY(!Aggregate::split(QByteArrayView(bytes).first(5), 0).ok());
    }

    void sharedObjectRoundTrip_data()
    {
        QTest::addColumn<SoMessage>("message");
        SoMessage use{QStringLiteral("stenoLine"), 0, true, {ev(SoEvent::Use)}};
        SoMessage sync{QStringLiteral("fileshareData"), 7, false,
                       {ev(SoEvent::Clear), ev(SoEvent::Change, "file1", Value::record({{"name", "a.pdf"}, {"size", 12.0}})),
                        ev(SoEvent::Change, "count", Value(3.0)), ev(SoEvent::Success, "mine"),
                        ev(SoEvent::Remove, "old"), ev(SoEvent::UseSuccess)}};
        SoMessage writes{QStringLiteral("flvPos"), 7, false,
                         {ev(SoEvent::RequestChange, "pos", Value(12.5)), ev(SoEvent::RequestRemove, "gone"),
                          ev(SoEvent::Release)}};
        SoMessage send{QStringLiteral("wb.1"), 2, false,
                       {ev(SoEvent::SendMessage, "drawLine", {}, {Value(1.0), Value("red"), Value::list({Value(2.0)})})}};
        SoMessage status{QStringLiteral("x"), 0, false, {ev(SoEvent::Status, "SharedObject.BadPersistence", "error")}};
        // Every message is tried in both forms. The row name has to start with the form, because
        // sharedObjectRoundTrip() reads it back from there and not from a column.
        for (bool amf3 : {false, true}) {
            const char *form = amf3 ? "AMF3" : "AMF0";
            QTest::addRow("%s use", form) << use;
            QTest::addRow("%s sync with every server event", form) << sync;
            QTest::addRow("%s client writes", form) << writes;
            QTest::addRow("%s send", form) << send;
            QTest::addRow("%s status", form) << status;
        }
    }
    void sharedObjectRoundTrip()
    {
        QFETCH(SoMessage, message);
        const bool amf3 = QByteArray(QTest::currentDataTag()).startsWith("AMF3");
        const Message m = message.toMessage(amf3);
        QCOMPARE(m.type, quint8(amf3 ? msg::SharedObjectAmf3 : msg::SharedObjectAmf0));
        auto back = SoMessage::decode(m);
        QVERIFY2(back.ok(), qPrintable(back.ok() ? QString() : back.error()));
        // Comparing the texts first makes a failure print both messages; the comparison of the
        // objects after it yields just true or false.
        QCOMPARE(back->toString(), message.toString());
        QVERIFY(*back == message);
    }

    void unknownEventIsSkipped()
    {
        SoMessage so{QStringLiteral("stenoLine"), 3, false, {ev(SoEvent::Change, "a", Value(1.0))}};
        // Events run to the end of the payload without a count, so more of them can simply be
        // appended to the encoded message.
        QByteArray payload = so.encode(false);
        QByteArray tail;
        putEvent(tail, 0x7e, QByteArray("\x01\x02\x03", 3));
        // The literal is split because "\x01b" would be read as the single byte 0x1b. The size is
        // passed since the body starts with a zero byte, which would otherwise end the text.
        putEvent(tail, SoEvent::Remove, QByteArray("\x00\x01" "b", 3));
        payload.append(tail);
        auto back = SoMessage::decode(payload, false);
        QVERIFY2(back.ok(), qPrintable(back.ok() ? QString() : back.error()));
        // The unknown event is left out of the list, and its length was used to reach the one
        // behind it. Were that length ignored, the Remove event would be read from the wrong
        // place.
        QCOMPARE(back->events.size(), 2);
        QCOMPARE(back->events[1].type, quint8(SoEvent::Remove));
        QCOMPARE(back->events[1].name, QStringLiteral("b"));
    }

    void brokenSharedObjects_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("error");
        // A complete header without events, 15 bytes: name length 1, the name "a", a four-byte
        // number and eight bytes of flags.
        const QByteArray head = QByteArray::fromHex("0001" "61" "00000001" "00000000" "00000000");
        QTest::addRow("empty") << QByteArray() << QStringLiteral("object name");
        QTest::addRow("name longer than the message") << QByteArray::fromHex("00ff6162") << QStringLiteral("object name");
        // Eight bytes are the name (3), the number (4) and the first byte of the flags.
        QTest::addRow("header cut") << head.left(8) << QStringLiteral("flags");
        // The event claims 0x10 = 16 bytes and three follow.
        QTest::addRow("event length past the end") << head + QByteArray::fromHex("0400000010000161")
                                                   << QStringLiteral("event body");
        QTest::addRow("event length field cut") << head + QByteArray::fromHex("040000") << QStringLiteral("event length");
        // The event is two bytes long, just the name length 5. The 61 behind it lies outside the
        // event, so reading a name has to stop at the event's end, not at the payload's.
        QTest::addRow("slot name past its event") << head + QByteArray::fromHex("0400000002000561")
                                                  << QStringLiteral("slot name");
        // The three bytes are used up by the slot name "a", leaving nothing for its value.
        QTest::addRow("change without a value") << head + QByteArray::fromHex("0400000003000161")
                                                << QStringLiteral("slot value");
        // The only body byte, 05, is an AMF0 null where the handler's name must be a text.
        QTest::addRow("send without a handler text") << head + QByteArray::fromHex("0600000001" "05")
                                                     << QStringLiteral("handler name");
    }
    void brokenSharedObjects()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, error);
        auto r = SoMessage::decode(payload, false);
        QVERIFY(!r.ok());
        QVERIFY2(r.error().contains(error), qPrintable(r.error()));
    }
};

QTEST_GUILESS_MAIN(TestMessages)
#include "tst_Messages.moc"
