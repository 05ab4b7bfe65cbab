#pragma once
// The board's selection: which shapes are selected, the editor shown for
// them, the move of one shape by the pointer and the arrow-key nudge, with
// the updates and echo suppressions these moves cause.
#include "ISelectionManager.h"

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <memory>

class QGraphicsItem;

namespace meetingboard {

class IBoard;
class IBoardConnection;
class IWhiteboardEditor;

class SelectionManager : public ISelectionManager {
public:
    // `connection` gets the batch moves; Shift is read from the board's key table.
    SelectionManager(IBoard *board, IBoardConnection *connection, QGraphicsItem *editorArea);
    ~SelectionManager() override;

    QList<ShapePtr> selectedShapes() const override { return m_selection; }
    bool isSelected(const ShapeRef *shape) const override;
    bool areShapesSameType() const override;
    bool isDragging() const override { return !m_drags.isEmpty(); }
    void refocus() override;
    void focusSingleShape(const ShapePtr &shape) override;
    void focusMultiple(const QList<ShapePtr> &shapes) override;
    void addShapeToFocus(const ShapePtr &shape) override;
    void startSingleDrag(const ShapePtr &shape) override;
    void releaseDrag() override;
    void handleMouseMove(const QPointF &onRuntimeLayer) override;
    void disposeEditor() override;
    void removeShapeFromFocus(const ShapePtr &shape) override;

    // Up, Down, Left or Right (Qt key codes): moves the selection by 1, or 10 with Shift.
    void keyNavigate(int key);
    void moveSelection(double dx, double dy);
    IWhiteboardEditor *shownEditor() const { return m_lastEditor; }
    // The board's editor of that name; the first time, it is hidden and put
    // into the editor area.
    IWhiteboardEditor *getEditor(const QString &name);
    static QRectF groupBounds(const QList<ShapePtr> &shapes);

private:
    struct Drag {
        ShapePtr shape;
        double xo, yo;
    };
    void hideEditor(bool tellBar);
    void selectionChanged();

    IBoard *m_board;
    IBoardConnection *m_connection;
    QGraphicsItem *m_editorArea;
    QList<ShapePtr> m_selection;
    IWhiteboardEditor *m_lastEditor = nullptr;
    QList<Drag> m_drags;
};

} // namespace meetingboard
