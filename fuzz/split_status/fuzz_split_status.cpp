// Feeds arbitrary bytes to the split-status reader, whole and cut in pieces of
// every size the input picks: both ways must report the same percentages and
// outcome, every percentage lies between 0 and 100, and nothing completes
// unless the answer ended.
#include "exhibits/SplitStatusReader.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Run {
    QList<double> percentages;
    SplitStatusReader::Outcome outcome = SplitStatusReader::Outcome::Running;
};

Run readAll(QByteArrayView bytes, qsizetype piece)
{
    SplitStatusReader reader;
    Run run;
    for (qsizetype at = 0; at < bytes.size() && run.outcome == SplitStatusReader::Outcome::Running; at += piece) {
        const auto step = reader.read(bytes.sliced(at, qMin(piece, bytes.size() - at)));
        run.percentages += step.percentages;
        run.outcome = step.outcome;
    }
    if (run.outcome == SplitStatusReader::Outcome::Running) {
        const auto step = reader.finish();
        run.percentages += step.percentages;
        run.outcome = step.outcome;
    }
    return run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype piece = qsizetype(data[0] % 17) + 1;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const Run whole = readAll(bytes, qMax<qsizetype>(1, bytes.size()));
    const Run cut = readAll(bytes, piece);
    if (whole.outcome != cut.outcome || whole.percentages != cut.percentages)
        __builtin_trap();
    for (double p : whole.percentages) {
        if (!(p >= 0 && p <= 100))
            __builtin_trap();
    }
    if (whole.outcome == SplitStatusReader::Outcome::Running)
        __builtin_trap();
    return 0;
}
