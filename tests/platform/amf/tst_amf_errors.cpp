// Broken input: every decode error says what failed and at which offset, and
// nothing reads past the buffer (the sanitizers watch the last part).
#include "AmfTestValues.h"
#include "amf/Amf0Reader.h"
#include "amf/Amf3Reader.h"

#include <QtTest>

using namespace amf;
using amftest::hex;

namespace {

// Builds a chain of depth containers: the opening bytes repeated, then one innermost value. No
// closing bytes are added, so only a container that ends with its last item, such as an array of
// count 1, comes out complete.
QByteArray nested(const char *open, int depth, const char *leaf)
{
    return hex(open).repeated(depth) + hex(leaf);
}

} // namespace

class AmfErrorsTest : public QObject {
    Q_OBJECT
private slots:
    void rejected_data();
    void rejected();
    void depthLimit_data();
    void depthLimit();
    void everyTruncationFails();
};

// Each row gives the decoder to use, the raw bytes and a piece of the expected error text. In AMF3
// the low bit of a length or count says "inline", so 07 means 3 and 09 means 4.
void AmfErrorsTest::rejected_data()
{
    QTest::addColumn<bool>("amf3");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    // addRow takes a printf format, so the protocol prefix keeps row names apart where both
    // formats test the same fault.
    auto amf3 = [](const char *name, const QByteArray &b, const char *error) {
        QTest::addRow("AMF3 %s", name) << true << b << QString::fromUtf8(error);
    };
    auto amf0 = [](const char *name, const QByteArray &b, const char *error) {
        QTest::addRow("AMF0 %s", name) << false << b << QString::fromUtf8(error);
    };

    amf3("empty input", {}, "AMF3 reader: no value left to read at offset 0");
    amf3("unknown marker", hex("12"), "AMF3 reader: unknown marker 0x12 at offset 0");
    amf3("truncated integer", hex("04 81 80"), "truncated variable-length integer at offset 1");
    amf3("truncated double", hex("05 3f f0 00"), "truncated double at offset 0");
    // 07 declares 3 bytes and one follows. The offset given is that of the length byte, while the
    // byte array and XML rows below report their marker at 0.
    amf3("string past the end", hex("06 07 61"), "string of 3 bytes runs past the end (1 left) at offset 1");
    // The array holds one item and 01 is the empty name ending its keyed part. 02 has a clear low
    // bit, so it is reference 1, and the table still has 0 entries because the empty string takes
    // no slot.
    amf3("string reference out of range", hex("09 03 01 06 02"),
         "string reference 1 out of range (table has 0) at offset 4");
    amf3("object reference out of range", hex("0a 02"), "object reference 1 out of range (table has 0) at offset 0");
    // 09 00 refers to array 0, the one whose only item is being read. The array must be in the
    // table before its items for this to be told apart from an index out of range.
    amf3("reference to a value still being read", hex("09 03 01 09 00"),
         "array reference 0 points to a value still being read");
    // In 01 the low bit says the object is inline and the clear second bit says its traits are
    // reference 0.
    amf3("traits reference out of range", hex("0a 01"), "traits reference 0 out of range (table has 0) at offset 0");
    amf3("unknown externalizable class", hex("0a 07 03 58 01"),
         "externalizable class \"X\" is not known, so its length cannot be found at offset 0");
    amf3("byte array past the end", hex("0c 09 00"), "byte array of 4 bytes runs past the end (1 left) at offset 0");
    amf3("xml past the end", hex("0b 09 3c"), "XML of 4 bytes runs past the end (1 left) at offset 0");
    // The four bytes after the marker decode to 268435455, and dropping the flag bit leaves
    // 134217727. The count has to be checked against the bytes left before it is used to reserve
    // room or to loop.
    amf3("huge array count", hex("09 bf ff ff ff 01"), "array declares 134217727 entries but only 1 bytes remain");
    // The byte after the count is the fixed flag, so 4 bytes remain where three 32-bit entries
    // need 12.
    amf3("vector count past the end", hex("0d 07 00 00 00 00 01"), "vector declares 3 entries but only 4 bytes remain");
    amf3("double vector count past the end", hex("0f 03 00 00 00"), "vector declares 1 entries but only 2 bytes remain");
    amf3("object vector count past the end", hex("10 09 00 01 01"), "vector declares 4 entries but only 1 bytes remain");
    // Two entries against two bytes is already too many, since an entry is a key and a value and
    // so takes at least two bytes.
    amf3("dictionary count past the end", hex("11 05 00 04 01"), "dictionary declares 2 entries but only 2 bytes remain");
    // 0x73 shifted right by 4 gives 7 sealed members. Its low bits mark inline traits, neither
    // dynamic nor externalizable. The empty class name follows, which leaves 2 bytes.
    amf3("sealed member count past the end", hex("0a 73 01 03 61"),
         "object traits declares 7 entries but only 2 bytes remain");
    amf3("truncated date", hex("08 01 00 00"), "truncated date at offset 0");
    // The member a = 1 is complete, so the reader looks for the next name or the empty name that
    // ends the record, and finds the input over at offset 7.
    amf3("dynamic member without end", hex("0a 0b 01 03 61 04 01"), "truncated variable-length integer at offset 7");

    amf0("empty input", {}, "AMF0 reader: no value left to read at offset 0");
    amf0("unknown marker", hex("12"), "AMF0 reader: unknown marker 0x12 at offset 0");
    amf0("movie clip marker", hex("04"), "reserved marker 0x04 at offset 0");
    amf0("record set marker", hex("0e"), "reserved marker 0x0e at offset 0");
    amf0("object end outside an object", hex("09"), "object end marker outside an object at offset 0");
    amf0("truncated number", hex("00 00"), "truncated number at offset 0");
    amf0("truncated boolean", hex("01"), "truncated boolean at offset 0");
    amf0("string past the end", hex("02 00 05 61"), "string of 5 bytes runs past the end (1 left) at offset 1");
    amf0("long string past the end", hex("0c 00 01 00 00 61"),
         "long string of 65536 bytes runs past the end (1 left) at offset 0");
    // The length is a full unsigned 32-bit number; held in a signed 32-bit type it would turn into
    // -1 and pass a simple size comparison.
    amf0("xml document past the end", hex("0f ff ff ff ff"),
         "XML document of 4294967295 bytes runs past the end (0 left) at offset 0");
    amf0("member without value", hex("03 00 01 61"), "truncated value (no marker) at offset 4");
    amf0("member name past the end", hex("03 00 09 61"), "member name of 9 bytes runs past the end");
    // In AMF0 an empty name closes an object only together with marker 09. Here 05, a null, stands
    // in its place at offset 3.
    amf0("empty name without end marker", hex("03 00 00 05"),
         "empty member name not followed by the object end marker at offset 3");
    amf0("object without end", hex("03 00 00"), "truncated object (no end marker) at offset 3");
    amf0("typed object class past the end", hex("10 00 08 41"), "class name of 8 bytes runs past the end");
    amf0("reference out of range", hex("07 00 00"), "object reference 0 out of range (table has 0) at offset 0");
    // Apart from the reference the object is complete, end marker included, so the self-reference
    // is the only thing to reject.
    amf0("reference to the object being read", hex("03 00 01 61 07 00 00 00 00 09"),
         "object reference 0 points to a value still being read");
    amf0("truncated reference", hex("07 00"), "truncated reference at offset 0");
    // All 8 bytes of the time are there, but only one of the 2 bytes of the zone.
    amf0("truncated date zone", hex("0b 00 00 00 00 00 00 00 00 00"), "truncated date at offset 0");
    amf0("strict array count past the end", hex("0a ff ff ff ff 05"),
         "strict array declares 4294967295 entries but only 1 bytes remain at offset 0");
    amf0("truncated ECMA array", hex("08 00 00"), "truncated ECMA array at offset 0");
    amf0("switch with nothing after it", hex("11"), "switch to AMF3 with no value after it at offset 0");
    // The switch marker 11 is at offset 4 and the AMF3 string length at 6. An offset counted from
    // the start of the AMF3 part would be smaller, so the outer position must be carried over.
    amf0("AMF3 error inside a record keeps the whole offset", hex("03 00 01 62 11 06 05"),
         "AMF3 reader: string of 2 bytes runs past the end (0 left) at offset 6");
}

void AmfErrorsTest::rejected()
{
    QFETCH(bool, amf3);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    // A copy of exactly the bytes, so that the sanitizers see any read past them.
    std::unique_ptr<char[]> exact(new char[std::max<qsizetype>(bytes.size(), 1)]);
    std::memcpy(exact.get(), bytes.constData(), bytes.size());
    // The view has the true length, so for empty input the one spare byte allocated above lies
    // outside it.
    const QByteArrayView view(exact.get(), bytes.size());
    auto v = amf3 ? decodeAmf3(view) : decodeAmf0(view);
    // A result that failed has no value to dereference, hence the test of ok() inside the message
    // as well.
    QVERIFY2(!v.ok(), qPrintable(v.ok() ? v->debugString() : QString()));
    // Only part of the message is compared, which lets rows leave out the prefix or the offset.
    QVERIFY2(v.error().contains(error), qPrintable(v.error()));
}

// The limit is tested on both sides: 64 containers around a null pass and 65 fail, so the
// innermost null does not count as a level.
void AmfErrorsTest::depthLimit_data()
{
    QTest::addColumn<bool>("amf3");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::addRow("AMF3 arrays 64 deep") << true << nested("09 03 01", 64, "01") << true;
    QTest::addRow("AMF3 arrays 65 deep") << true << nested("09 03 01", 65, "01") << false;
    QTest::addRow("AMF3 records 65 deep") << true << nested("0a 0b 01 03 61", 65, "01") << false;
    QTest::addRow("AMF0 strict arrays 64 deep") << false << nested("0a 00 00 00 01", 64, "05") << true;
    QTest::addRow("AMF0 strict arrays 65 deep") << false << nested("0a 00 00 00 01", 65, "05") << false;
    QTest::addRow("AMF0 objects 65 deep") << false << nested("03 00 01 61", 65, "05") << false;
    // 40 AMF0 arrays, the switch marker, then 25 AMF3 arrays: each part alone is under the limit,
    // but together they make 65. A counter restarted at the switch would accept this.
    QTest::addRow("AMF0 and AMF3 nesting counts as one") << false
                                                         << nested("0a 00 00 00 01", 40, "11") +
                                                                nested("09 03 01", 25, "01")
                                                         << false;
}

void AmfErrorsTest::depthLimit()
{
    QFETCH(bool, amf3);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    auto v = amf3 ? decodeAmf3(bytes) : decodeAmf0(bytes);
    QCOMPARE(v.ok(), accepted);
    if (!accepted) {
        // The text matters here: the 65-deep records have no end markers and would fail as
        // truncated even without a depth limit.
        QVERIFY2(v.error().contains(QLatin1String("nesting deeper than 64")), qPrintable(v.error()));
    }
}

// Every proper prefix of a valid encoding of a value that uses each type is an
// error, never a value, a crash or a read past the end.
void AmfErrorsTest::everyTruncationFails()
{
    // An array with the key k (a byte array) and three items: a text, an object of class P with a
    // sealed and a dynamic member, and a dictionary from XML to an integer vector. The last vector
    // entry ends on the last byte, so any cut removes something needed.
    const QByteArray amf3 = hex("09 07 03 6b 0c 05 01 02 01 06 05 c3 a9 0a 1b 03 50 03 78 04 81 00 03 79 05 3f f0 00 "
                                "00 00 00 00 00 01 11 03 00 0b 07 3c 61 3e 0d 03 00 00 00 00 01");
    // An object with an ECMA array holding a date, a typed object holding a text, and a byte array
    // reached through the AMF3 switch. The final 00 00 09 closes the outer object.
    const QByteArray amf0 = hex("03 00 01 61 08 00 00 00 01 00 01 62 0b 00 00 00 00 00 00 00 00 00 3c 00 00 09 00 01 "
                                "63 10 00 01 50 00 01 78 02 00 02 c3 a9 00 00 09 00 01 64 11 0c 03 01 00 00 09");
    // The whole encodings must decode first; otherwise the loops below would pass on bytes that
    // were wrong from the start.
    QVERIFY2(decodeAmf3(amf3).ok(), qPrintable(amftest::errorText(decodeAmf3(amf3))));
    QVERIFY2(decodeAmf0(amf0).ok(), qPrintable(amftest::errorText(decodeAmf0(amf0))));
    // Starts at the empty input and stops one byte short of the full encoding, which is valid.
    for (qsizetype n = 0; n < amf3.size(); ++n) {
        QByteArray cut = amf3.left(n);
        // Gives back spare capacity, so that the block ends close to the cut.
        cut.squeeze();
        QVERIFY2(!decodeAmf3(cut).ok(), qPrintable(QStringLiteral("AMF3 prefix of %1 bytes decoded").arg(n)));
    }
    for (qsizetype n = 0; n < amf0.size(); ++n) {
        QByteArray cut = amf0.left(n);
        QVERIFY2(!decodeAmf0(cut).ok(), qPrintable(QStringLiteral("AMF0 prefix of %1 bytes decoded").arg(n)));
    }
}

QTEST_GUILESS_MAIN(AmfErrorsTest)
#include "tst_amf_errors.moc"
