#pragma once
// A selection editor: the overlay drawn over the selected shape (or around a
// group) in the editor area. It marks the selection, resizes the shape by its
// hooks, moves it by its move area and moves a group as one. The board keeps
// one instance of each under its name; the selection manager places it,
// passes it the pointer's move steps and releases, and takes it down.
#include "../BoardEvent.h"

#include <QGraphicsItem>
#include <QString>

namespace meetingboard {

class IBoard;

class IWhiteboardEditor : public QGraphicsItem {
public:
    explicit IWhiteboardEditor(IBoard *owner) : m_owner(owner) { setVisible(false); }

    // The release: ends a drag the editor started and sends its result.
    virtual void onMouseUp() = 0;
    virtual QString getName() const = 0;
    virtual void onSelect(const ShapePtr &shape) = 0;
    // Takes the overlay down and undoes what onSelect did to the shape.
    // A drag under way survives (the editor is re-placed after every redraw).
    virtual void onDeselect() = 0;
    virtual void clear() = 0;
    // The move step of a drag the editor started.
    virtual void onMouseMove() = 0;
    // The group editor's selection; the others ignore it.
    virtual void onSelectMultiple(const QList<ShapePtr> &) {}
    // A press at the board's pointer: true when the editor takes it (a hook
    // or its move area), false when it falls through to the board.
    virtual bool onMouseDown() = 0;
    virtual bool inDrag() const = 0;
    virtual QList<ShapePtr> shapes() const = 0;

    QRectF boundingRect() const override { return {}; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

protected:
    IBoard *m_owner;
};

} // namespace meetingboard
