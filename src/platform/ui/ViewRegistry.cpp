/*
 * Maps class names to functions that build views; a name added twice keeps the later function, and
 * a missing or empty function gives null.
 */
#include "ViewRegistry.h"

#include "View.h"

namespace ui {

ViewRegistry &ViewRegistry::instance()
{
    static ViewRegistry registry;
    return registry;
}

void ViewRegistry::add(const QString &className, Factory factory)
{
    m_factories.insert(className, std::move(factory));
}

View *ViewRegistry::create(const QString &className) const
{
    const auto it = m_factories.constFind(className);
    if (it == m_factories.cend() || !*it)
        return nullptr;
    return (*it)();
}

} // namespace ui
