/*
 * Builds the fault notice and its one-line text form; the constructor leaves the token null, so
 * whoever ties the notice to a call sets it afterwards.
 */
#include "AMFErrorEvent.h"

AMFErrorEvent::AMFErrorEvent(QString type, QString alertMsg_, bool criticalError_, bool hostClassError_,
                             bool adminClassError_, bool bubbles_, bool cancelable_)
    : alertMsg(std::move(alertMsg_)),
      criticalError(criticalError_),
      hostClassError(hostClassError_),
      adminClassError(adminClassError_),
      bubbles(bubbles_),
      cancelable(cancelable_),
      m_type(std::move(type))
{
}

QString AMFErrorEvent::toString() const
{
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    // All seven texts go into one arg() call, so a "%1" inside the message is not itself replaced.
    return QStringLiteral("[AMFErrorEvent type=\"%1\" alertMsg=\"%2\" criticalError=%3 hostClassError=%4 "
                          "adminClassError=%5 bubbles=%6 cancelable=%7]")
        .arg(m_type, alertMsg, flag(criticalError), flag(hostClassError), flag(adminClassError), flag(bubbles),
             flag(cancelable));
}
