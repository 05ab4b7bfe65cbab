/*
 * Carries a value chosen in an option bar into the held shape's properties and saves it.
 * updateValue and updateWithNoLocalSync share one write step and differ only in how a group is
 * saved; a single shape takes the same path from either. With no shape held, nothing is written
 * and the focus stays put.
 */
#include "WhiteboardMenuBar.h"

#include "GroupShapeRef.h"
#include "IBoard.h"

#include <QHBoxLayout>

namespace meetingboard {

WhiteboardMenuBar::WhiteboardMenuBar(QWidget *parent) : QWidget(parent), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(4, 0, 4, 0);
}

void WhiteboardMenuBar::write(const QString &name, const Value &value, bool groupAtOnce, bool refocus)
{
    const ShapePtr shape = m_shape; // writing may make the bar let go of it
    if (!shape)
        return;
    if (auto *group = dynamic_cast<GroupShapeRef *>(shape.get())) {
        group->gpropertyBag.setProperty(name, value);
        if (groupAtOnce)
            group->save(true);
        else
            group->saveWithoutSync(true);
    } else {
        shape->propertyBag().setProperty(name, value);
        shape->saveWithoutSync(true);
    }
    // fixFocus reads m_shape, not the local copy, so no board is focused if the bar let go during
    // the write.
    if (refocus)
        fixFocus();
}

void WhiteboardMenuBar::updateValue(const QString &name, const Value &value, bool refocus)
{
    write(name, value, true, refocus);
}

void WhiteboardMenuBar::updateWithNoLocalSync(const QString &name, const Value &value, bool refocus)
{
    write(name, value, false, refocus);
}

void WhiteboardMenuBar::fixFocus()
{
    if (m_shape && m_shape->_owner)
        m_shape->_owner->forceFocus();
}

} // namespace meetingboard
