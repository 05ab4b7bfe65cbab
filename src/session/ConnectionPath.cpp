/*
 * Works out which media-server address to try next. The caller owns the counter and passes it back
 * on each call, so the place in the fallback order survives between calls while nothing is stored
 * here. Position 0 is the meeting's own default, and positions 1 to 5 are fixed protocol and port
 * pairs that are passed over when they repeat that default or do not suit the context.
 */
#include "session/ConnectionPath.h"

namespace session {

namespace {

const QString kRtmp = QStringLiteral("rtmp://");
const QString kRtmpt = QStringLiteral("rtmpt://");
const QString kRtmpe = QStringLiteral("rtmpe://");
const QString kRtmps = QStringLiteral("rtmps://");

struct Position {
    QString protocol;
    QString port;
};

enum class Verdict { Use, Skip, Fail };

} // namespace

QString defaultProtocol(const amf::Value &props)
{
    // An empty property gives "://", which equals none of the fixed protocols, so no later
    // position counts as a repeat of it.
    QString p = props[u"Meet_MSDefaultProtocol"].toString();
    if (!p.contains(QLatin1String("://")))
        p += QLatin1String("://");
    return p;
}

QString ConnectionPath::toString() const
{
    if (failed)
        return QStringLiteral("FAIL");
    return QStringLiteral("%1 (domain %2, %3 port %4)").arg(address, domain, protocol).arg(port);
}

ConnectionPath buildConnectionPath(const PathContext &ctx, int &counter)
{
    const amf::Value &props = ctx.meetingProperties;
    const QString defProto = defaultProtocol(props);
    const QString defPort = props[u"Meet_MSDefaultPort"].toString();
    const bool enc = ctx.requireEncryption;
    auto isDefault = [&](const QString &proto, const char *port) {
        return defProto == proto && defPort == QLatin1String(port);
    };

    // With default rtmp on port 1935 and no encryption, the first call uses position 0 and leaves
    // the counter at 1. The next call skips position 1 as a repeat, uses rtmp on port 80 and
    // leaves it at 3.
    for (;;) {
        Position pos;
        Verdict v = Verdict::Use;
        switch (counter) {
        case 0:
            pos = {defProto, defPort};
            if (enc && (defProto == kRtmp || defProto == kRtmpt))
                v = Verdict::Skip;
            break;
        case 1:
            pos = {kRtmp, QStringLiteral("1935")};
            if (enc || isDefault(kRtmp, "1935"))
                v = Verdict::Skip;
            break;
        case 2:
            pos = {kRtmp, QStringLiteral("80")};
            if (enc || isDefault(kRtmp, "80"))
                v = Verdict::Skip;
            break;
        case 3:
            pos = {kRtmpt, QStringLiteral("80")};
            if (enc || isDefault(kRtmpt, "80"))
                v = Verdict::Skip;
            break;
        case 4:
            pos = {kRtmpe, QStringLiteral("1935")};
            if (ctx.isIOS || isDefault(kRtmpe, "1935"))
                v = Verdict::Skip;
            break;
        case 5:
            pos = {kRtmps, QStringLiteral("443")};
            if (isDefault(kRtmps, "443"))
                v = Verdict::Fail;
            break;
        default:
            v = Verdict::Fail;
        }
        // The counter is not advanced here, so a further call with the same context fails again.
        if (v == Verdict::Fail) {
            ConnectionPath fail;
            fail.address = QStringLiteral("FAIL");
            return fail;
        }
        // Counts skipped and used positions alike; without it a skip would loop forever on the
        // same position.
        ++counter;
        if (v == Verdict::Skip)
            continue;

        ConnectionPath path;
        path.failed = false;
        path.protocol = pos.protocol;
        path.port = pos.port.toInt();
        const QString msDomain = props[u"Meet_MSDomain"].toString();
        const QString app = props[u"Meet_MSApplication"].toString();
        const QString meet = QString::number(ctx.meetingID);
        if (props[u"UseEdgeOrigin"].toBool() && !ctx.canHost) {
            path.domain = props[u"EdgeMSDomain"].toString();
            path.address = path.protocol + path.domain + u':' + QString::number(path.port) + QStringLiteral("/?rtmp://") + msDomain
                + u'/' + app + u'/' + meet;
        } else {
            path.domain = msDomain;
            path.address = path.protocol + msDomain + u':' + QString::number(path.port) + u'/' + app + u'/' + meet;
        }
        return path;
    }
}

} // namespace session
