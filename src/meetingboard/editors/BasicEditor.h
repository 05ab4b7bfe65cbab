#pragma once
// "BasicEditor", the group editor: a glowing box around two or more selected
// shapes. Dragging the box moves them all locally; the release registers the
// moved slots for echo suppression and sends one batch move ("bm") by the
// group's displacement, also when it is (0, 0).
#include "IWhiteboardEditor.h"

class QGraphicsRectItem;

namespace meetingboard {

class BasicEditor : public IWhiteboardEditor {
public:
    explicit BasicEditor(IBoard *owner);

    void onMouseUp() override;
    QString getName() const override { return QStringLiteral("BasicEditor"); }
    void onSelect(const ShapePtr &) override {}
    void onSelectMultiple(const QList<ShapePtr> &shapes) override;
    void onDeselect() override { clear(); }
    void clear() override;
    void onMouseMove() override;
    bool onMouseDown() override;
    bool inDrag() const override { return _inDrag; }
    QList<ShapePtr> shapes() const override { return _shapes; }
    QRectF box() const;

private:
    QList<ShapePtr> _shapes;
    QGraphicsRectItem *m_box;
    bool _inDrag = false;
    double xo = 0, yo = 0, ox = 0, oy = 0;
};

} // namespace meetingboard
