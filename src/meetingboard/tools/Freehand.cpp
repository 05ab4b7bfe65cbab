/*
 * Captures a stroke while the pointer is down and redraws it later from the bag. onMouseDown seeds
 * `points` with the origin, onMouseMove appends a point and draws just the new segment, and
 * onMouseUp shifts the finished list so that no coordinate is negative. The node's _lx and _ly
 * carry the last position between these calls, so the press must come before the moves. drawShape
 * rebuilds the stroke from the stored points.
 */
#include "Freehand.h"

#include "BoxTool.h"
#include "meetingboard/DisplayNode.h"
#include "meetingboard/IBoard.h"
#include "meetingboard/IStageManager.h"
#include "meetingboard/ShapeManager.h"
#include "meetingboard/ShapeRef.h"

#include <cmath>

namespace meetingboard {

namespace {
const QString kPoints = QStringLiteral("points");

Value point(double x, double y)
{
    return Value::record({{QStringLiteral("x"), x}, {QStringLiteral("y"), y}});
}

bool readPoint(const Value &p, double *x, double *y)
{
    *x = value::number(p.get(u"x"));
    *y = value::number(p.get(u"y"));
    return std::isfinite(*x) && std::isfinite(*y);
}
} // namespace

void Freehand::init(IBoard *board)
{
    setManager(board);
    canInstanciate = true;
    customPress = true;
    editor = QStringLiteral("blankEditor");
    for (const char *name : {"x", "y", "depth", "lineSize", "color", "points"})
        registerProperty(QString::fromLatin1(name));
}

void Freehand::initShape(DisplayNode *node, PropertyBag &bag, bool)
{
    drawShape(node, bag);
}

void Freehand::drawShape(DisplayNode *node, PropertyBag &bag)
{
    Graphics &g = node->graphics();
    g.clear();
    BoxTool::applyStrokeAndFill(g, bag, QStringLiteral("color"), false);
    const Value points = bag.getProperty(kPoints);
    const QList<Value> &items = points.items();
    if (items.isEmpty())
        return;
    const qsizetype n = items.size();
    // Rounds the division up so that the sample stays within the limit: 25000 points give a stride
    // of 3 and 8334 samples.
    const qsizetype stride = n > kMaxDrawnPoints ? (n + kMaxDrawnPoints - 1) / kMaxDrawnPoints : 1;
    bool started = false;
    for (qsizetype i = 0; i < n; i += stride) {
        // The last point always closes the sampled stroke.
        const Value &p = (i + stride >= n) ? items[n - 1] : items[i];
        double x, y;
        if (!readPoint(p, &x, &y))
            continue;
        // The pen moves to the first readable point, which need not be index 0, since unreadable
        // points are skipped.
        if (!started) {
            g.moveTo(x, y);
            started = true;
        } else {
            g.lineTo(x, y);
        }
    }
}

bool Freehand::onMouseDown(ShapeRef *shape)
{
    DisplayNode *node = shape->sprite;
    PropertyBag &bag = shape->propertyBag();
    if (node) {
        BoxTool::applyStrokeAndFill(node->graphics(), bag, QStringLiteral("color"), false);
        node->graphics().moveTo(0, 0);
        // Infinity equals no finite position, so the first move is recorded wherever it lands.
        node->_lx = node->_ly = std::numeric_limits<double>::infinity();
    }
    Value points = bag.getProperty(kPoints);
    if (!points.isList())
        points = Value::list();
    points.append(point(0, 0));
    bag.setProperty(kPoints, points);
    return true;
}

void Freehand::onMouseMove(ShapeRef *shape)
{
    DisplayNode *node = shape->sprite;
    IBoard *board = getManager();
    if (!node || !board)
        return;
    const QPointF at = board->pointerOnDrawingLayer() - node->pos();
    const double x = at.x() + board->getXCorrection();
    const double y = at.y() + board->getYCorrection();
    if (x != node->_lx || y != node->_ly) {
        node->graphics().lineTo(x, y);
        node->graphicsChanged();
        Value points = shape->propertyBag().getProperty(kPoints);
        if (!points.isList())
            points = Value::list();
        points.append(point(x, y));
        shape->propertyBag().setProperty(kPoints, points);
        node->_lx = x;
        node->_ly = y;
    }
    if (ShapeManager *shapes = board->shapeManager())
        shapes->resetBounds();
}

bool Freehand::onMouseUp(ShapeRef *shape)
{
    IBoard *board = getManager();
    if (board && board->stage())
        board->stage()->onResize();
    PropertyBag &bag = shape->propertyBag();
    const Value points = bag.getProperty(kPoints);
    // A press without a move can leave just the seeded point; false is returned then and the bag
    // stays as it was.
    if (points.size() <= 1)
        return false;
    // Starting at 0 means that only negative coordinates cause a shift. Points (0, 0), (-5, 3) and
    // (10, -2) give mx = -5 and my = -2 and become (5, 2), (0, 5) and (15, 0).
    double mx = 0, my = 0;
    for (const Value &p : points.items()) {
        double x, y;
        if (readPoint(p, &x, &y)) {
            mx = std::min(mx, x);
            my = std::min(my, y);
        }
    }
    Value moved = Value::list();
    for (const Value &p : points.items()) {
        double x, y;
        if (readPoint(p, &x, &y))
            moved.append(point(x - mx, y - my));
    }
    bag.setProperty(kPoints, moved);
    // The node moves by the same amount the other way, so the stroke keeps its place on the board:
    // with mx = -5, x = 100 becomes 95.
    bag.setProperty(QStringLiteral("x"), value::number(bag.getProperty(QStringLiteral("x"))) + mx);
    bag.setProperty(QStringLiteral("y"), value::number(bag.getProperty(QStringLiteral("y"))) + my);
    return true;
}

} // namespace meetingboard
