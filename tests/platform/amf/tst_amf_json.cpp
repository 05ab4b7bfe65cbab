// The canonical JSON form: exact text for each tag, a lossless way back
// through JSON text, and clear errors for JSON that names no value.
#include "AmfTestValues.h"
#include "amf/AmfJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace amf;
using amftest::hex;

namespace {

// QJsonDocument holds only an array or an object at the top, so the value is wrapped in a one-item
// array and the two brackets are cut off again: [null] becomes null.
QByteArray text(const QJsonValue &json)
{
    const QByteArray doc = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact);
    return doc.mid(1, doc.size() - 2);
}

// The reverse of text(), with the same wrapping. Malformed JSON gives an empty array here, and
// first() then returns an undefined value rather than failing.
QJsonValue parse(const QByteArray &json)
{
    return QJsonDocument::fromJson("[" + json + "]").array().first();
}

} // namespace

class AmfJsonTest : public QObject {
    Q_OBJECT
private slots:
    void throughText_data();
    void throughText();
    void form_data();
    void form();
    void rejected_data();
    void rejected();
};

void AmfJsonTest::throughText_data()
{
    QTest::addColumn<Value>("value");
    amftest::addCommonRows();
    // The first two numbers, -268435456 and 268435455, are the ends of AMF3's 29-bit integer
    // range; the third lies far outside it but must still come back as an int.
    QTest::addRow("int edges") << Value::list({-(1 << 28), (1 << 28) - 1, std::numeric_limits<int>::min()});
    QTest::addRow("negative zero") << Value(-0.0);
    QTest::addRow("date with zone and fraction") << Value::date(1766750400123.5, -300);
    // The keys are deliberately not in alphabetical order, because a QJsonObject sorts its keys
    // and would lose the order of members stored directly in one.
    QTest::addRow("ecma array") << Value::ecmaArray({{"b", 1}, {"a", 2}});
    QTest::addRow("typed dynamic record") << amftest::typedUser();
    // A list with both a dense item and a keyed member, so the form has to carry the two parts.
    Value assoc = Value::list({1});
    assoc.set("k", "v");
    QTest::addRow("array with keyed part") << assoc;
}

void AmfJsonTest::throughText()
{
    QFETCH(Value, value);
    // Goes through printed text, not just the QJsonValue, so number formatting and string escapes
    // are covered too.
    auto back = fromJson(parse(text(toJson(value))));
    QVERIFY2(back.ok(), qPrintable(back.ok() ? QString() : back.error()));
    VERIFY_SAME(*back, value);
    // Traits are not part of equality; the form keeps them too.
    QCOMPARE(back->isDynamic(), value.isDynamic());
    QCOMPARE(back->sealedCount(), value.sealedCount());
    // Writing the value again must give identical text, which also catches differences that
    // equality overlooks.
    QCOMPARE(text(toJson(*back)), text(toJson(value)));
    // -0.0 == 0.0 holds, so only the sign bit shows whether negative zero survived.
    if (value.type() == Type::Double) {
        QCOMPARE(std::signbit(back->toDouble()), std::signbit(value.toDouble()));
    }
}

void AmfJsonTest::form_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<QByteArray>("json");
    QTest::addRow("null") << Value::null() << QByteArray("null");
    QTest::addRow("undefined") << Value() << QByteArray(R"({"undefined":true})");
    QTest::addRow("int") << Value(5) << QByteArray(R"({"int":5})");
    // A whole double prints without a fraction, exactly like the int above; the tag alone keeps
    // the two types apart.
    QTest::addRow("double") << Value(5.0) << QByteArray(R"({"double":5})");
    // JSON has no number for NaN, so it travels as a string under the double tag.
    QTest::addRow("NaN") << Value(std::nan("")) << QByteArray(R"({"double":"NaN"})");
    QTest::addRow("text") << Value(QStringLiteral("日本")) << QByteArray("\"日本\"");
    QTest::addRow("bytes") << Value::bytes(hex("00 ff")) << QByteArray(R"({"bytes":"AP8="})");
    QTest::addRow("date") << Value::date(1000, 60) << QByteArray(R"({"date":1000,"zone":60})");
    QTest::addRow("list") << Value::list({true}) << QByteArray(R"({"array":[true]})");
    // The outer keys come out sorted, while the members are [name, value] pairs in an array and
    // keep b before a. Both are sealed, hence 2.
    QTest::addRow("typed record")
        << Value::record({{"b", 1}, {"a", 2}}, "P")
        << QByteArray(R"({"class":"P","dynamic":false,"externalizable":false,"object":[["b",{"int":1}],["a",{"int":2}]],"sealed":2})");
    // The largest unsigned 32-bit value does not fit an int, so the item is given as a double.
    QTest::addRow("vector uint") << Value::vector(Type::VectorUInt, {4294967295.0})
                                 << QByteArray(R"({"fixed":false,"vector-uint":[4294967295]})");
    // Dictionary keys can be values of other types than text, so entries are pairs instead of
    // object members.
    QTest::addRow("dictionary") << Value::dictionary({{Value(1), "x"}})
                                << QByteArray(R"({"dictionary":[[{"int":1},"x"]],"weak":false})");
}

// Checks both directions against fixed text, so a matching mistake in writer and reader cannot
// hide as it could in a round trip.
void AmfJsonTest::form()
{
    QFETCH(Value, value);
    QFETCH(QByteArray, json);
    QCOMPARE(text(toJson(value)), json);
    auto back = fromJson(parse(json));
    QVERIFY(back.ok());
    VERIFY_SAME(*back, value);
}

// A plain literal streamed into a row becomes a QString, which suits the error column; the JSON
// column needs an explicit QByteArray.
void AmfJsonTest::rejected_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    QTest::addRow("bare number") << QByteArray("5") << "plain numbers and lists need a tag";
    QTest::addRow("bare list") << QByteArray("[1]") << "plain numbers and lists need a tag";
    QTest::addRow("unknown tag") << QByteArray(R"({"integer":1})") << "no known type tag at top";
    QTest::addRow("int with a fraction") << QByteArray(R"({"int":1.5})") << "not a 32-bit integer at .int";
    // This is 2 to the power 32, which would become 0 if merely cut to 32 bits.
    QTest::addRow("int too large") << QByteArray(R"({"int":4294967296})") << "not a 32-bit integer";
    QTest::addRow("bad base64") << QByteArray(R"({"bytes":"@@"})") << "not base64 at .bytes";
    QTest::addRow("member not a pair") << QByteArray(R"({"object":[["a"]]})")
                                       << "expected a [name, value] pair at .object[0]";
    // The path reads: second array item, its first member pair, index 1 of that pair. The 7 there
    // is a bare number without a tag.
    QTest::addRow("bad value deep inside") << QByteArray(R"({"array":[null,{"object":[["k",7]]}]})")
                                           << "at .array[1].object[0][1]";
    // With no members the only valid sealed count is 0, so the range in the message is 0..0.
    QTest::addRow("sealed count past the members") << QByteArray(R"({"object":[],"sealed":1})")
                                                   << "sealed count outside 0..0";
    QTest::addRow("uint vector item negative") << QByteArray(R"({"vector-uint":[-1]})")
                                               << "outside the range of the vector's integers";
    // A signed 16-bit zone ends at 32767.
    QTest::addRow("zone too large") << QByteArray(R"({"date":0,"zone":40000})") << "not a 16-bit integer at .zone";
}

void AmfJsonTest::rejected()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    auto v = fromJson(parse(json));
    QVERIFY(!v.ok());
    QVERIFY2(v.error().contains(error), qPrintable(v.error()));
}

QTEST_GUILESS_MAIN(AmfJsonTest)
#include "tst_amf_json.moc"
