// The JSON form amfdump reads (--encode) from arbitrary text: each value that
// reads writes as AMF3 and AMF0 and reads back as a value that writes the
// same bytes, and its JSON form reads again as that value. The values are taken as amfdump takes
// them: the text as one list of values.
#include "amf/Amf0Reader.h"
#include "amf/Amf0Writer.h"
#include "amf/Amf3Reader.h"
#include "amf/Amf3Writer.h"
#include "amf/AmfJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstddef>
#include <cstdint>

namespace {

// Writes the values and reads them back; traps when what was written does
// not read.
template <typename Writer, typename Reader>
QList<amf::Value> writeAndRead(const QList<amf::Value> &values, QByteArray *bytes)
{
    Writer writer;
    for (const amf::Value &v : values)
        writer.write(v);
    *bytes = writer.data();
    Reader reader(*bytes);
    QList<amf::Value> back;
    for (qsizetype i = 0; i < values.size(); ++i) {
        auto v = reader.read();
        if (!v)
            __builtin_trap();
        back.append(*v);
    }
    if (!reader.atEnd())
        __builtin_trap();
    return back;
}

// Some values change form on the way (an integer past 29 bits is written as
// a double, AMF0 has no integers, a record's repeated key keeps its last
// value), so what must hold is that what was read back, written again,
// gives the same bytes each time after that.
template <typename Writer, typename Reader>
void roundTrip(const QList<amf::Value> &values)
{
    QByteArray first, second, third;
    const QList<amf::Value> back = writeAndRead<Writer, Reader>(values, &first);
    const QList<amf::Value> again = writeAndRead<Writer, Reader>(back, &second);
    writeAndRead<Writer, Reader>(again, &third);
    if (third != second)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]", &err);
    if (err.error != QJsonParseError::NoError)
        return 0;
    QList<amf::Value> values;
    for (const QJsonValue &json : doc.array()) {
        auto v = amf::fromJson(json);
        if (!v)
            return 0;
        auto again = amf::fromJson(amf::toJson(*v));
        if (!again || *again != *v)
            __builtin_trap();
        values.append(*v);
    }
    roundTrip<amf::Amf3Writer, amf::Amf3Reader>(values);
    roundTrip<amf::Amf0Writer, amf::Amf0Reader>(values);
    return 0;
}
