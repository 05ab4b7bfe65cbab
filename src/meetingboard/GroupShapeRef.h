#pragma once
// Several selected shapes of one tool treated as one by an option bar. Its
// sID is "null" and its own bag stays empty; `gpropertyBag` reads and writes
// the members.
#include "GroupPropertyBag.h"
#include "ShapeRef.h"

namespace meetingboard {

class GroupShapeRef : public ShapeRef {
public:
    explicit GroupShapeRef(QList<ShapePtr> members);

    const QList<ShapePtr> &members() const { return m_members; }
    GroupPropertyBag gpropertyBag;

    // Each runs the same operation on every member, in list order.
    void redraw() override;
    void save(bool redraw = true) override;
    void saveWithoutSync(bool redraw = true) override;

private:
    QList<ShapePtr> m_members;
};

} // namespace meetingboard
