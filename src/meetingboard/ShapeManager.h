#pragma once
// The shapes of the board's current page. Every synced slot of the page
// object comes through sync(): a slot without "." is the shape's type (the
// tool id), a slot sID + "." + k is property k. A shape is drawn once its
// type and every required value are there, its node placed at the index of
// its depth. Shapes the user just created or pasted are selected as soon as
// they are drawn.
//
// Duties: ShapeManager.cpp (sync, drawing, depths), ShapeManagerFocus.cpp
// (staged selection, bounds, pointer presses, removal and clear).
#include "BoardEvent.h"
#include "BoardValue.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>

class QGraphicsItem;

namespace meetingboard {

class DisplayNode;
class IBoard;
class ISelectionManager;
class RuntimeLayer;

class ShapeManager {
public:
    ShapeManager(IBoard *board, RuntimeLayer *runtime, QGraphicsItem *editorLayer);
    ~ShapeManager();
    ShapeManager(const ShapeManager &) = delete;
    ShapeManager &operator=(const ShapeManager &) = delete;

    void sync(const QString &slot, const Value &value);
    void updateAfterSync();
    void removeShape(const ShapePtr &shape);
    void clear();
    void stagedFocus(const QString &sID);
    void stagedFocusMultiple(const QStringList &sIDs);
    void resetBounds(bool grow = false);
    // The pointer was released on the board.
    void handleClick();
    void onMouseMove(const QPointF &onRuntimeLayer);
    // A press on a shape's node.
    void handleNodePress(DisplayNode *node, bool onNodeItself, bool onTextField, bool shift);

    ShapePtr getShape(const QString &sID) const { return m_shapes.value(sID); }
    const QList<ShapePtr> &getShapes() const { return m_order; }
    RuntimeLayer *getStage() const { return m_runtime; }
    QGraphicsItem *editorLayer() const { return m_editor; }
    double getWidth() const;
    double getHeight() const;
    IBoard *getManager() const { return m_board; }
    ISelectionManager *getSelectionManager() const;
    int changedCount() const { return int(m_changed.size()); }

private:
    ShapePtr shapeFor(const QString &sID);
    void syncType(const QString &sID, const Value &value);
    void syncProperty(const QString &sID, const QString &key, const Value &value);
    void drawShape(const ShapePtr &shape);
    void markChanged(const ShapePtr &shape);
    void checkStaged();
    void dispatchShapeEvent(const QString &type, const ShapePtr &shape);

    IBoard *m_board;
    RuntimeLayer *m_runtime;
    QGraphicsItem *m_editor;
    QHash<QString, ShapePtr> m_shapes;
    QList<ShapePtr> m_order;
    QList<ShapePtr> m_changed;
    QSet<const ShapeRef *> m_changedSet;
    QString m_stagedSingle;
    QStringList m_stagedList;
};

} // namespace meetingboard
