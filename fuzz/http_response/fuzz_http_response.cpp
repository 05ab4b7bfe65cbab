// Feeds arbitrary bytes to the HTTP answer reader, whole and in pieces, with
// small caps: both ways must read the same, within the caps.
#include "remoting/HttpResponseReader.h"

#include <cstddef>
#include <cstdint>

using remoting::HttpResponse;
using remoting::HttpResponseReader;

namespace {

// What one pass leaves behind for comparison. The response is filled only after a Message result;
// otherwise it stays as default-constructed.
struct Read {
    HttpResponseReader::Result result;
    QString error;
    HttpResponse response;
};

Read readAll(QByteArrayView bytes, qsizetype piece, qsizetype maxHeader, qint64 maxBody)
{
    HttpResponseReader reader(maxHeader, maxBody);
    HttpResponseReader::Step step;
    qint64 used = 0;
    // Stops at the first result other than NeedMore, so bytes after a finished or failed answer
    // are not offered to the reader.
    for (qsizetype at = 0; at < bytes.size() && step.result == HttpResponseReader::Result::NeedMore; at += piece) {
        const QByteArrayView part = bytes.sliced(at, qMin(piece, bytes.size() - at));
        step = reader.read(part);
        if (step.used < 0 || step.used > part.size())
            __builtin_trap();
        // A reader that wants more must have taken the whole piece, since the loop moves on by a
        // full piece and would lose any bytes left over.
        if (step.result == HttpResponseReader::Result::NeedMore && step.used != part.size())
            __builtin_trap();
        used += step.used;
    }
    // The input ran out in the middle of an answer; finish() stands for the end of the stream and
    // settles the outcome.
    if (step.result == HttpResponseReader::Result::NeedMore)
        step = reader.finish();
    // The reader's own count must match the sum of the steps, and both caps must hold on failed
    // answers too.
    if (used != reader.bytesUsed() || reader.headerBytes() > maxHeader || reader.bodyBytes() > maxBody)
        __builtin_trap();
    Read out{step.result, step.error, {}};
    if (step.result == HttpResponseReader::Result::Message) {
        out.response = reader.takeResponse();
        if (out.response.body.size() != reader.bodyBytes() || out.response.status < 200 || out.response.status > 599)
            __builtin_trap();
    } else if (!step.error.startsWith(QLatin1String("HTTP answer: "))) {
        __builtin_trap();
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    // The first three bytes choose the run: pieces of 1 to 64 bytes, a header cap of 16 to 4096
    // and a body cap of 0 to 16320. A first byte of 65 gives pieces of 2.
    const qsizetype piece = 1 + data[0] % 64;
    const qsizetype maxHeader = 16 + qsizetype(data[1]) * 16;
    const qint64 maxBody = qint64(data[2]) * 64;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));
    const Read whole = readAll(bytes, qMax<qsizetype>(1, bytes.size()), maxHeader, maxBody);
    const Read parts = readAll(bytes, piece, maxHeader, maxBody);
    if (whole.result != parts.result || whole.error != parts.error || whole.response.status != parts.response.status
        || whole.response.fields != parts.response.fields || whole.response.body != parts.response.body)
        __builtin_trap();
    return 0;
}
