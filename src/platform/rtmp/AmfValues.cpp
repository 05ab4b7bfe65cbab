/*
 * Writes and reads rows of AMF values by handling one value at a time and putting the results end
 * to end. encode() and decode() deal with the leading format byte and the walk over the row, while
 * encodeOne() and decodeOne() choose between AMF0 and AMF3 for a single value. In reading, the
 * form flag affects only that leading byte: the switch marker is honoured in both forms.
 */
#include "AmfValues.h"

#include "amf/Amf0Reader.h"
#include "amf/Amf0Writer.h"
#include "amf/Amf3Reader.h"
#include "amf/Amf3Writer.h"

namespace rtmp {

namespace {
constexpr char kAmf3Switch = 0x11;
}

void AmfValues::encodeOne(QByteArray &out, const amf::Value &v, bool amf3)
{
    const amf::Type t = v.type();
    const bool plain = t == amf::Type::String || t == amf::Type::Double || t == amf::Type::Int
        || t == amf::Type::Bool || t == amf::Type::Null || t == amf::Type::Undefined;
    if (!amf3 || plain) {
        // An int is a number on the AMF0 side of the form.
        out.append(encodeAmf0(t == amf::Type::Int ? amf::Value(double(v.toInt())) : v));
        return;
    }
    out.append(kAmf3Switch);
    out.append(amf::encodeAmf3(v));
}

QByteArray AmfValues::encode(const QList<amf::Value> &values, bool amf3Form)
{
    QByteArray out;
    if (amf3Form)
        out.append('\0');
    for (const amf::Value &v : values)
        encodeOne(out, v, amf3Form);
    return out;
}

base::Expected<amf::Value> AmfValues::decodeOne(QByteArrayView data, qsizetype *used)
{
    if (data.isEmpty())
        return base::fail(QStringLiteral("no value"));
    // The AMF3 reader starts after the marker, so its count is one short of what the caller must
    // skip. On failure `used` is left untouched.
    if (data[0] == kAmf3Switch) {
        qsizetype n = 0;
        auto v = amf::decodeAmf3(data.sliced(1), &n);
        if (v)
            *used = n + 1;
        return v;
    }
    return amf::decodeAmf0(data, used);
}

base::Expected<QList<amf::Value>> AmfValues::decode(QByteArrayView data, bool amf3Form)
{
    qsizetype pos = 0;
    // A missing format byte is tolerated: reading then starts at offset 0.
    if (amf3Form && !data.isEmpty() && data[0] == '\0')
        pos = 1;
    QList<amf::Value> values;
    while (pos < data.size()) {
        qsizetype used = 0;
        auto v = decodeOne(data.sliced(pos), &used);
        if (!v)
            return base::fail(QStringLiteral("value %1 at offset %2: %3").arg(values.size()).arg(pos).arg(v.error()));
        // Without this check a value of zero length would leave `pos` in place and the loop would
        // never end.
        if (used <= 0)
            return base::fail(QStringLiteral("value %1 at offset %2 used no bytes").arg(values.size()).arg(pos));
        values.append(std::move(*v));
        pos += used;
    }
    return values;
}

} // namespace rtmp
