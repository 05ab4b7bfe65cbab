// Feeds arbitrary bytes to both sides of the remoting envelope: a gateway's
// answer as the client reads it, and a request as the test gateway reads it.
// Neither may crash or read past the bytes; a request that decodes must
// encode again.
#include "remoting/RemotingEnvelope.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)remoting::RemotingEnvelope::decodeAnswer(bytes);
    const auto request = remoting::RemotingEnvelope::decodeRequest(bytes);
    if (request) {
        const QByteArray again = remoting::RemotingEnvelope::encodeRequest(*request);
        if (!remoting::RemotingEnvelope::decodeRequest(again))
            __builtin_trap();
    }
    return 0;
}
