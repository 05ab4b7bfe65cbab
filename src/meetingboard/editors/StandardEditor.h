#pragma once
// "standardEditor", the hook editor of the Rectangle, Circle, Triangle,
// Polygon and Wedge shapes: eight hooks around the shape's box that resize
// it (Shift squares it), a filled hit area that moves it, and a glow on the
// shape. A hook drag changes the bag and redraws the shape on every move
// step and sends one update ("u", at once) at the release. The image, stamp
// and text editors are this editor with other rules (minimum sizes, the
// picture's aspect ratio, no squares, no glow).
#include "EditorParts.h"
#include "IWhiteboardEditor.h"

#include <array>

class QGraphicsEllipseItem;

namespace meetingboard {

class StandardEditor : public IWhiteboardEditor {
public:
    // The hooks in their stacking order (and the text editor's centre hook).
    enum Hook { TopLeft, MiddleLeft, BottomLeft, TopMiddle, TopRight, RightMiddle, RightBottom, MiddleBottom, Center, NoHook };

    explicit StandardEditor(IBoard *owner);

    void onMouseUp() override;
    QString getName() const override { return QStringLiteral("standardEditor"); }
    void onSelect(const ShapePtr &shape) override;
    void onDeselect() override;
    void clear() override;
    void onMouseMove() override;
    bool onMouseDown() override;
    bool inDrag() const override { return _inDrag; }
    QList<ShapePtr> shapes() const override;

    // The hook a press at `local` (editor coordinates) lands on, or NoHook.
    Hook hookAt(const QPointF &local) const;
    // The point a hook marks, in editor coordinates (its centre).
    QPointF hookPoint(Hook hook) const;
    // A press on a hook: the hook drag starts.
    void dragHook(Hook hook);
    Hook dragNode() const { return _dragNode; }

protected:
    // Shape-specific rules of the editors built on this one.
    double m_minWidth = 0;
    double m_minHeight = 0;
    bool m_squares = true;
    bool m_glow = true;
    // The hit area takes presses only on its outlines (the text editor's
    // inside belongs to the text field).
    bool m_outlinesOnly = false;

    // The square's factor: height per width (`fromWidth`) or width per height.
    virtual double squareFactor(bool fromWidth) const;
    virtual bool wantsGlow(const ShapePtr &) const { return m_glow; }
    // A press inside the box that the hit area does not take.
    virtual bool pressInside(const QPointF &) { return false; }
    virtual void afterMoveStep() {}
    virtual void afterRelease() {}
    void positionHooks();
    void hitAreaDown();

    ShapePtr _shape;
    bool _inDrag = false;
    Hook _dragNode = NoHook;
    std::array<QGraphicsRectItem *, 8> m_hooks{};
    QGraphicsEllipseItem *m_centerHook = nullptr;
    editor::HitArea _hitArea;

private:
    QPointF pointer() const;
    QPointF local() const;
    int X(double v) const;
    int Y(double v) const;
    void handleWidth();
    void handleHeight();
    void handleXWidth();
    void handleYHeight();
    void correctWidthShift();
    void correctHeightShift();
};

} // namespace meetingboard
