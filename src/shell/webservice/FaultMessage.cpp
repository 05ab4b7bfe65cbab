/*
 * Picks the notice by comparing the whole fault string, letter case included, with the two refusal
 * texts first. A match returns early, so `report` stays false and the fault detail is not used.
 */
#include "FaultMessage.h"

#include "WebServiceHost.h"

namespace {

const QString kBundle = QStringLiteral("myResources");

} // namespace

FaultMessage FaultMessage::translate(const remoting::RemotingFault &fault, const WebServiceHost &host)
{
    FaultMessage out;
    if (fault.faultString == QLatin1String(kAdminRefusal)) {
        out.event.alertMsg = host.resourceText(kBundle, QStringLiteral("MeetingAdmin2244"));
        out.event.adminClassError = true;
        return out;
    }
    if (fault.faultString == QLatin1String(kHostRefusal)) {
        out.event.alertMsg = host.resourceText(kBundle, QStringLiteral("MeetingHost3512"));
        out.event.hostClassError = true;
        return out;
    }
    const bool sendFailed = fault.faultString == QLatin1String(remoting::kSendFailed);
    // With no "#" the piece is the whole detail: "a#b#17" gives "17", "timeout" gives "timeout".
    const QString lastPiece = fault.faultDetail.section(u'#', -1);
    out.event.alertMsg = (sendFailed ? host.resourceText(kBundle, QStringLiteral("MeetingHost3513")) : fault.faultString)
        + QStringLiteral("\n\nError Details: #") + lastPiece;
    out.report = !sendFailed;
    return out;
}
