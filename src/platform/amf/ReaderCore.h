#pragma once
// What Amf0Reader and Amf3Reader share: a byte input, a decoder over it, and
// a read that leaves the position at the start of a value that failed.
#include "AmfValue.h"
#include "ByteInput.h"
#include "base/Expected.h"

namespace amf {

class ClassAliases;

template <typename Decoder>
struct ReaderCore {
    ReaderCore(QByteArrayView data, const ClassAliases *aliases) : in(data), decoder(&in, aliases) {}

    base::Expected<Value> read()
    {
        const qsizetype start = in.pos();
        Value v = decoder.read();
        if (decoder.failed()) {
            in.setPos(start);
            return base::fail(decoder.error());
        }
        return v;
    }

    ByteInput in;
    Decoder decoder;
};

} // namespace amf
