/*
 * Stores property values and records which names were changed through setProperty().
 */
#include "PropertyBag.h"

namespace meetingboard {

void PropertyBag::setProperty(const QString &name, const Value &value)
{
    auto it = m_values.find(name);
    // Must be worked out before the value is overwritten. A stored null counts as changed even
    // when the new value is null too.
    const bool changed = it == m_values.end() || it->isNullish() || !value::looselyEqual(*it, value);
    if (changed && !m_dirty.contains(name))
        m_dirty.append(name);
    if (it == m_values.end())
        m_values.insert(name, value);
    else
        *it = value;
}

Value PropertyBag::getProperty(const QString &name) const
{
    return m_values.value(name);
}

Value PropertyBag::getPropertyDefault(const QString &name, const Value &fallback) const
{
    // Uses the virtual getProperty(), so a subclass's lookup applies here as well.
    const Value v = getProperty(name);
    return value::truthy(v) ? v : fallback;
}

QStringList PropertyBag::getAllPropertys() const
{
    return m_values.keys();
}

} // namespace meetingboard
