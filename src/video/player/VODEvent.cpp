/*
 * Registers one Qt event type on first use, shared by VODEvent objects.
 */
#include "VODEvent.h"

QEvent::Type VODEvent::eventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}
