/*
 * Keeps the anchor, signed extent and style of a figure, draws it into one child node and hands
 * the same values back as records. Property objects come in through build() or update(); both pass
 * them to apply() and then render(), which calls the subclass's drawFigure() for the outline.
 * Opacities are percentages outside and fractions inside, so reading divides by 100 and answering
 * multiplies again. The static export helpers work from a property object alone and touch no
 * instance.
 */
#include "GeometricShape.h"

#include "ExportText.h"
#include "ecma/EcmaNumber.h"

#include <algorithm>
#include <cmath>

namespace markup {

namespace {
const QStringList &sharedNames()
{
    static const QStringList names{"x",        "y",         "width",     "height",    "lineThickness",
                                   "lineColor", "fillColor", "lineAlpha", "fillAlpha"};
    return names;
}

// Follows the ECMAScript conversion: fractions are cut off, so 12.7 gives 12, NaN and infinities
// give 0, and larger numbers wrap into 32 bits.
int32_t toInt(const QVariant &v)
{
    return ecma::toInt32(ecma::toNumber(v));
}

// An opacity in percent as the held fraction; what is no finite number is
// taken as fully opaque, so a broken record still draws and exports.
double toFraction(const QVariant &v)
{
    const double d = ecma::toNumber(v);
    return std::isfinite(d) ? d / 100 : 1;
}
} // namespace

GeometricShape::GeometricShape() : m_figure(std::make_shared<DisplayObject>())
{
    m_figure->setMouseEnabled(false);
}

// An id in the record is kept; an absent or empty one is replaced by a new id. Without a record
// nothing is rendered until the first update().
void GeometricShape::build(const QVariantMap *props)
{
    addChild(m_figure);
    if (!props) {
        setId(newShapeId());
        return;
    }
    const QString given = props->value(QStringLiteral("id")).toString();
    setId(given.isEmpty() ? newShapeId() : given);
    apply(*props);
    render();
}

// Only keys present in the object change a member, so a partial update leaves the rest as it was.
// Keys that are neither shared nor in extraNames() are ignored.
void GeometricShape::apply(const QVariantMap &props)
{
    for (auto it = props.constBegin(); it != props.constEnd(); ++it) {
        const QString &k = it.key();
        const QVariant &v = it.value();
        if (k == QLatin1String("x"))
            m_x = toInt(v);
        else if (k == QLatin1String("y"))
            m_y = toInt(v);
        else if (k == QLatin1String("width"))
            m_shapeWidth = toInt(v);
        else if (k == QLatin1String("height"))
            m_shapeHeight = toInt(v);
        else if (k == QLatin1String("lineThickness"))
            m_lineSize = toInt(v);
        else if (k == QLatin1String("lineColor"))
            m_lineColor = ecma::toUint32(ecma::toNumber(v));
        else if (k == QLatin1String("fillColor"))
            m_fillColor = ecma::toUint32(ecma::toNumber(v));
        else if (k == QLatin1String("lineAlpha"))
            m_lineAlpha = toFraction(v);
        else if (k == QLatin1String("fillAlpha"))
            m_fillAlpha = toFraction(v);
        else if (extraNames().contains(k))
            readExtra(k, v);
    }
}

void GeometricShape::update(const QVariantMap &props)
{
    apply(props);
    render();
}

void GeometricShape::render()
{
    const double w = m_shapeWidth;
    const double h = m_shapeHeight;
    // With a negative extent the node moves to the box's left or top edge and the figure moves
    // back by the same amount, so the figure's own origin stays on the anchor. For x = 100 and
    // width = -40 the node is at 60 and the figure at 40 inside it, which is 100 again.
    move(w < 0 ? m_x - std::abs(w) : m_x, h < 0 ? m_y - std::abs(h) : m_y);
    m_figure->move(w < 0 ? std::abs(w) : 0, h < 0 ? std::abs(h) : 0);
    VectorDrawing &g = m_figure->graphics();
    g.clear();
    if (!filled()) {
        // The raised thickness is stored, so the record reports 1 after a 0 was given.
        m_lineSize = std::max(m_lineSize, 1);
        g.lineStyle(m_lineSize, m_lineColor, m_lineAlpha);
        drawFigure(g);
        resizeToolBorder();
        return;
    }
    g.lineStyle(m_lineSize, m_lineColor, m_lineAlpha);
    g.beginFill(m_fillColor, m_fillAlpha);
    drawFigure(g);
    g.endFill();
    figureDrawn();
    resizeToolBorder();
}

// Taken from what was last drawn, not from the stored extent, so it is current only after
// render().
QSizeF GeometricShape::measuredSize() const
{
    return m_figure->graphics().bounds().size();
}

QVariant GeometricShape::getShapeProperty(const QString &name) const
{
    if (name == QLatin1String("x")) return m_x;
    if (name == QLatin1String("y")) return m_y;
    if (name == QLatin1String("width")) return m_shapeWidth;
    if (name == QLatin1String("height")) return m_shapeHeight;
    if (name == QLatin1String("lineThickness")) return m_lineSize;
    if (name == QLatin1String("lineColor")) return m_lineColor;
    if (name == QLatin1String("lineAlpha")) return m_lineAlpha * 100;
    // Without a fill, the fill keys drop through to the extras and end as an invalid QVariant
    // unless a subclass lists them there.
    if (!filled()) {
        // no fill properties
    } else if (name == QLatin1String("fillColor")) {
        return m_fillColor;
    } else if (name == QLatin1String("fillAlpha")) {
        return m_fillAlpha * 100;
    }
    if (extraNames().contains(name)) return extraValue(name);
    return QVariant();
}

QStringList GeometricShape::propertyNames() const
{
    return sharedNames() + extraNames();
}

QVariantMap GeometricShape::allShapeProperties() const
{
    QVariantMap props{{"id", id()}, {"className", className()}};
    for (const QString &name : propertyNames())
        props.insert(name, getShapeProperty(name));
    return props;
}

// The first element names the columns, and the values follow in that same order. Both come from
// one propertyNames() list, which keeps them aligned.
QVariantList GeometricShape::allShapePropertiesArray() const
{
    const QStringList names = propertyNames();
    QVariantList record{QStringLiteral("id,className,") + names.join(QLatin1Char(',')), id(), className()};
    for (const QString &name : names)
        record.append(getShapeProperty(name));
    return record;
}

// Negates the extent and moves the anchor to the opposite edge, so the covered box stays put. With
// y = 10 and height = 50, the height becomes -50 and y becomes 10 + 50 = 60, spanning 60 back to
// 10. The sums are done in double and then wrapped, which avoids signed integer overflow.
void GeometricShape::flipShape(const QString &direction)
{
    if (direction == QLatin1String("vertical")) {
        m_shapeHeight = ecma::toInt32(-double(m_shapeHeight));
        m_y = ecma::toInt32(double(m_y) - m_shapeHeight);
    } else if (direction == QLatin1String("horizontal")) {
        m_shapeWidth = ecma::toInt32(-double(m_shapeWidth));
        m_x = ecma::toInt32(double(m_x) - m_shapeWidth);
    } else {
        return;
    }
    render();
}

QString GeometricShape::numText(double value)
{
    return ExportText::number(value, 0);
}

GeometricShape::Extent GeometricShape::extentOf(const QVariantMap &props)
{
    using ExportText::value;
    return {value(props, "x", 0), value(props, "y", 0), value(props, "width", 0), value(props, "height", 0)};
}

QString GeometricShape::svgStyle(const QVariantMap &props)
{
    using namespace ExportText;
    return QStringLiteral(" style=\"stroke:") + hexColor(color(props, "lineColor")) +
           QStringLiteral(";stroke-width:") + number(value(props, "lineThickness", 1)) +
           QStringLiteral(";stroke-opacity:") + number(value(props, "lineAlpha", 100) / 100, 1) +
           QStringLiteral(";fill:") + hexColor(color(props, "fillColor")) + QStringLiteral(";fill-opacity:") +
           number(value(props, "fillAlpha", 100) / 100, 1) + QStringLiteral("\"");
}

QString GeometricShape::call(const QString &ctx, const char *member, const QStringList &args)
{
    return ctx + QLatin1Char('.') + QLatin1String(member) + QLatin1Char('(') + args.join(QLatin1Char(',')) +
           QStringLiteral("); ");
}

// rgba() is given the opacity as a percentage here, while svgStyle() divides it by 100 first.
QString GeometricShape::scriptStyle(const QVariantMap &props, const QString &ctx)
{
    using namespace ExportText;
    return ctx + QStringLiteral(".fillStyle = \"") +
           rgba(color(props, "fillColor"), value(props, "fillAlpha", 100)) + QStringLiteral("\"; ") + ctx +
           QStringLiteral(".strokeStyle = \"") + rgba(color(props, "lineColor"), value(props, "lineAlpha", 100)) +
           QStringLiteral("\"; ") + ctx + QStringLiteral(".lineWidth = ") +
           number(value(props, "lineThickness", 1), 1) + QStringLiteral("; ");
}

} // namespace markup
