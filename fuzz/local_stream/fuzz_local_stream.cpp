// Arbitrary bytes to the front of the stream host's feed: no crash, the
// header stays under its cap, and a split at any byte gives the same fields
// and the same transcript bytes as the whole (restarts aside).
#include "realtime/LocalStreamReader.h"

#include <QByteArray>

namespace {
struct Outcome {
    QByteArray stream;
    QString sess, second, version;
    bool stopped = false; // refusal or error
    bool restarted = false;
};

void feed(LocalStreamReader &r, QByteArrayView packet, Outcome &out)
{
    if (out.stopped) {
        return;
    }
    const LocalStreamReader::Step s = r.read(packet);
    switch (s.kind) {
    case LocalStreamReader::Step::Restart:
        out.restarted = true;
        feed(r, packet.sliced(s.start), out);
        return;
    case LocalStreamReader::Step::Refused:
    case LocalStreamReader::Step::Error:
        out.stopped = true;
        return;
    case LocalStreamReader::Step::NeedMore:
        return;
    case LocalStreamReader::Step::Stream:
        out.stream += packet.sliced(s.start).toByteArray();
        return;
    }
}

Outcome run(QByteArrayView bytes, qsizetype cut)
{
    LocalStreamReader r;
    Outcome out;
    feed(r, bytes.first(cut), out);
    feed(r, bytes.sliced(cut), out);
    out.sess = r.sessionId();
    out.second = r.secondField();
    out.version = r.hostVersion();
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    const QByteArrayView bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const qsizetype cut = qsizetype(data[0]) % (bytes.size() + 1);
    const Outcome whole = run(bytes, bytes.size());
    const Outcome split = run(bytes, cut);
    if (whole.sess.size() > LocalStreamReader::kMaxHeader) {
        __builtin_trap();
    }
    // Restarts, refusals and errors are judged per read and may differ.
    if (whole.restarted || split.restarted || whole.stopped || split.stopped || bytes.contains("Invalid password sent")) {
        return 0;
    }
    if (whole.stream != split.stream || whole.sess != split.sess || whole.second != split.second
        || whole.version != split.version) {
        __builtin_trap();
    }
    return 0;
}
