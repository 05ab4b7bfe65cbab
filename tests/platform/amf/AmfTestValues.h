#pragma once
// Values and byte helpers shared by the AMF codec tests.
#include "amf/AmfValue.h"
#include "base/Expected.h"

#include <QByteArray>
#include <QMetaType>

Q_DECLARE_METATYPE(amf::Value)

// Compares two values and prints both on a mismatch.
#define VERIFY_SAME(actual, expected)                                                                            \
    QVERIFY2((actual) == (expected),                                                                             \
             qPrintable(QStringLiteral("got %1\nwant %2").arg((actual).debugString(), (expected).debugString())))

namespace amftest {

// "0a 0b 01" -> bytes; spaces are ignored.
inline QByteArray hex(const char *text)
{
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

} // namespace amftest
