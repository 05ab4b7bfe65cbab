// Arbitrary bytes to the Bridge decoder: no crash, and the pieces give the
// same lines as the whole.
#include "../steno_caseview/SplitFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const SplitFeed feed(data, size, &StenoDataProcessor::bridgeDataHandler);
    if (!feed.same())
        __builtin_trap();
    return 0;
}
