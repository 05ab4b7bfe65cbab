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

// Some values change form on the way (an integer past 29 bits is written as
// a double, AMF0 has no integers), so what must hold is that what is read
// back writes the very same bytes again.
template <typename Writer, typename Reader>
void roundTrip(const QList<amf::Value> &values)
{
    Writer writer;
    for (const amf::Value &v : values)
        writer.write(v);
    Reader reader(writer.data());
    Writer again;
    for (qsizetype i = 0; i < values.size(); ++i) {
        auto back = reader.read();
        if (!back)
            __builtin_trap();
        again.write(*back);
    }
    if (!reader.atEnd() || again.data() != writer.data())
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
