/*
 * Holds what shapes share: ratio and colour helpers, ids, the handling of the selection border,
 * and the gathering of properties by name. The border is created on demand as a child of the
 * shape, sized from the signed width and height, and shifted by placeBorder when either is
 * negative. Code that changes the extent has to call resizeToolBorder, since nothing here watches
 * those fields. propertiesNamed and recordNamed rely on the derived class's className and
 * getShapeProperty.
 */
#include "ToolBase.h"

#include "ResizeBorder.h"
#include "ecma/EcmaNumber.h"

#include <QUuid>
#include <cmath>

namespace markup {

ToolBase::ToolBase() = default;
ToolBase::~ToolBase() = default;

// For 480 and 640 the divisor is 160, which gives "4:3" in either argument order.
QString ToolBase::getRatioFromDimensions(double a, double b)
{
    const double larger = std::max(a, b);
    const double smaller = std::min(a, b);
    const double g = gcd(larger, smaller);
    return ecma::numberToString(larger / g) + QLatin1Char(':') + ecma::numberToString(smaller / g);
}

double ToolBase::gcd(double a, double b)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return std::nan("");
    // Whole numbers end within a few dozen steps; the cap keeps fractions bounded.
    for (int steps = 0; b != 0 && steps < 5000; ++steps) {
        const double r = std::fmod(a, b);
        a = b;
        b = r;
    }
    return a;
}

QString ToolBase::getColorChannel(uint32_t color, const QString &channel)
{
    // The mask and the zero padding give exactly six digits, so each channel sits at a fixed
    // offset: 0x00FF00 becomes "00ff00" and then "0,255,0".
    const QString hex = QStringLiteral("%1").arg(color & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    const auto part = [&hex](int at) { return QString::number(hex.mid(at, 2).toInt(nullptr, 16)); };
    const QString which = channel.toLower();
    if (which == QLatin1String("all"))
        return part(0) + QLatin1Char(',') + part(2) + QLatin1Char(',') + part(4);
    if (which == QLatin1String("red"))
        return part(0);
    if (which == QLatin1String("green"))
        return part(2);
    if (which == QLatin1String("blue"))
        return part(4);
    return QString();
}

QString ToolBase::newShapeId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool ToolBase::shapeBorder() const
{
    return m_border && m_border->parent() == this;
}

void ToolBase::setShapeBorder(bool shown)
{
    if (shown)
        addToolBorder();
    else
        removeToolBorder();
}

void ToolBase::addToolBorder()
{
    if (shapeBorder())
        return;
    m_border = std::make_shared<ResizeBorder>(id(), 0, 0, m_shapeWidth, m_shapeHeight);
    placeBorder();
    addChild(m_border);
}

void ToolBase::removeToolBorder()
{
    // Detached while m_border still keeps it alive; a border that has already left the shape is
    // just released.
    if (shapeBorder())
        removeChild(m_border.get());
    m_border.reset();
}

void ToolBase::resizeToolBorder()
{
    if (!shapeBorder())
        return;
    m_border->update({QVariantMap{{"prop", "width"}, {"value", m_shapeWidth}},
                      QVariantMap{{"prop", "height"}, {"value", m_shapeHeight}}});
    placeBorder();
}

QVariantMap ToolBase::propertiesNamed(const QStringList &names) const
{
    QVariantMap props{{QStringLiteral("id"), id()}, {QStringLiteral("className"), className()}};
    for (const QString &name : names)
        props.insert(name, getShapeProperty(name));
    return props;
}

// Values follow the order of the names in the first element: x and y give "id,className,x,y", then
// the id, the class name, the x value and the y value.
QVariantList ToolBase::recordNamed(const QStringList &names) const
{
    QVariantList record{QStringLiteral("id,className,") + names.join(QLatin1Char(',')), id(), className()};
    for (const QString &name : names)
        record.append(getShapeProperty(name));
    return record;
}

void ToolBase::placeBorder()
{
    // A width of -40 puts the border at x 40, a positive one at 0. Converting to double before abs
    // avoids overflow at the lowest int.
    if (m_border)
        m_border->move(m_shapeWidth < 0 ? std::abs(double(m_shapeWidth)) : 0,
                       m_shapeHeight < 0 ? std::abs(double(m_shapeHeight)) : 0);
}

} // namespace markup
