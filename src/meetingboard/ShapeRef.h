#pragma once
// One shape as the server knows it: its id, its tool, its display node and
// its values. Values that arrive before the shape's type wait, in order,
// until the type is known.
#include "BoardEvent.h"
#include "CallDelay.h"
#include "PropertyBag.h"

#include <QList>
#include <QString>
#include <utility>

namespace meetingboard {

class DisplayNode;
class IBoard;
class WhiteboardTool;

class ShapeRef : public std::enable_shared_from_this<ShapeRef> {
public:
    // Property ids beyond this are no tool's: they are dropped, also before
    // the type is known, so the pending list stays small.
    static constexpr int kMaxPropertyId = 63;

    explicit ShapeRef(QString sID = QString());
    virtual ~ShapeRef();
    ShapeRef(const ShapeRef &) = delete;
    ShapeRef &operator=(const ShapeRef &) = delete;

    QString sID;
    // The id of the shape's tool; -1 until the type is known.
    int shapeType = -1;
    DisplayNode *sprite = nullptr;
    bool isDrawn = false;
    IBoard *_owner = nullptr;

    PropertyBag &propertyBag() { return m_bag; }
    const PropertyBag &propertyBag() const { return m_bag; }
    // The shape's tool, or null while the type is not known.
    WhiteboardTool *tool() const { return m_tool; }

    // Stores the type and its tool's property list, then replays the values
    // that waited for it, in their order.
    void setShapeType(int toolId, WhiteboardTool *tool);
    // Sets property `id` (a whole number) to `value`. Answers the property's
    // name, or an empty text while the type is not known (the pair waits) or
    // when the tool has no such property.
    QString setProperty(double id, const Value &value);
    // The type is known and every required property has a value.
    bool canDraw() const;
    int pendingCount() const { return int(m_pending.size()); }

    virtual void redraw();
    // Sends the dirty properties at once ("u"), registering nothing.
    virtual void save(bool redraw = true);
    // Redraws now and sends through the shape's debounce, registering every
    // sent slot for echo suppression.
    virtual void saveWithoutSync(bool redraw = true);

protected:
    // The "u" records of the dirty names that the tool knows; with `slotNames`,
    // also their slot names.
    QList<Value> dirtyRecords(QStringList *slotNames) const;

private:
    void realSave(bool redraw);

    PropertyBag m_bag;
    WhiteboardTool *m_tool = nullptr;
    QList<std::pair<int, Value>> m_pending;
    CallDelay m_delay;
};

} // namespace meetingboard
