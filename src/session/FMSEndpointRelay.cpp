// Transcript relay and server notices.
#include "session/FMSEndpoint.h"

#include "rtmp/Stream.h"
#include "session/DepoEvent.h"
#include "session/MeetingEvent.h"
#include "session/SessionText.h"
#include "session/ValueRules.h"

#include <cmath>
#include <limits>

using namespace session;

namespace {

const QString kNoRecordableStreams = QStringLiteral("Recording did not start. Unable to find any recordable streams.");

// A transcript time given as an integer or a double (or a numeric text),
// as a 32-bit integer; nothing for anything else.
std::optional<qint32> transcriptTime(const amf::Value &v)
{
    const double d = numberValue(v);
    if (!std::isfinite(d) || d < double(std::numeric_limits<qint32>::min()) || d > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(std::trunc(d));
}

} // namespace

void FMSEndpoint::setKickBool(const amf::Value &message)
{
    b_IntentionalDisconnect = true;
    if (!message.isNullish())
        s_DisconnectMsg = message.toString();
}

void FMSEndpoint::receiveRecordingDelay(const amf::Value &seconds)
{
    raise(MeetingEvent(MeetingEvent::RECORDING_DELAY, SessionEvent::numberText(numberValue(seconds))));
}

void FMSEndpoint::receiveServerMessage(const amf::Value &message, const amf::Value &kind)
{
    const QString text = stripHTML(message.toString());
    if (!b_UserHasConnected || numberValue(kind) == 1)
        return;
    if (isStandard()) {
        a_AlertHistory.append({text, QDateTime::currentDateTime()});
        raise(MeetingEvent(MeetingEvent::ALERT_NEW, text));
    } else if (isDeposition() && text == kNoRecordableStreams) {
        raise(MeetingEvent(MeetingEvent::ALERT_NEW, text));
    }
}

void FMSEndpoint::receiveRecordingStatus(const amf::Value &recording)
{
    b_isRecording = flagValue(recording);
    raise(MeetingEvent(MeetingEvent::RECORDING_STATUS, SessionEvent::flagText(b_isRecording)));
}

void FMSEndpoint::onMetaData(const amf::Value &metaData)
{
    const amf::Value &info = metaData.unwrapped();
    if (info[u"Audio"].toString() != QLatin1String("VOIP"))
        return;
    const QString id = info[u"UserID"].toString();
    const QString transmit = info[u"Transmit"].toString();
    if (transmit == QLatin1String("Send")) {
        m_glow.insert(id, true);
        raise(MeetingEvent(MeetingEvent::WEBCAM_VOIP_STARTED, id));
    } else if (transmit == QLatin1String("Stop")) {
        m_glow.insert(id, false);
        raise(MeetingEvent(MeetingEvent::WEBCAM_VOIP_ENDED, id));
    }
}

void FMSEndpoint::addLine(const amf::Value &line)
{
    if (canReceiveSteno)
        raise(DepoEvent(DepoEvent::ADD_LINE, line));
}

void FMSEndpoint::rmvLine()
{
    if (canReceiveSteno)
        raise(DepoEvent(DepoEvent::RMV_LINE, amf::Value::record()));
}

void FMSEndpoint::clearAllSteno()
{
    if (canReceiveSteno)
        raise(DepoEvent(DepoEvent::CLEAR_STENO, amf::Value::record()));
}

void FMSEndpoint::globReplace(const amf::Value &oldText, const amf::Value &newText)
{
    if (canReceiveSteno)
        raise(DepoEvent(DepoEvent::BRIDGE_GLOBAL_REPLACE,
                        amf::Value::record({{"oldVal", oldText.toString()}, {"newVal", newText.toString()}})));
}

void FMSEndpoint::bulkReplace(const amf::Value &start, const amf::Value &end, const amf::Value &lines)
{
    if (!canReceiveSteno)
        return;
    const std::optional<qint32> from = transcriptTime(start);
    const std::optional<qint32> to = transcriptTime(end);
    if (!from || !to || !lines.unwrapped().isList()) {
        trace(QStringLiteral("FMSEndpoint bulkReplace: start %1, end %2, lines %3; dropped")
                  .arg(amf::typeName(start.type()), amf::typeName(end.type()), amf::typeName(lines.type())));
        return;
    }
    raise(DepoEvent(DepoEvent::BRIDGE_SECTIONAL_REPLACE,
                    amf::Value::record({{"start", int(*from)}, {"end", int(*to)}, {"data", lines.unwrapped()}})));
}

void FMSEndpoint::beginTechHelpSession(const amf::Value &list)
{
    const QList<amf::Value> &items = list.unwrapped().items();
    if (items.isEmpty())
        return;
    const QString name = items.size() > 1 ? items.at(1).toString() : QStringLiteral("Support Staff");
    raise(DepoEvent(DepoEvent::BEGIN_TECH_HELP,
                    amf::Value::record({{"s_TechHelpPath", items.at(0).toString()}, {"s_TechUserName", name}})));
}

double FMSEndpoint::getDemoVideoTime() const
{
    if (!isDemoVideoPlaying)
        return 0;
    // Where the demo video is now, in whole seconds as the state carries it;
    // where it was last started or paused while nothing has played yet.
    if (const rtmp::Stream *s = m_streams.value(kDemoStream))
        return std::trunc(s->time());
    return m_demoVideoTime;
}
