/*
 * Forwards redraws and saves to each member in turn, and takes its owner and tool type from the
 * first.
 */
#include "GroupShapeRef.h"

namespace meetingboard {

// The class declares the bag before m_members, so the bag copies the list before it is moved from;
// swapping those declarations would hand it a moved-from list.
GroupShapeRef::GroupShapeRef(QList<ShapePtr> members)
    : ShapeRef(QStringLiteral("null")), gpropertyBag(members), m_members(std::move(members))
{
    if (!m_members.isEmpty()) {
        _owner = m_members.first()->_owner;
        shapeType = m_members.first()->shapeType;
    }
}

void GroupShapeRef::redraw()
{
    for (const ShapePtr &s : m_members)
        s->redraw();
}

void GroupShapeRef::save(bool redraw)
{
    for (const ShapePtr &s : m_members)
        s->save(redraw);
}

void GroupShapeRef::saveWithoutSync(bool redraw)
{
    for (const ShapePtr &s : m_members)
        s->saveWithoutSync(redraw);
}

} // namespace meetingboard
