#pragma once
// The editor shown around the selection: a glow (a dashed outline) around one
// shape's drawn bounds or around a group's. One kind serves every editor name
// the tools give ("standardEditor", "lineEditor", ..., "BasicEditor").
#include "BoardEvent.h"

#include <QGraphicsRectItem>

namespace meetingboard {

class ShapeManager;

class SelectionEditor : public QGraphicsRectItem {
public:
    explicit SelectionEditor(QString name, QGraphicsItem *parent = nullptr);
    const QString &name() const { return m_name; }

    void onSelect(const ShapePtr &shape);
    void onSelectMultiple(const QList<ShapePtr> &shapes);
    void onDeselect();
    void clear();
    const QList<ShapePtr> &shapes() const { return m_shapes; }

private:
    void layAround();

    QString m_name;
    QList<ShapePtr> m_shapes;
};

} // namespace meetingboard
