// Round trips and exact wire bytes of the AMF0 and AMF3 readers and writers.
#include "AmfTestValues.h"
#include "amf/Amf0Reader.h"
#include "amf/Amf0Writer.h"
#include "amf/Amf3Reader.h"
#include "amf/Amf3Writer.h"
#include "amf/ClassAliases.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace amf;
using amftest::hex;
using amftest::spaced;

namespace {

// Reads all values with a single reader, so that references in a later value can reach the tables
// filled by an earlier one. A failure drops what was read and gives an empty list, which callers
// notice by checking the size before indexing.
template <typename Reader>
QList<Value> readAll(const QByteArray &bytes, const ClassAliases *aliases = nullptr)
{
    Reader reader(bytes, aliases);
    QList<Value> out;
    while (!reader.atEnd()) {
        auto v = reader.read();
        // Must leave here: as readerStaysAtFailingValue() shows for AMF0, a failed read does not
        // advance, so trying again would loop forever.
        if (!v) {
            qWarning("%s", qPrintable(amftest::errorText(v)));
            return {};
        }
        out.append(*v);
    }
    return out;
}

using Encode = QByteArray (*)(const Value &, const ClassAliases *);
using Decode = base::Expected<Value> (*)(QByteArrayView, qsizetype *, const ClassAliases *);

// Encodes, decodes, compares, then encodes the result again. The QTest macros return from this
// helper alone and not from the test slot, so callers make it their last step.
void checkRoundTrip(const Value &value, Encode encode, Decode decode)
{
    // Default arguments do not carry through a function pointer, so the null alias table is passed
    // by hand.
    const QByteArray bytes = encode(value, nullptr);
    // Starts at a value no decode can report, so a decoder that leaves it unset fails the size
    // check below.
    qsizetype used = -1;
    auto back = decode(bytes, &used, nullptr);
    QVERIFY2(back.ok(), qPrintable(amftest::errorText(back)));
    VERIFY_SAME(*back, value);
    // The decoder must consume the whole buffer; a value that compares equal but leaves bytes
    // behind is still a failure.
    QCOMPARE(used, bytes.size());
    // Writing what was read gives the same bytes (references and traits included).
    QCOMPARE(spaced(encode(*back, nullptr)), spaced(bytes));
}

// Columns value, bytes, decoded: value is written as bytes, and bytes read
// back as decoded (the value itself unless a number changes form on the way).
// An empty value column marks a row that is only read.
void checkBytes(Encode encode, Decode decode)
{
    QFETCH(Value, value);
    QFETCH(QByteArray, bytes);
    QFETCH(Value, decoded);
    QFETCH(bool, written);
    // Read-only rows hold bytes the writer does not produce, such as a repeated key or a wrong
    // ECMA count.
    if (written) {
        QCOMPARE(spaced(encode(value, nullptr)), spaced(bytes));
    }
    auto back = decode(bytes, nullptr, nullptr);
    QVERIFY2(back.ok(), qPrintable(amftest::errorText(back)));
    VERIFY_SAME(*back, decoded);
    // Checked apart from ==, so that an int returned as a double, or the reverse, shows up by its
    // type.
    QCOMPARE(back->type(), decoded.type());
}

} // namespace

// Qt Test runs a slot ending in _data before its namesake and then calls the namesake once per
// row. The class has no fields: each slot builds its own readers, writers and values, so the slots
// can run alone or in any order. The byte tables pin the wire format, the round trips cover a
// wider range of values, and the later slots check reference tables, aliases and the sharing
// between decoded records.
class AmfCodecTest : public QObject {
    Q_OBJECT
private slots:
    void amf3RoundTrip_data();
    void amf3RoundTrip();
    void amf0RoundTrip_data();
    void amf0RoundTrip();
    void amf3Bytes_data();
    void amf3Bytes();
    void amf0Bytes_data();
    void amf0Bytes();
    void tablesSpanValuesOfOneReader();
    void readerStaysAtFailingValue();
    void aliases_data();
    void aliases();
    void recordsOfOneClass_data();
    void recordsOfOneClass();
    void decodedRecordsChangeApart();
    void decodedRecordsOutliveTheAnswer();
    void textsOfEverySize();
};



// Adds to the common rows the values that AMF3 keeps but AMF0 would alter, such as plain ints, and
// the cases where traits matter.
void AmfCodecTest::amf3RoundTrip_data()
{
    QTest::addColumn<Value>("value");
    amftest::addCommonRows();
    QTest::addRow("int 0") << Value(0);
    // AMF3 ints are signed 29-bit numbers, from -268435456 to 268435455. These two rows sit on the
    // ends; amf3Bytes_data() covers the first value past each end.
    QTest::addRow("int min 29-bit") << Value(-(1 << 28));
    QTest::addRow("int max 29-bit") << Value((1 << 28) - 1);
    // No zone here: an AMF3 date carries just its milliseconds. The AMF0 table has the row with a
    // zone.
    QTest::addRow("date") << Value::date(1766750400123.0);
    QTest::addRow("typed dynamic record") << amftest::typedUser();
    Value assoc = Value::list({1, 2});
    assoc.set("name", "mixed");
    QTest::addRow("array with keyed part") << assoc;
    QTest::addRow("dictionary with shared key")
        << Value::list({amftest::sampleRecord(), Value::dictionary({{amftest::sampleRecord(), 1}})});
    // Traits are told apart by their names as a list: a name that holds the
    // byte 0x01 is not the two names on either side of it.
    Value joined = Value::record({{QStringLiteral("x\u0001y"), 1}}, "A");
    joined.setTraits(false, 1);
    Value split = Value::record({{"x", 2}, {"y", 3}}, "A");
    split.setTraits(false, 2);
    // Both orders are needed, as the first record fills the traits table and the second is looked
    // up in it. A mix-up would give the second record the first one's names.
    QTest::addRow("sealed names holding 0x01") << Value::list({joined, split});
    QTest::addRow("sealed names holding 0x01, split first") << Value::list({split, joined});
    Value dyn = Value::record({{QStringLiteral("x\u0001d"), 1}}, "A");
    dyn.setTraits(false, 1);
    Value plain = Value::record({{"x", 2}}, "A\u0001d");
    // Here class name, member name and dynamic flag all differ from the record before, with the
    // 0x01 byte in the class name instead. The two shapes must still get separate traits.
    plain.setTraits(true, 1);
    QTest::addRow("class and flag holding 0x01") << Value::list({dyn, plain});
}

void AmfCodecTest::amf3RoundTrip()
{
    QFETCH(Value, value);
    checkRoundTrip(value, encodeAmf3, decodeAmf3);
}

void AmfCodecTest::amf0RoundTrip_data()
{
    QTest::addColumn<Value>("value");
    amftest::addCommonRows();
    // AMF0 sends the zone as a signed 16-bit number after the milliseconds.
    QTest::addRow("date with zone") << Value::date(1766750400123.0, -300);
    // Unsorted keys and one that looks like an index: "0" must stay a keyed entry in second place
    // and not turn into a dense item.
    QTest::addRow("ecma array") << Value::ecmaArray({{"b", 1.0}, {"0", "zero"}, {"a", Value::null()}});
    QTest::addRow("ecma array inside record") << Value::record({{"meta", Value::ecmaArray({{"k", "v"}})}});
    // Doubles here, where the AMF3 table uses ints, since AMF0 would return an int as a double and
    // the values would differ in type.
    Value assoc = Value::list({1.0, 2.0});
    assoc.set("name", "mixed");
    QTest::addRow("array with keyed part") << assoc;
    // An ordinary AMF0 key has a 16-bit length, at most 65535 bytes, so this name cannot go out as
    // one and must still come back whole.
    QTest::addRow("record with a long name") << Value::record({{QString(70000, QLatin1Char('k')), 1.0}});
}

void AmfCodecTest::amf0RoundTrip()
{
    QFETCH(Value, value);
    checkRoundTrip(value, encodeAmf0, decodeAmf0);
}

// Exact wire forms: value -> bytes, and bytes -> decoded (the value itself
// unless a number changes form on the way).
void AmfCodecTest::amf3Bytes_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Value>("decoded");
    QTest::addColumn<bool>("written");
    // The name goes through "%s" because addRow() takes a printf format; a percent sign in a row
    // name would otherwise be read as a directive.
    auto row = [](const char *name, const Value &v, const QByteArray &b, const Value &decoded, bool written = true) {
        QTest::addRow("%s", name) << v << b << decoded << written;
    };
    // For values that come back exactly as they went in, number type included.
    auto same = [&](const char *name, const Value &v, const QByteArray &b) { row(name, v, b, v); };

    same("undefined", Value(), hex("00"));
    same("null", Value::null(), hex("01"));
    same("false", Value(false), hex("02"));
    same("true", Value(true), hex("03"));
    // Ints use seven bits per byte, high bits first, with the top bit set while more bytes follow.
    // 127 fits in 7f; 128 is 1 * 128 + 0 and becomes 81 00.
    same("int 127 in one byte", Value(127), hex("04 7f"));
    same("int 128 in two bytes", Value(128), hex("04 81 00"));
    same("int 16383", Value(16383), hex("04 ff 7f"));
    same("int 16384 in three bytes", Value(16384), hex("04 81 80 00"));
    same("int 2097151", Value(2097151), hex("04 ff ff 7f"));
    // A fourth byte gives all eight of its bits, 7 + 7 + 7 + 8 = 29. For 2097152, or 2^21, the
    // groups from the top are 0, 64, 0 and 0, hence 80 c0 80 00.
    same("int 2097152 in four bytes", Value(2097152), hex("04 80 c0 80 00"));
    same("int 2^28-1", Value((1 << 28) - 1), hex("04 bf ff ff ff"));
    // Negative ints are two's complement in 29 bits: -1 is all ones, and -2^28 has just the top
    // bit set, giving c0 80 80 00.
    same("int -1", Value(-1), hex("04 ff ff ff ff"));
    same("int -2^28", Value(-(1 << 28)), hex("04 c0 80 80 00"));
    // In 29 bits 2^28 would be the pattern of -2^28, so the writer turns to a double and the type
    // changes on the way.
    row("int 2^28 goes as a double", Value(1 << 28), hex("05 41 b0 00 00 00 00 00 00"), Value(268435456.0));
    row("int -2^28-1 goes as a double", Value(-(1 << 28) - 1), hex("05 c1 b0 00 00 01 00 00 00"),
        Value(-268435457.0));
    same("double 1.5", Value(1.5), hex("05 3f f8 00 00 00 00 00 00"));
    same("double 1 stays double", Value(1.0), hex("05 3f f0 00 00 00 00 00 00"));
    // The header is the length times two plus one, where the low bit means that the text follows.
    // It counts UTF-8 bytes, not characters: é takes two, so 2 * 2 + 1 = 05.
    same("string utf-8", Value(QStringLiteral("é")), hex("06 05 c3 a9"));
    // 09 05 opens a list of two and 01 is the empty key that closes its keyed part. The last 00
    // has a clear low bit, so it is a reference to string 0.
    same("repeated string is a reference", Value::list({"a", "a"}), hex("09 05 01 06 03 61 06 00"));
    // The empty string is written as 01 each time and takes no place in the string table; giving
    // it one would shift the index of every later reference.
    same("empty string is never a reference", Value::list({"", ""}), hex("09 05 01 06 01 06 01"));
    same("date", Value::date(0), hex("08 01 00 00 00 00 00 00 00 00"));
    same("xml", Value::xml("<a/>"), hex("0b 09 3c 61 2f 3e"));
    same("xml document", Value::xmlDocument("<a/>"), hex("07 09 3c 61 2f 3e"));
    same("byte array", Value::bytes(hex("01 02 03")), hex("0c 07 01 02 03"));
    // 0b is binary 1011: object inline, traits inline, not externalizable, dynamic, with no sealed
    // names. 01 is the empty class name, and the final 01 is the empty key that ends the dynamic
    // members.
    same("anonymous record", Value::record({{"a", 1}}), hex("0a 0b 01 03 61 04 01 01"));
    // 13 has the dynamic bit clear and a sealed count of one above the four flag bits. Sealed
    // values follow the names directly, with no closing key.
    same("sealed typed record", Value::record({{"x", 1}}, "P"), hex("0a 13 03 50 03 78 04 01"));
    Value sealedDynamic = Value::record({{"x", 1}, {"y", 2}}, "P");
    sealedDynamic.setTraits(true, 1);
    // 1b is 13 with the dynamic bit added. x comes as a sealed value, then y as a key and value
    // pair, then the closing 01.
    same("sealed and dynamic members", sealedDynamic, hex("0a 1b 03 50 03 78 04 01 03 79 04 02 01"));
    // The second record opens with 01: object inline, traits by reference to entry 0. Class and
    // member names are left out, so just the value 04 02 remains.
    same("second record of a class uses a traits reference",
         Value::list({Value::record({{"x", 1}}, "P"), Value::record({{"x", 2}}, "P")}),
         hex("09 05 01 0a 13 03 50 03 78 04 01 0a 01 04 02"));
    // The members of a record whose names follow the last record of its
    // class are read by a shorter path than values on their own: every width
    // of int, and dates that a later member refers to (objects: the list 0,
    // the records 1 and 3, their dates 2 and 4).
    const Value when = Value::date(1766750400000.0);
    // In the second record the keys are string references, 00 02 04 06 08 for a to e. 04 81 48 is
    // 1 * 128 + 72 = 200, and the closing 08 08 08 is key e, the date marker and a reference to
    // object 4, the date just read as d.
    row("members after names that follow: ints of every width, dates and a reference",
        Value(),
        hex("09 05 01"
            " 0a 0b 01 03 61 04 01 03 62 04 01 03 63 04 01 03 64 08 01 42 79 b5 a8 7a e0 00 00 03 65 04 01 01"
            " 0a 01 00 04 ff ff ff ff 02 04 80 c0 80 00 04 04 81 48 06 08 01 42 79 b5 a8 7a e0 00 00 08 08 08 01"),
        Value::list({Value::record({{"a", 1}, {"b", 1}, {"c", 1}, {"d", when}, {"e", 1}}),
                     Value::record({{"a", -1}, {"b", 2097152}, {"c", 200}, {"d", when}, {"e", when}})}),
        false);
    const Value shared = Value::record({{"a", 1}});
    // The list takes object 0 before its items are written, so the record is object 1 and its
    // reference is 1 * 2 = 02.
    same("shared record is an object reference", Value::list({shared, shared}),
         hex("09 05 01 0a 0b 01 03 61 04 01 01 0a 02"));
    Value assoc = Value::list({true});
    assoc.set("k", 1);
    // The keyed part comes before the dense items, although the dense count, 03 for one item,
    // stands ahead of both.
    same("array with dense and keyed parts", assoc, hex("09 03 03 6b 04 01 01 03"));
    // Items are plain 32-bit big-endian numbers without markers, so the 29-bit limit does not
    // apply here. The byte after the count is the fixed flag, 01 in the next row.
    same("vector int", Value::vector(Type::VectorInt, {1, -1}), hex("0d 05 00 00 00 00 01 ff ff ff ff"));
    same("vector uint above 2^31", Value::vector(Type::VectorUInt, {4294967295.0}, true), hex("0e 03 01 ff ff ff ff"));
    same("vector double", Value::vector(Type::VectorDouble, {1.5}), hex("0f 03 00 3f f8 00 00 00 00 00 00"));
    // An object vector also carries its class name, and its items keep their own markers.
    same("vector object", Value::vector(Type::VectorObject, {"a"}, false, "P"), hex("10 03 00 03 50 06 03 61"));
    same("dictionary", Value::dictionary({{Value(1), "x"}}), hex("11 03 00 04 01 06 03 78"));
    // 07 marks inline traits of an externalizable class: no member names, just the class name and
    // then the wrapped value. 43 is the header of a 33-byte name, 33 * 2 + 1 = 67.
    same("array collection", Value::arrayCollection({"a"}),
         hex("0a 07 43") + QByteArray(kArrayCollection) + hex("09 03 01 06 03 61"));
    same("object proxy", Value::objectProxy(Value::record({{"a", 1}})),
         hex("0a 07 3b") + QByteArray(kObjectProxy) + hex("0a 0b 01 03 61 04 01 01"));
    // The second a arrives as string reference 00 with the value 2. It replaces the 1 and stays
    // ahead of b; since one a is left, writing the result could not give these bytes.
    row("repeated dynamic name keeps the last value in its place", Value(), hex("0a 0b 01 03 61 04 01 03 62 02 00 04 02 01"),
        Value::record({{"a", 2}, {"b", false}}), false);
    same("second array collection uses a traits reference",
         Value::list({Value::arrayCollection({}), Value::arrayCollection({})}),
         hex("09 05 01 0a 07 43") + QByteArray(kArrayCollection) + hex("09 01 01 0a 01 09 01 01"));
}

void AmfCodecTest::amf3Bytes()
{
    checkBytes(encodeAmf3, decodeAmf3);
}

void AmfCodecTest::amf0Bytes_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Value>("decoded");
    QTest::addColumn<bool>("written");
    // Built as in amf3Bytes_data(), so that checkBytes() can fetch the same four columns for both
    // formats.
    auto row = [](const char *name, const Value &v, const QByteArray &b, const Value &decoded, bool written = true) {
        QTest::addRow("%s", name) << v << b << decoded << written;
    };
    auto same = [&](const char *name, const Value &v, const QByteArray &b) { row(name, v, b, v); };

    same("number", Value(1.0), hex("00 3f f0 00 00 00 00 00 00"));
    // AMF0 has a single number type, so the int 5 goes out as the double 5.0 and comes back as
    // one.
    row("int is a number", Value(5), hex("00 40 14 00 00 00 00 00 00"), Value(5.0));
    same("boolean", Value(true), hex("01 01"));
    same("string", Value("ab"), hex("02 00 02 61 62"));
    // 70000 is 0x11170, too large for the 16-bit length of marker 02, so marker 0c with a 32-bit
    // length is used.
    same("long string", Value(QString(70000, QLatin1Char('x'))), hex("0c 00 01 11 70") + QByteArray(70000, 'x'));
    same("null", Value::null(), hex("05"));
    same("undefined", Value(), hex("06"));
    // Keys have a 16-bit length and no marker. 00 00 09 ends the object: an empty key followed by
    // the end marker.
    same("anonymous object", Value::record({{"a", true}}), hex("03 00 01 61 01 01 00 00 09"));
    same("typed object", Value::record({{"x", 1.0}}, "P"), hex("10 00 01 50 00 01 78 00 3f f0 00 00 00 00 00 00 00 00 09"));
    same("ecma array", Value::ecmaArray({{"k", "v"}}), hex("08 00 00 00 01 00 01 6b 02 00 01 76 00 00 09"));
    same("strict array", Value::list({1.0}), hex("0a 00 00 00 01 00 3f f0 00 00 00 00 00 00"));
    const Value shared = Value::record();
    // Objects are numbered as they are opened: the list is 0 and the record 1, so 07 00 01 refers
    // to the record.
    same("shared object is a reference", Value::list({shared, shared}), hex("0a 00 00 00 02 03 00 00 09 07 00 01"));
    same("date with zone", Value::date(0, 60), hex("0b 00 00 00 00 00 00 00 00 00 3c"));
    // The zone is two's complement: 65536 - 300 = 65236, or fe d4.
    same("date with negative zone", Value::date(0, -300), hex("0b 00 00 00 00 00 00 00 00 fe d4"));
    same("xml document", Value::xmlDocument("<a/>"), hex("0f 00 00 00 04 3c 61 2f 3e"));
    // 11 hands over to AMF3 for one value; the bytes after it match the AMF3 form of the same byte
    // array.
    same("byte array switches to AMF3", Value::bytes(hex("01 02 03")), hex("11 0c 07 01 02 03"));
    // The switch lasts for one value, so v needs its own 11, and the key between them and the
    // closing 00 00 09 are AMF0 again.
    same("record holding AMF3 values", Value::record({{"b", Value::bytes(hex("01"))}, {"v", Value::vector(Type::VectorInt, {1})}}),
         hex("03 00 01 62 11 0c 03 01 00 01 76 11 0d 03 00 00 00 00 01 00 00 09"));
    // Read only: an undefined value is written as 06, not as 0d.
    row("unsupported marker reads as undefined", Value(), hex("0d"), Value(), false);
    // The count says five but one pair follows. The end marker decides where the array stops; the
    // writer would put the real count.
    row("ECMA count is only a hint", Value(), hex("08 00 00 00 05 00 01 6b 05 00 00 09"),
        Value::ecmaArray({{"k", Value::null()}}), false);
}

void AmfCodecTest::amf0Bytes()
{
    checkBytes(encodeAmf0, decodeAmf0);
}

void AmfCodecTest::tablesSpanValuesOfOneReader()
{
    // AMF3: the second "a" is a reference into the table the first one filled.
    Amf3Writer w3;
    w3.write("a");
    w3.write("a");
    QCOMPARE(spaced(w3.data()), spaced(hex("06 03 61 06 00")));
    const QList<Value> strings = readAll<Amf3Reader>(w3.data());
    // Guards the index below: readAll() gives an empty list when a read fails.
    QCOMPARE(strings.size(), 2);
    VERIFY_SAME(strings[1], Value("a"));

    // AMF0: an object written by one value is referenced by the next.
    const Value shared = Value::record({{"k", 1.0}});
    Amf0Writer w0;
    w0.write(shared);
    w0.write(shared);
    // No list encloses the record here, so it is object 0 and the second value is 07 00 00.
    QCOMPARE(spaced(w0.data()), spaced(hex("03 00 01 6b 00 3f f0 00 00 00 00 00 00 00 00 09 07 00 00")));
    const QList<Value> objects = readAll<Amf0Reader>(w0.data());
    QCOMPARE(objects.size(), 2);
    VERIFY_SAME(objects[1], shared);

    // A fresh one-value decode has no table to refer to.
    QVERIFY(!decodeAmf3(hex("06 00")).ok());
}

void AmfCodecTest::readerStaysAtFailingValue()
{
    // A complete string "a" in four bytes, then a string that claims five bytes where one is left.
    const QByteArray bytes = hex("02 00 01 61 02 00 05 62");
    Amf0Reader reader(bytes);
    QVERIFY(reader.read().ok());
    QCOMPARE(reader.position(), 4);
    auto bad = reader.read();
    QVERIFY(!bad.ok());
    // The failed read had already passed the marker and length, yet the position is back at the
    // start of that value.
    QCOMPARE(reader.position(), 4);
    // The error names the place inside the value: its marker is at offset 4 and its length at 5.
    QVERIFY2(bad.error().contains(QLatin1String("at offset 5")), qPrintable(amftest::errorText(bad)));
}

void AmfCodecTest::aliases_data()
{
    QTest::addColumn<bool>("amf3");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("className");
    // 15 heads a 10-byte class name, 10 * 2 + 1 = 21, and 17 an 11-byte one. AMF0 writes the same
    // lengths as 00 0a and 00 0b.
    QTest::addRow("AMF3 registered") << true << hex("0a 13 15") + "com.w.User" + hex("03 78 04 01") << "User";
    QTest::addRow("AMF3 unknown keeps its name") << true << hex("0a 13 17") + "com.w.Other" + hex("03 78 04 01")
                                                 << "com.w.Other";
    QTest::addRow("AMF0 registered") << false << hex("10 00 0a") + "com.w.User" + hex("00 01 78 01 01 00 00 09")
                                     << "User";
    QTest::addRow("AMF0 unknown keeps its name")
        << false << hex("10 00 0b") + "com.w.Other" + hex("00 01 78 01 01 00 00 09") << "com.w.Other";
    // The class name of a vector goes through the aliases too. Its one item is null, so no record
    // could supply the name instead.
    QTest::addRow("AMF3 vector of a registered class") << true << hex("10 03 00 15") + "com.w.User" + hex("01")
                                                       << "User";
}

void AmfCodecTest::aliases()
{
    QFETCH(bool, amf3);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, className);
    ClassAliases aliases;
    // Wire name first, local name second.
    aliases.add("com.w.User", "User");
    auto v = amf3 ? decodeAmf3(bytes, nullptr, &aliases) : decodeAmf0(bytes, nullptr, &aliases);
    QVERIFY2(v.ok(), qPrintable(amftest::errorText(v)));
    QCOMPARE(v->className(), className);
    QVERIFY(v->type() == Type::Object || v->type() == Type::VectorObject);
    // Encoding with the same table turns the local name back into the wire name, so the bytes must
    // match the input; an unregistered name passes both ways unchanged.
    const QByteArray again = amf3 ? encodeAmf3(*v, &aliases) : encodeAmf0(*v, &aliases);
    QCOMPARE(spaced(again), spaced(bytes));
}

// Records of one class are read with the names of the one before: lists of
// records whose names follow, stop short, run on, change order or repeat,
// and a record of the class inside one of its own, each read as written.
// Columns: written (what the writer is given) and decoded.
void AmfCodecTest::recordsOfOneClass_data()
{
    QTest::addColumn<Value>("written");
    QTest::addColumn<Value>("decoded");
    // These records have no class name, so they all count as one class and follow one another's
    // names.
    auto rec = [](std::initializer_list<Member> m) { return Value::record(m); };
    auto same = [](const char *name, const Value &v) { QTest::addRow("%s", name) << v << v; };
    same("same names", Value::list({rec({{"a", 1}, {"b", 2}, {"c", 3}}), rec({{"a", 4}, {"b", 5}, {"c", 6}}),
                                    rec({{"a", 7}, {"b", 8}, {"c", 9}})}));
    // The second record stops before c, and the third must still find c although the record just
    // before it lacks it.
    same("fewer names, then all again",
         Value::list({rec({{"a", 1}, {"b", 2}, {"c", 3}}), rec({{"a", 4}, {"b", 5}}), rec({{"a", 7}, {"b", 8}, {"c", 9}})}));
    same("more names each time", Value::list({rec({{"a", 1}}), rec({{"a", 2}, {"b", 3}}), rec({{"a", 4}, {"b", 5}, {"c", 6}})}));
    same("other order", Value::list({rec({{"a", 1}, {"b", 2}}), rec({{"b", 3}, {"a", 4}}), rec({{"a", 5}, {"b", 6}})}));
    same("a name in the middle differs",
         Value::list({rec({{"a", 1}, {"b", 2}, {"c", 3}}), rec({{"a", 4}, {"x", 5}, {"c", 6}}), rec({{"a", 7}, {"b", 8}, {"c", 9}})}));
    // The middle record ends at once, at its first key; the one after it must not come out empty
    // or misaligned.
    same("no members between two", Value::list({rec({{"a", 1}, {"b", 2}}), rec({}), rec({{"a", 3}, {"b", 4}})}));
    // The inner record is read while the outer one is half done and is of the same nameless class.
    // After it ends, the outer record must go on with d and not with the inner record's names.
    same("a record of the class inside one",
         Value::list({rec({{"a", 1}, {"b", rec({{"a", 2}, {"c", 3}})}, {"d", 4}}),
                      rec({{"a", 5}, {"b", rec({{"a", 6}, {"c", 7}})}, {"d", 8}}), rec({{"a", 9}, {"d", 10}})}));
    same("a record of the class with other names inside one",
         Value::list({rec({{"a", 1}, {"b", 2}, {"c", 3}}), rec({{"a", 4}, {"b", rec({{"x", 5}, {"y", 6}})}, {"c", 7}}),
                      rec({{"a", 8}, {"b", 9}, {"c", 10}}), rec({{"x", 11}, {"y", 12}}), rec({{"a", 13}, {"c", 14}})}));
    // The inner record has one name more than the record before it, so the names known for the
    // class grow while the outer one is still being read. Later records then use all four names,
    // three of them, or skip c.
    same("a record of the class inside one that runs on",
         Value::list({rec({{"a", 1}, {"b", 2}, {"c", 3}}),
                      rec({{"a", 4}, {"b", rec({{"a", 5}, {"b", 6}, {"c", 7}, {"d", 8}})}, {"c", 9}}),
                      rec({{"a", 10}, {"b", 11}, {"c", 12}, {"d", 13}}), rec({{"a", 14}, {"b", 15}, {"c", 16}}),
                      rec({{"a", 17}, {"b", 18}, {"d", 19}})}));
    // A repeated key after names that follow the record before replaces its
    // value in place, as it does in any record.
    QTest::addRow("a repeated key after names that follow")
        << Value::list({rec({{"a", 1}, {"b", 2}}), rec({{"a", 3}, {"b", 4}, {"a", 5}}), rec({{"a", 6}, {"b", 7}})})
        << Value::list({rec({{"a", 1}, {"b", 2}}), rec({{"a", 5}, {"b", 4}}), rec({{"a", 6}, {"b", 7}})});
    // More names than a small message has (their keys are then found by a
    // table), a repeated one after those that follow.
    auto wide = [](int base, int repeatedValue) {
        // Uses setMembers() so that the repeated k5 stays in the list as a 41st pair and reaches
        // the wire; a negative repeatedValue leaves it out.
        Members m;
        for (int i = 0; i < 40; ++i) m.append({QStringLiteral("k%1").arg(i), base + i});
        if (repeatedValue >= 0) m.append({QStringLiteral("k5"), repeatedValue});
        Value v;
        v.setMembers(m);
        return v;
    };
    Value wideRepeated = wide(100, -1);
    // set() replaces the value where it stands: k5 goes from 105 to 999 in sixth place, which is
    // what reading the repeated pair must give.
    wideRepeated.set("k5", 999);
    QTest::addRow("forty names, a repeated one after those that follow")
        << Value::list({wide(0, -1), wide(100, 999), wide(200, -1)})
        << Value::list({wide(0, -1), wideRepeated, wide(200, -1)});
    // Only x is sealed and the rest is dynamic, so records with different further names can still
    // share one set of traits.
    auto typed = [](std::initializer_list<Member> m) {
        Value v = Value::record(m, "P");
        v.setTraits(true, 1);
        return v;
    };
    same("sealed and dynamic names",
         Value::list({typed({{"x", 1}, {"y", 2}, {"z", 3}}), typed({{"x", 4}, {"z", 5}}), typed({{"x", 6}, {"y", 7}, {"z", 8}})}));
    // The sealed x brings 3 and the dynamic x then 5; the later value wins and x stays in front of
    // y.
    QTest::addRow("a dynamic key repeating a sealed name")
        << Value::list({typed({{"x", 1}, {"y", 2}}), typed({{"x", 3}, {"y", 4}, {"x", 5}})})
        << Value::list({typed({{"x", 1}, {"y", 2}}), typed({{"x", 5}, {"y", 4}})});
}

void AmfCodecTest::recordsOfOneClass()
{
    QFETCH(Value, written);
    QFETCH(Value, decoded);
    const QByteArray bytes = encodeAmf3(written);
    auto back = decodeAmf3(bytes);
    QVERIFY2(back.ok(), qPrintable(amftest::errorText(back)));
    VERIFY_SAME(*back, decoded);
    // Names in order and the number of members are checked record by record, so a repeated pair
    // that was kept instead of merged shows up.
    for (int i = 0; i < decoded.size(); ++i) {
        QCOMPARE(back->at(i).keys(), decoded.at(i).keys());
        QCOMPARE(back->at(i).members().size(), decoded.at(i).members().size());
    }
    // The round trip starts from decoded, not written: a list with a repeated key loses that pair
    // on reading and could not give its own bytes again.
    checkRoundTrip(decoded, encodeAmf3, decodeAmf3);
}

// Decoded records of one class share their names; changing one changes no other.
void AmfCodecTest::decodedRecordsChangeApart()
{
    const Value shared = Value::record({{"s", 0}});
    QList<Value> rows;
    for (int i = 0; i < 4; ++i) rows.append(Value::record({{"a", i}, {"b", i * 10}}));
    rows.append(shared);
    rows.append(shared);
    auto back = decodeAmf3(encodeAmf3(Value::list(rows)));
    QVERIFY(back.ok());
    // got is a second list over the same decoded records. back stays untouched as the control that
    // the later checks compare against.
    QList<Value> got = back->items();
    // Four kinds of change on four neighbours: a new key, a new value, a removal and an append.
    // Each would show in the others if the names or values were still shared after a write.
    got[1].set("c", 1);
    got[2].set("a", 99);
    QVERIFY(got[3].remove(u"a"));
    got[0].appendMember("d", 2);
    QCOMPARE(got[0].keys(), (QStringList{"a", "b", "d"}));
    QCOMPARE(got[1].keys(), (QStringList{"a", "b", "c"}));
    QCOMPARE(got[2].keys(), (QStringList{"a", "b"}));
    QCOMPARE(got[3].keys(), (QStringList{"b"}));
    QCOMPARE(got[0][u"a"].toInt(), 0);
    QCOMPARE(got[1][u"a"].toInt(), 1);
    QCOMPARE(got[2][u"a"].toInt(), 99);
    QCOMPARE(got[3][u"b"].toInt(), 30);
    // memberRef() goes by position: 1 is b in a, b, c. The write must reach got[1] but not the
    // same record in back, which keeps 10.
    got[1].memberRef(1) = Value("changed");
    QCOMPARE(got[1][u"b"].toString(), QStringLiteral("changed"));
    QCOMPARE(back->at(1)[u"b"].toInt(), 10);
    QCOMPARE(back->at(1).keys(), (QStringList{"a", "b"}));
    got[1].removeMemberAt(0);
    QCOMPARE(got[1].keys(), (QStringList{"b", "c"}));
    // Typed records of one class share their class name and names as well.
    QList<Value> typedRows;
    for (int i = 0; i < 3; ++i) typedRows.append(Value::record({{"x", i}, {"y", i}}, "P"));
    auto typedBack = decodeAmf3(encodeAmf3(Value::list(typedRows)));
    QVERIFY(typedBack.ok());
    QList<Value> typedGot = typedBack->items();
    // Changing the class name must split off this record as well, or its two neighbours would be
    // renamed with it.
    typedGot[0].setClassName(QStringLiteral("Q"));
    typedGot[1].set("z", 1);
    typedGot[2].removeMemberAt(0);
    QCOMPARE(typedGot[0].className(), QStringLiteral("Q"));
    QCOMPARE(typedGot[0].keys(), (QStringList{"x", "y"}));
    QCOMPARE(typedGot[1].className(), QStringLiteral("P"));
    QCOMPARE(typedGot[1].keys(), (QStringList{"x", "y", "z"}));
    QCOMPARE(typedGot[2].className(), QStringLiteral("P"));
    QCOMPARE(typedGot[2].keys(), (QStringList{"y"}));
    // The decoded original still has its class name and both names in all three records, whatever
    // was done to the copies.
    QCOMPARE(typedBack->at(0).className(), QStringLiteral("P"));
    QCOMPARE(typedBack->at(1).keys(), (QStringList{"x", "y"}));
    QCOMPARE(typedBack->at(2).keys(), (QStringList{"x", "y"}));
    QCOMPARE(*typedBack, Value::list(typedRows));
    // A record sent twice is read as one, and a change to one copy leaves the other.
    QCOMPARE(got[4].payloadId(), got[5].payloadId());
    // The two had one payload until now; this write must give got[5] its own.
    got[5].set("s", 1);
    QCOMPARE(got[4][u"s"].toInt(), 0);
    QCOMPARE(got[5][u"s"].toInt(), 1);
}

// A decoded record holds its values in its own block: a record changed
// while the answer still holds it, or alone, keeps its values after the
// answer and every other copy are gone.
void AmfCodecTest::decodedRecordsOutliveTheAnswer()
{
    QList<Value> rows;
    for (int i = 0; i < 3; ++i) rows.append(Value::record({{"a", i}, {"t", QStringLiteral("text %1").arg(i)}}));
    // Declared outside the block so that they live on after back is destroyed.
    Value changedWhileShared, renamedWhileShared, changedAlone, untouched;
    {
        auto back = decodeAmf3(encodeAmf3(Value::list(rows)));
        QVERIFY(back.ok());
        changedWhileShared = back->at(0);
        // back still holds this record, so the change has to go to a copy of its values. The class
        // name change below takes the same path without touching a member.
        changedWhileShared.set("a", 7);
        renamedWhileShared = back->at(0);
        renamedWhileShared.setClassName(QStringLiteral("Exhibit"));
        untouched = back->at(2);
        Value copy = back->at(1);
        // Drops the whole answer, which leaves copy as the last holder of record 1. The other
        // records had to be taken out before this line.
        back = base::Expected<Value>(Value());
        // Moving instead of copying keeps a single holder, so the changes after the block act on a
        // record that nobody shares.
        changedAlone = std::move(copy);
    }
    changedAlone.memberRef(0) = Value(8);
    changedAlone.appendMember("n", Value(QStringLiteral("new")));
    QCOMPARE(changedWhileShared.keys(), (QStringList{"a", "t"}));
    QCOMPARE(changedWhileShared[u"a"].toInt(), 7);
    QCOMPARE(changedWhileShared[u"t"].toString(), QStringLiteral("text 0"));
    QCOMPARE(renamedWhileShared.className(), QStringLiteral("Exhibit"));
    QCOMPARE(renamedWhileShared[u"t"].toString(), QStringLiteral("text 0"));
    QCOMPARE(changedAlone.keys(), (QStringList{"a", "t", "n"}));
    QCOMPARE(changedAlone[u"a"].toInt(), 8);
    QCOMPARE(changedAlone[u"t"].toString(), QStringLiteral("text 1"));
    changedAlone.removeMemberAt(0);
    QCOMPARE(changedAlone.keys(), (QStringList{"t", "n"}));
    QCOMPARE(untouched, rows[2]);
    const Value again = untouched;
    // Clears one of two holders; the text must remain readable through the other.
    untouched = Value();
    QCOMPARE(again[u"t"].toString(), QStringLiteral("text 2"));
}

// Texts and byte arrays sit in a value up to 16 M elements and are held
// apart past that; either way they read, compare, copy and travel the same.
// Null and empty stay apart, and a text over static data outlives it.
void AmfCodecTest::textsOfEverySize()
{
    QVERIFY(Value(QString()).toString().isNull());
    QVERIFY(!Value(QStringLiteral("")).toString().isNull());
    QVERIFY(Value(QStringLiteral("")).isString());
    QVERIFY(Value::bytes(QByteArray()).toBytes().isNull());
    QVERIFY(!Value::bytes(QByteArray("")).toBytes().isNull());
    // Null and empty texts compare equal, which is why the checks above ask isNull() instead of
    // comparing values.
    QCOMPARE(Value(QString()), Value(QStringLiteral("")));
    // fromRawData() wraps the array without copying it, so the array must outlive the string;
    // static storage guarantees that.
    static const QChar raw[] = {u'r', u'a', u'w'};
    QCOMPARE(Value(QString::fromRawData(raw, 3)).toString(), QStringLiteral("raw"));
    // 16777216 and 16777215, the neighbouring sizes at the limit named above, so both ways of
    // holding a text run through the same checks.
    for (const qsizetype n : {qsizetype(1) << 24, (qsizetype(1) << 24) - 1}) {
        const QString big(n, u'x');
        const QByteArray bytes(n, 'y');
        const Value text(big), xml = Value::xml(big), data = Value::bytes(bytes);
        QVERIFY(text.isString());
        QCOMPARE(xml.type(), Type::Xml);
        QCOMPARE(data.type(), Type::ByteArray);
        QCOMPARE(text.toString().size(), n);
        QVERIFY(text == Value(big));
        // Same characters but a different type, so not equal. The next two lines vary the length
        // by one and then the content at equal length.
        QVERIFY(text != xml);
        QVERIFY(text != Value(big.left(n - 1)));
        QVERIFY(text != Value(QString(n, u'z')));
        QVERIFY(data != Value::bytes(QByteArray(n, 'z')));
        QVERIFY(data.toBytes() == bytes);
        Value copy = text;
        // Assigns over a value that already holds a large text: the old one has to be let go and
        // the type has to change with it.
        copy = xml;
        QCOMPARE(copy, xml);
        // text appears twice, so its second use can travel as a string reference and must still
        // give the full text.
        auto back = decodeAmf3(encodeAmf3(Value::list({text, data, text})));
        QVERIFY2(back.ok(), qPrintable(amftest::errorText(back)));
        QCOMPARE(back->at(0), text);
        QCOMPARE(back->at(1), data);
        QCOMPARE(back->at(2).toString(), big);
    }
}

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(AmfCodecTest)
#include "tst_amf_codec.moc"
