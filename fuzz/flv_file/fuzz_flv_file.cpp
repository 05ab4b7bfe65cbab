// An FLV file from arbitrary bytes: its tags read or it fails naming where;
// tags that read are no larger than the file.
#include "FlvFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto tags = FlvFile::parse(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!tags)
        return 0;
    qsizetype total = 0;
    for (const rtmp::FlvTag &t : *tags) {
        total += t.data.size();
        (void)rtmp::FlvTag::codecName(t.type, t.codecId());
        (void)t.toString();
    }
    if (total > qsizetype(size))
        __builtin_trap();
    return 0;
}
