#pragma once
// "lineEditor": two hooks on a line's ends. Dragging the start moves the
// origin and keeps the end where it was; dragging the end sets the size. No
// hit area and no glow (a line is moved by pressing the line itself). One
// update goes out at the release.
#include "IWhiteboardEditor.h"

class QGraphicsRectItem;

namespace meetingboard {

class LineEditor : public IWhiteboardEditor {
public:
    explicit LineEditor(IBoard *owner);

    void onMouseUp() override;
    QString getName() const override { return QStringLiteral("lineEditor"); }
    void onSelect(const ShapePtr &shape) override;
    void onDeselect() override { clear(); }
    void clear() override;
    void onMouseMove() override;
    bool onMouseDown() override;
    bool inDrag() const override { return m_dragNode != nullptr; }
    QList<ShapePtr> shapes() const override;

    QGraphicsRectItem *hook1() const { return m_hook1; }
    QGraphicsRectItem *hook2() const { return m_hook2; }

private:
    void placeEnd();

    ShapePtr _shape;
    QGraphicsRectItem *m_hook1;
    QGraphicsRectItem *m_hook2;
    QGraphicsRectItem *m_dragNode = nullptr;
};

} // namespace meetingboard
