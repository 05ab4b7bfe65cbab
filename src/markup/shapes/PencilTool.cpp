/*
 * Keeps a freehand stroke as points relative to an anchor, draws it in pieces and converts it to
 * and from records and export texts. create() and update() pass properties through apply() to
 * render(), which redraws only pieces whose extent, style or point generation changed. Code that
 * alters existing points must therefore raise m_generation before rendering, while appending a
 * point need not. Rendering a stroke that has points also drops the selection border, so whoever
 * wants it kept must add it again afterwards.
 */
#include "PencilTool.h"

#include "ExportText.h"
#include "ResizeBorder.h"
#include "ecma/EcmaNumber.h"

#include <algorithm>
#include <cmath>

namespace markup {

namespace {
int32_t toInt(const QVariant &v)
{
    return ecma::toInt32(ecma::toNumber(v));
}

double finite(double v)
{
    return std::isfinite(v) ? v : 0;
}

// A point arrives either as a QPointF, taken as it is, or as a map with "x" and "y", where a value
// that is no finite number becomes 0.
QPointF pointOf(const QVariant &v)
{
    if (v.canConvert<QPointF>() && v.metaType().id() == QMetaType::QPointF)
        return v.toPointF();
    const QVariantMap m = v.toMap();
    return {finite(ecma::toNumber(m.value(QStringLiteral("x")))), finite(ecma::toNumber(m.value(QStringLiteral("y"))))};
}

QString whole(double v)
{
    return ecma::numberToString(ecma::toInt32(v));
}
} // namespace

PencilTool::PencilTool() : m_stroke(std::make_shared<DisplayObject>())
{
    m_stroke->setMouseEnabled(false);
}

std::shared_ptr<PencilTool> PencilTool::create(const QVariantMap *props)
{
    std::shared_ptr<PencilTool> shape(new PencilTool);
    shape->addChild(shape->m_stroke);
    const QString given = props ? props->value(QStringLiteral("id")).toString() : QString();
    shape->setId(given.isEmpty() ? newShapeId() : given);
    if (props)
        shape->apply(*props);
    shape->render();
    return shape;
}

// Coordinates lose their fractions here: the points (1.7, 2) and (3, 4) give "1,3" for x and "2,4"
// for y.
QString PencilTool::encodePoints(const std::vector<QPointF> &points, bool ys)
{
    QString out;
    out.reserve(int(points.size()) * 4);
    for (size_t i = 0; i < points.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += whole(ys ? points[i].y() : points[i].x());
    }
    return out;
}

// Pairs the entries of both lists by position: "0,5,9" with "0,2,4" gives (0,0), (5,2) and (9,4).
// Lists of different length give no points at all, and entries beyond MAX_POINTS are dropped.
std::vector<QPointF> PencilTool::decodePoints(const QString &xs, const QString &ys)
{
    // Counted before anything is split, so that a huge or uneven record
    // costs one pass and no large lists.
    if (xs.count(QLatin1Char(',')) != ys.count(QLatin1Char(',')))
        return {};
    std::vector<QPointF> out;
    qsizetype xi = 0, yi = 0;
    while (int(out.size()) < MAX_POINTS) {
        const qsizetype xe = xs.indexOf(QLatin1Char(','), xi);
        const qsizetype ye = ys.indexOf(QLatin1Char(','), yi);
        const auto part = [](const QString &s, qsizetype from, qsizetype end) {
            // A negative `end` means no further comma, and mid() with -1 then takes the rest of
            // the string.
            return ecma::toInt32(finite(ecma::toNumber(QVariant(s.mid(from, end < 0 ? -1 : end - from)))));
        };
        out.emplace_back(part(xs, xi, xe), part(ys, yi, ye));
        if (xe < 0 || ye < 0)
            break;
        xi = xe + 1;
        yi = ye + 1;
    }
    return out;
}

// The two coordinate lists win over "points", but only when both are present.
std::vector<QPointF> PencilTool::pointsOf(const QVariantMap &props)
{
    const auto xs = props.constFind(QStringLiteral("pointsX"));
    const auto ys = props.constFind(QStringLiteral("pointsY"));
    if (xs != props.constEnd() && ys != props.constEnd())
        return decodePoints(xs->toString(), ys->toString());
    std::vector<QPointF> out;
    const QVariantList list = props.value(QStringLiteral("points")).toList();
    for (qsizetype i = 0; i < list.size() && i < MAX_POINTS; ++i)
        out.push_back(pointOf(list[i]));
    return out;
}

void PencilTool::apply(const QVariantMap &props)
{
    for (auto it = props.constBegin(); it != props.constEnd(); ++it) {
        const QString &k = it.key();
        if (k == QLatin1String("x"))
            m_x = toInt(*it);
        else if (k == QLatin1String("y"))
            m_y = toInt(*it);
        else if (k == QLatin1String("lineThickness"))
            m_lineSize = toInt(*it);
        else if (k == QLatin1String("lineColor"))
            m_lineColor = ecma::toUint32(ecma::toNumber(*it));
        else if (k == QLatin1String("lineAlpha")) {
            const double a = ecma::toNumber(*it);
            m_lineAlpha = std::isfinite(a) ? a / 100 : 1;
        }
    }
    // The point keys by precedence: both lists, then "points", then one more point.
    if ((props.contains(QStringLiteral("pointsX")) && props.contains(QStringLiteral("pointsY"))) ||
        props.contains(QStringLiteral("points"))) {
        m_points = pointsOf(props);
        // Replaced points can be as many as before, so the end index alone would not show a chunk
        // that its drawing is stale.
        ++m_generation;
    }
    else if (const auto next = props.constFind(QStringLiteral("nextPoint"));
             next != props.constEnd() && int(m_points.size()) < MAX_POINTS)
        m_points.push_back(pointOf(*next));
}

void PencilTool::update(const QVariantMap &props)
{
    apply(props);
    render();
}

// Without points the old chunks are removed and only the position is set; the thickness and any
// border stay untouched.
void PencilTool::render()
{
    if (m_points.empty()) {
        for (const auto &c : m_chunks)
            m_stroke->removeChild(c.node.get());
        m_chunks.clear();
        move(m_x, m_y);
        return;
    }
    removeToolBorder(); // its size would be stale
    m_lineSize = std::max(m_lineSize, 1);
    // The stroke is drawn in chunks of segments, each its own node: a point
    // added while drawing redraws (and repaints) only the last chunk.
    const Style style{m_lineSize, m_lineColor, m_lineAlpha};
    const size_t segments = m_points.size() - 1;
    // Rounds up, so one segment more than CHUNK_SEGMENTS already needs a second chunk. A single
    // point has no segments but still gets one chunk to be drawn in.
    const size_t chunks = std::max<size_t>(1, (segments + CHUNK_SEGMENTS - 1) / CHUNK_SEGMENTS);
    while (m_chunks.size() > chunks) {
        m_stroke->removeChild(m_chunks.back().node.get());
        m_chunks.pop_back();
    }
    while (m_chunks.size() < chunks) {
        Chunk c{std::make_shared<DisplayObject>(), 0, {}, 0};
        c.node->setMouseEnabled(false);
        m_stroke->addChild(c.node);
        m_chunks.push_back(c);
    }
    for (size_t i = 0; i < chunks; ++i) {
        Chunk &c = m_chunks[i];
        // A chunk draws points `from` to `to` inclusive. The last point of one chunk is the first
        // of the next, which keeps the stroke free of gaps.
        const size_t from = i * CHUNK_SEGMENTS;
        const size_t to = std::min(segments, from + CHUNK_SEGMENTS);
        // A new chunk starts with drawnTo 0, which equals `to` for a single point; the test to >
        // from keeps that case from being taken as already drawn.
        if (c.drawnTo == to && c.style == style && c.generation == m_generation && to > from)
            continue;
        VectorDrawing &g = c.node->graphics();
        g.clear();
        g.lineStyle(m_lineSize, m_lineColor, m_lineAlpha);
        g.moveTo(m_points[from].x(), m_points[from].y());
        if (to == from)
            g.lineTo(m_points[from].x(), m_points[from].y()); // a single point
        for (size_t k = from + 1; k <= to; ++k)
            g.lineTo(m_points[k].x(), m_points[k].y());
        c.drawnTo = to;
        c.style = style;
        c.generation = m_generation;
    }
    // Reach of the points to either side of the origin. Starting at 0 keeps the origin itself
    // inside the range.
    double posW = 0, negW = 0, posH = 0, negH = 0;
    for (size_t i = 1; i < m_points.size(); ++i) {
        const QPointF &p = m_points[i];
        posW = std::max(posW, p.x());
        negW = std::min(negW, p.x());
        posH = std::max(posH, p.y());
        negH = std::min(negH, p.y());
    }
    // The box starts at the stroke's left and top parts; a point p stays at
    // the origin plus p on the canvas.
    const QSizeF drawn = measuredSize();
    // Distance from the box's left or top edge to the origin. When points lie on both sides, the
    // part of the size beyond their span is split evenly. With pos = 30, neg = -10 and size = 44
    // the result is (44 - 20) / 2 = 12: the 10 to the left plus 2 of the 4 left over.
    auto offset = [](double size, double pos, double neg) {
        if (neg >= 0)
            return 0.0;
        return pos <= 0 ? size : (size - (pos + neg)) / 2;
    };
    const double ox = offset(drawn.width(), posW, negW);
    const double oy = offset(drawn.height(), posH, negH);
    m_stroke->move(ox, oy);
    move(m_x - ox, m_y - oy);
}

QSizeF PencilTool::measuredSize() const
{
    return m_stroke->subtreeBounds().size();
}

void PencilTool::addToolBorder()
{
    if (shapeBorder())
        return;
    // The size is read from the drawn chunks and rounded up to whole pixels, so this belongs after
    // render().
    const QSizeF size = measuredSize();
    m_border = std::make_shared<ResizeBorder>(id(), 0, 0, int(std::ceil(size.width())), int(std::ceil(size.height())), 0);
    addChild(m_border);
}

// Negates one coordinate of each point and shifts the anchor by lo + hi. With y = 5 and point
// heights 0, 10 and 30, the canvas heights are 5, 15 and 35; afterwards y is 35 and the heights
// are 35, 25 and 5, the same span. An unknown direction or an empty stroke changes nothing.
void PencilTool::flipShape(const QString &direction)
{
    const bool vertical = direction == QLatin1String("vertical");
    if (!vertical && direction != QLatin1String("horizontal"))
        return;
    if (m_points.empty())
        return;
    // Mirrored inside the box its points span, so the stroke stays in place.
    double lo = 0, hi = 0;
    bool first = true;
    for (const QPointF &p : m_points) {
        const double v = vertical ? p.y() : p.x();
        lo = first ? v : std::min(lo, v);
        hi = first ? v : std::max(hi, v);
        first = false;
    }
    for (QPointF &p : m_points) {
        if (vertical)
            p.setY(-p.y());
        else
            p.setX(-p.x());
    }
    // The number of points is unchanged by a flip, so without this render() would skip every chunk
    // and leave the old picture.
    ++m_generation;
    if (vertical) {
        m_vertFlip = !m_vertFlip;
        m_y = ecma::toInt32(double(m_y) + lo + hi);
    } else {
        m_horzFlip = !m_horzFlip;
        m_x = ecma::toInt32(double(m_x) + lo + hi);
    }
    render();
    // render() has just removed the border, so it is built again from the new drawing.
    addToolBorder();
}

QVariant PencilTool::getShapeProperty(const QString &name) const
{
    if (name == QLatin1String("x")) return m_x;
    if (name == QLatin1String("y")) return m_y;
    if (name == QLatin1String("lineThickness")) return m_lineSize;
    if (name == QLatin1String("lineColor")) return m_lineColor;
    if (name == QLatin1String("lineAlpha")) return m_lineAlpha * 100;
    if (name == QLatin1String("pointsX")) return encodePoints(m_points, false);
    if (name == QLatin1String("pointsY")) return encodePoints(m_points, true);
    if (name == QLatin1String("points")) {
        QVariantList list;
        list.reserve(qsizetype(m_points.size()));
        for (const QPointF &p : m_points)
            list.append(QVariantMap{{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}});
        return list;
    }
    return QVariant();
}

// The map carries the points as a list of coordinate pairs with their fractions, while the array
// below carries the two comma-separated lists of whole numbers.
QVariantMap PencilTool::allShapeProperties() const
{
    return propertiesNamed({"x", "y", "lineThickness", "lineColor", "lineAlpha", "points"});
}

QVariantList PencilTool::allShapePropertiesArray() const
{
    return recordNamed({"x", "y", "lineThickness", "lineColor", "lineAlpha", "pointsX", "pointsY"});
}

QString PencilTool::svgTag() const
{
    return getSvgTagFromProps(allShapeProperties());
}

QString PencilTool::canvasScript() const
{
    return getCanvasScriptFromProps(allShapeProperties());
}

namespace {
bool isPencil(const QVariantMap &props)
{
    return props.value(QStringLiteral("className")).toString() == PencilTool::CLASS_NAME;
}
// The stroke in canvas units: it starts at the origin plus the first point.
std::vector<QPointF> absolutePoints(const QVariantMap &props, double &x, double &y)
{
    // The anchor is made whole before it is added, as it is when the shape reads a record. It is
    // also handed back, because the exports need a start position when there are no points.
    x = ecma::toInt32(ExportText::value(props, QStringLiteral("x"), 0));
    y = ecma::toInt32(ExportText::value(props, QStringLiteral("y"), 0));
    std::vector<QPointF> pts = PencilTool::pointsOf(props);
    for (QPointF &p : pts)
        p += QPointF(x, y);
    return pts;
}
} // namespace

// For x = 10, y = 20 and the points (0,0) and (5,3) the path data is "M10 20 L15 23". Without
// points it is only the move to the anchor, and a record of another class gives an empty string.
QString PencilTool::getSvgTagFromProps(const QVariantMap &props)
{
    if (!isPencil(props))
        return QString();
    using namespace ExportText;
    double x = 0, y = 0;
    const std::vector<QPointF> pts = absolutePoints(props, x, y);
    QString d = QStringLiteral("M") + (pts.empty() ? number(x) + QLatin1Char(' ') + number(y)
                                                   : number(pts[0].x()) + QLatin1Char(' ') + number(pts[0].y()));
    for (size_t i = 1; i < pts.size(); ++i)
        d += QStringLiteral(" L") + number(pts[i].x()) + QLatin1Char(' ') + number(pts[i].y());
    return strokedPath(d, props);
}

QString PencilTool::getCanvasScriptFromProps(const QVariantMap &props, const QString &contextName)
{
    if (!isPencil(props))
        return QString();
    using namespace ExportText;
    const QString c = ExportText::contextName(contextName);
    double x = 0, y = 0;
    const std::vector<QPointF> pts = absolutePoints(props, x, y);
    auto pair = [](double a, double b) { return number(a) + QLatin1Char(',') + number(b); };
    // All segments go into one path that is stroked once at the end, not chunk by chunk as on
    // screen.
    QString out = strokeStyleScript(props, c) + c + QStringLiteral(".beginPath(); ");
    out += c + QStringLiteral(".moveTo(") + (pts.empty() ? pair(x, y) : pair(pts[0].x(), pts[0].y())) + QStringLiteral("); ");
    for (size_t i = 1; i < pts.size(); ++i)
        out += c + QStringLiteral(".lineTo(") + pair(pts[i].x(), pts[i].y()) + QStringLiteral("); ");
    return out + c + QStringLiteral(".stroke(); ");
}

} // namespace markup
