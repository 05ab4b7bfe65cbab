#pragma once
// "blankEditor", the freehand strokes' editor: a glow and a move area the
// size of the stroke's drawn bounds; no resizing.
#include "EditorParts.h"
#include "IWhiteboardEditor.h"

namespace meetingboard {

class BlankEditor : public IWhiteboardEditor {
public:
    explicit BlankEditor(IBoard *owner);

    void onMouseUp() override {}
    QString getName() const override { return QStringLiteral("blankEditor"); }
    void onSelect(const ShapePtr &shape) override;
    void onDeselect() override;
    void clear() override { m_area.erase(); }
    void onMouseMove() override {}
    bool onMouseDown() override;
    bool inDrag() const override { return false; }
    QList<ShapePtr> shapes() const override;

private:
    ShapePtr _shape;
    editor::HitArea m_area;
};

} // namespace meetingboard
