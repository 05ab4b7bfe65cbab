/*
 * Builds, copies and prints the base event; copying and printing read just the three constructor
 * values, not the dispatch state.
 */
#include "MarkupEvent.h"

namespace markup {

MarkupEvent::MarkupEvent(QString type, bool bubbles, bool cancelable)
    : m_type(std::move(type)), m_bubbles(bubbles), m_cancelable(cancelable)
{
}

std::unique_ptr<MarkupEvent> MarkupEvent::clone() const
{
    // The copy therefore starts with no target, phase None and nothing stopped or prevented.
    return std::make_unique<MarkupEvent>(m_type, m_bubbles, m_cancelable);
}

QString MarkupEvent::toString() const
{
    return QStringLiteral("[Event type=\"%1\" bubbles=%2 cancelable=%3]")
        .arg(m_type, m_bubbles ? QStringLiteral("true") : QStringLiteral("false"),
             m_cancelable ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace markup
