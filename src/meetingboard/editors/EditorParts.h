#pragma once
// The pieces the selection editors draw: hooks, the hit area's two outlines,
// the glow on a shape, and number access to a shape's bag.
#include "../BoardValue.h"

#include <QGraphicsRectItem>

class QGraphicsItem;

namespace meetingboard {

class DisplayNode;
class PropertyBag;

namespace editor {

// A 6 by 6 square, 2-pixel black outline, white fill, centred on a point.
QGraphicsRectItem *makeHook(QGraphicsItem *parent);
void placeHook(QGraphicsRectItem *hook, double x, double y);
bool hookContains(const QGraphicsItem *hook, const QPointF &inParent);

// The hit area: an outer outline from (0, 0) to (w, h) (black, opacity 0.4)
// and an inner one from (1, 1) of size (w − 2, h − 2) (opacity 0.1), the
// inner one filled with transparent black when `filled`.
struct HitArea {
    QGraphicsRectItem *outer = nullptr;
    QGraphicsRectItem *inner = nullptr;
    void make(QGraphicsItem *parent, bool filled, const QColor &line = Qt::black);
    void draw(double w, double h);
    void erase();
    // A press at `p` (editor coordinates) on the filled box, or only on its
    // outlines (a band of 2 around each).
    bool takes(const QPointF &p, bool outlinesOnly) const;
    double w = 0, h = 0;
    bool shown = false;
};

// The glow: the shape's only filter while it is selected.
void setGlow(DisplayNode *sprite, const QColor &colour, double opacity, double blur);
void removeFilters(QGraphicsItem *item);

double num(const PropertyBag &bag, const QString &name);

} // namespace editor
} // namespace meetingboard
