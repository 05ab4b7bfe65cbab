// Server calls into a joined deposition endpoint from arbitrary bytes: the
// first byte picks the call, the rest decodes as AMF0 arguments. No call may
// crash, and an update whose arguments never mention the user's own id
// leaves the user's own rights as they were.
#include "amf/Amf0Reader.h"
#include "amf/AmfJson.h"
#include "session/EndpointHost.h"
#include "session/FMSEndpoint.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>

namespace {

class NoHost : public session::EndpointHost {
public:
    void announceApplicationEvent(const QString &) override {}
    void connectionFailed() override {}
};

QString rights(const FMSEndpoint &e)
{
    return QStringLiteral("%1%2%3%4%5%6%7%8%9%10%11")
        .arg(e.canDownload).arg(e.canDownloadSubmitted).arg(e.canExhibit).arg(bool(e.canReceiveSteno))
        .arg(e.canExportSteno).arg(e.canGroupChat).arg(e.canReceiveAudio).arg(e.canReceiveVideo)
        .arg(e.hasSWAudio()).arg(e.hasSWVideo()).arg(e.s_DownloadRestrictType);
}

// Whether any value inside reads as the text "me" (the user's own id).
bool mentions(const amf::Value &v, int depth)
{
    if (depth > 64)
        return true;
    const amf::Value &u = v.unwrapped();
    for (const auto &m : u.members())
        if (mentions(m.second, depth + 1))
            return true;
    for (const amf::Value &item : u.items())
        if (mentions(item, depth + 1))
            return true;
    for (const auto &[key, value] : u.entries())
        if (mentions(key, depth + 1) || mentions(value, depth + 1))
            return true;
    return u.toString() == QLatin1String("me");
}

bool mentionsOwnId(const QList<amf::Value> &args)
{
    for (const amf::Value &a : args)
        if (amf::expandedSize(a, 10000) >= 10000 || mentions(a, 0))
            return true; // too large to look through counts as naming the user
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_meeting_calls";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("tell.session.debug=false"));
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    const QStringList &names = FMSEndpoint::serverCallNames();
    const QString call = names.at(data[0] % names.size());

    QList<amf::Value> args;
    QByteArrayView rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    while (!rest.isEmpty() && args.size() < 12) {
        qsizetype used = 0;
        auto v = amf::decodeAmf0(rest, &used);
        if (!v || used <= 0)
            break;
        args.append(*v);
        rest = rest.sliced(used);
    }

    NoHost host;
    FMSEndpoint e(&host, amf::Value::record());
    e.meetingType = QStringLiteral("Deposition");
    e.chatGroupID = 1;
    e.connectHandler(rtmp::StatusEvent::make(rtmp::code::ConnectSuccess, QStringLiteral("status")));
    e.receiveInitMeetVars(amf::Value::list(), amf::Value::record(), amf::Value::record(), amf::Value::record(), "me",
                          amf::Value::list(), true, true, false, "");
    const QString before = rights(e);
    amf::Value result;
    e.invoke(call, args, &result);
    static const QStringList updates{"singleUpdate", "bulkSingleUpdate", "receiveUpdateUser"};
    if (updates.contains(call) && !mentionsOwnId(args) && rights(e) != before)
        __builtin_trap();
    return 0;
}
