// The JSON form amfdump reads (--encode) from arbitrary text: each value that
// reads writes as AMF3 and reads back as the same value (as AMF0 it reads
// back), and its JSON form reads again as that value. The values are taken as amfdump takes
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

// AMF3 carries every value as it is; AMF0 has no integers and writes some
// kinds in other forms, so there the values only have to read back.
template <typename Writer, typename Reader>
void roundTrip(const QList<amf::Value> &values, bool exact)
{
    Writer writer;
    for (const amf::Value &v : values)
        writer.write(v);
    Reader reader(writer.data());
    for (const amf::Value &v : values) {
        auto back = reader.read();
        if (!back)
            __builtin_trap();
        if (exact && amf::expandedSize(v, 100000) <= 100000 && *back != v)
            __builtin_trap();
    }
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
    roundTrip<amf::Amf3Writer, amf::Amf3Reader>(values, true);
    roundTrip<amf::Amf0Writer, amf::Amf0Reader>(values, false);
    return 0;
}
