// Arbitrary bytes to the caseview decoder: no crash, the pieces give the
// same lines as the whole, and every stored line ends with a line break and
// carries a time and a line number.
#include "SplitFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const SplitFeed feed(data, size, &StenoDataProcessor::processCaseview);
    if (!feed.same())
        __builtin_trap();
    for (const LineObject &l : feed.whole.docData()) {
        if (!l.rawdata().endsWith(u'\n') || !l.hasTimestamp() || l.lnum() == 0)
            __builtin_trap();
    }
    return 0;
}
