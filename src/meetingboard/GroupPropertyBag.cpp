/*
 * Holds no values itself: calls pass straight through to the members' own bags, so an empty group
 * ignores writes and answers reads with a default Value, the fallback or an empty list.
 */
#include "GroupPropertyBag.h"

#include "ShapeRef.h"

namespace meetingboard {

void GroupPropertyBag::setProperty(const QString &name, const Value &value)
{
    for (const ShapePtr &s : m_members)
        s->propertyBag().setProperty(name, value);
}

Value GroupPropertyBag::getProperty(const QString &name) const
{
    // Later members are not consulted, even when their values differ.
    return m_members.isEmpty() ? Value() : m_members.first()->propertyBag().getProperty(name);
}

Value GroupPropertyBag::getPropertyDefault(const QString &name, const Value &fallback) const
{
    return m_members.isEmpty() ? fallback : m_members.first()->propertyBag().getPropertyDefault(name, fallback);
}

QStringList GroupPropertyBag::getAllPropertys() const
{
    return m_members.isEmpty() ? QStringList() : m_members.first()->propertyBag().getAllPropertys();
}

} // namespace meetingboard
