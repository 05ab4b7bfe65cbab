/*
 * Keeps resize handlers in subscription order and runs them on request. Adding a key again
 * replaces its handler and moves it to the end.
 */
#include "LayoutContainer.h"

#include <algorithm>

void LayoutContainer::addResizeHandler(const void *key, std::function<void()> handler)
{
    removeResizeHandler(key);
    m_handlers.push_back({key, std::move(handler)});
}

void LayoutContainer::removeResizeHandler(const void *key)
{
    std::erase_if(m_handlers, [key](const Handler &h) { return h.key == key; });
}

bool LayoutContainer::hasResizeHandler(const void *key) const
{
    return std::any_of(m_handlers.begin(), m_handlers.end(), [key](const Handler &h) { return h.key == key; });
}

void LayoutContainer::notifyResized()
{
    // A handler may unsubscribe (itself or another) while this runs.
    const std::vector<Handler> handlers = m_handlers;
    for (const Handler &h : handlers) {
        // The key is looked up again because the copy still holds handlers that an earlier one
        // removed.
        if (hasResizeHandler(h.key))
            h.run();
    }
}
