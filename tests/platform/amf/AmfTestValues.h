/*
 * Supplies the AMF codec tests with hex helpers, a comparison that prints both sides, and sample
 * values for data-driven rows. A test's data function declares a Value column first and then calls
 * addCommonRows(), which appends one single-cell row per value, so the AMF3 and AMF0 round trips
 * run over the same list. The sample records are built anew on each call, so two calls give equal
 * records that do not share a payload.
 */
#pragma once
// Values and byte helpers shared by the AMF codec tests.
#include "amf/AmfValue.h"
#include "base/Expected.h"

#include <QByteArray>
#include <QMetaType>
#include <QTest>
#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(amf::Value)

// Compares two values and prints both on a mismatch.
#define VERIFY_SAME(actual, expected)                                                                            \
    QVERIFY2((actual) == (expected),                                                                             \
             qPrintable(QStringLiteral("got %1\nwant %2").arg((actual).debugString(), (expected).debugString())))

namespace amftest {

// "0a 0b 01" -> bytes; spaces are ignored.
inline QByteArray hex(const char *text)
{
    // fromHex() skips characters that are not hex digits instead of failing, so a mistyped digit
    // shifts the bytes silently.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The error text of a failed decode; empty when it worked.
inline QString errorText(const base::Expected<amf::Value> &v)
{
    return v.ok() ? QString() : v.error();
}

inline QByteArray spaced(const QByteArray &bytes)
{
    return bytes.toHex(' ');
}

using namespace amf;

inline Value sampleRecord()
{
    // The keys are deliberately unsorted: a reader that sorted them would write different bytes
    // back. zeta is a double because AMF0 returns an int as a double.
    return Value::record({{"zeta", 1.0}, {"alpha", "two"}, {"mid", Value::null()}});
}

inline Value typedUser()
{
    Value v = Value::record({{"id", 7}, {"name", "Zoë"}}, "com.example.User");
    v.set("nickname", "z"); // a dynamic member after the sealed ones
    // The first two members are sealed; nickname follows as a key and value pair.
    v.setTraits(true, 2);
    return v;
}

// Values both formats carry exactly, as rows of a "value" column.
inline void addCommonRows()
{
    QTest::addRow("undefined") << Value();
    QTest::addRow("null") << Value::null();
    QTest::addRow("true") << Value(true);
    QTest::addRow("false") << Value(false);
    QTest::addRow("double half") << Value(0.5);
    QTest::addRow("double integral") << Value(3.0);
    QTest::addRow("double max") << Value(std::numeric_limits<double>::max());
    // Passes the round trip only because Value's == holds NaN equal to NaN.
    QTest::addRow("double NaN") << Value(std::nan(""));
    QTest::addRow("double -inf") << Value(-std::numeric_limits<double>::infinity());
    QTest::addRow("empty string") << Value("");
    QTest::addRow("non-ASCII string") << Value(QStringLiteral("héllo ✓ 日本語 😀"));
    // Longer than 65535 bytes, so AMF0 needs its long string form.
    QTest::addRow("long string") << Value(QString(70000, QLatin1Char('x')));
    QTest::addRow("invalid date") << Value::date(std::nan(""));
    QTest::addRow("xml document") << Value::xmlDocument("<a b=\"1\"/>");
    QTest::addRow("list") << Value::list({1.5, "a", Value::null(), Value(), Value::list({true})});
    QTest::addRow("record keeps key order") << sampleRecord();
    QTest::addRow("typed record") << Value::record({{"b", 2.5}, {"a", "x"}}, "com.example.Thing");
    QTest::addRow("empty record") << Value::record();
    QTest::addRow("shared record twice") << Value::list({sampleRecord(), sampleRecord()});
    Value shared = sampleRecord();
    // Both places hold one payload, unlike the row above, so the second can travel as a reference.
    QTest::addRow("one payload twice") << Value::list({shared, Value::record({{"again", shared}})});
    QTest::addRow("array collection") << Value::arrayCollection({"a", "b"});
    QTest::addRow("object proxy") << Value::objectProxy(sampleRecord());
    // The explicit size keeps the leading zero byte from ending the text.
    QTest::addRow("byte array") << Value::bytes(QByteArray("\x00\x01\xff\x7f", 4));
    QTest::addRow("xml") << Value::xml("<x>ü</x>");
    QTest::addRow("vector int") << Value::vector(Type::VectorInt, {0, -1, std::numeric_limits<int>::max()});
    QTest::addRow("vector uint") << Value::vector(Type::VectorUInt, {0, 1, 4294967295.0}, true);
    QTest::addRow("vector double") << Value::vector(Type::VectorDouble, {0.25, -1e300});
    QTest::addRow("vector object")
        << Value::vector(Type::VectorObject, {sampleRecord(), Value::null()}, false, "com.example.Row");
    QTest::addRow("dictionary") << Value::dictionary({{Value(1), "one"}, {sampleRecord(), true}, {"k", 2.5}}, true);
}

} // namespace amftest
