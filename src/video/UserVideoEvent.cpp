/*
 * Builds the tile event under one Qt event type, registered on first use and then reused.
 */
#include "UserVideoEvent.h"

UserVideoEvent::UserVideoEvent(QString type, QString data)
    : QEvent(eventType()), m_type(std::move(type)), m_data(std::move(data))
{
}

QEvent::Type UserVideoEvent::eventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}
