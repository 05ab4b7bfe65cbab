/*
 * A stamp is a picture from StampPictures, stretched to a box and mirrored on request. create and
 * update both pass through apply, which only stores values, and then render, which rebuilds the
 * picture from the stored state; flipShape changes a flag and renders too. Code that changes a
 * field must therefore call render before the change shows. The record functions read the same
 * fields back through one list of names.
 */
#include "StampTool.h"

#include "shapes/StampPictures.h"
#include "ecma/EcmaNumber.h"

#include <cmath>

namespace markup {

namespace {
int32_t toInt(const QVariant &v)
{
    return ecma::toInt32(ecma::toNumber(v));
}
// Text counts as true only when it is exactly "true", so "1" and "True" are false; other types
// follow QVariant's own conversion.
bool toFlag(const QVariant &v)
{
    return v.metaType().id() == QMetaType::QString ? v.toString() == QLatin1String("true") : v.toBool();
}
// One list serves both the property map and the record array, so a property added here also needs
// a branch in getShapeProperty and in apply.
const QStringList &recordNames()
{
    static const QStringList n{"x",        "y",        "width",           "height",       "fillColor",
                               "fillAlpha", "stampSet", "selectedStampID", "flipVertical", "flipHorizontal"};
    return n;
}
} // namespace

const QStringList &StampTool::getStampSetByID(int set)
{
    return set != 0 ? StampPictures::brideStamps() : StampPictures::standardStamps();
}

const QStringList &StampTool::getStampDescriptorsByID(int set)
{
    return set != 0 ? StampPictures::brideStampDescriptions() : StampPictures::standardStampDescriptions();
}

// Null properties give a stamp with default fields, and a missing or empty id is replaced by a new
// one.
std::shared_ptr<StampTool> StampTool::create(const QVariantMap *props)
{
    std::shared_ptr<StampTool> shape(new StampTool);
    const QString given = props ? props->value(QStringLiteral("id")).toString() : QString();
    shape->setId(given.isEmpty() ? newShapeId() : given);
    if (props)
        shape->apply(*props);
    shape->render();
    return shape;
}

// Keys that are absent leave their fields as they were, which lets update take a partial map;
// unknown keys are ignored.
void StampTool::apply(const QVariantMap &props)
{
    for (auto it = props.constBegin(); it != props.constEnd(); ++it) {
        const QString &k = it.key();
        if (k == QLatin1String("x")) m_x = toInt(*it);
        else if (k == QLatin1String("y")) m_y = toInt(*it);
        else if (k == QLatin1String("width")) m_shapeWidth = toInt(*it);
        else if (k == QLatin1String("height")) m_shapeHeight = toInt(*it);
        else if (k == QLatin1String("fillColor")) m_fillColor = ecma::toUint32(ecma::toNumber(*it));
        else if (k == QLatin1String("stampSet")) m_set = toInt(*it);
        else if (k == QLatin1String("selectedStampID")) m_pictureId = toInt(*it);
        else if (k == QLatin1String("flipVertical")) m_flipVertical = toFlag(*it);
        else if (k == QLatin1String("flipHorizontal")) m_flipHorizontal = toFlag(*it);
        else if (k == QLatin1String("fillAlpha")) {
            const double a = ecma::toNumber(*it);
            // Properties hold a percentage and the field a fraction: 50 becomes 0.5. A value that
            // is not finite means opaque.
            m_fillAlpha = std::isfinite(a) ? a / 100 : 1;
        }
    }
}

void StampTool::update(const QVariantMap &props)
{
    apply(props);
    render();
}

void StampTool::render()
{
    // The raised size is stored, so a zero or negative width reads back as the minimum.
    m_shapeWidth = std::max(m_shapeWidth, MIN_SHAPE_WIDTH);
    m_shapeHeight = std::max(m_shapeHeight, MIN_SHAPE_HEIGHT);
    // The old picture has to leave the child list before the pointer is replaced, or it would stay
    // there beside the new one.
    if (m_picture)
        removeChild(m_picture.get());
    m_picture = std::make_shared<DisplayObject>();
    m_picture->setMouseEnabled(false);
    // Drawn in the fill colour alone: the tint of a one-colour picture.
    m_drawn = StampPictures::draw(m_picture->graphics(), m_set, m_pictureId, m_fillColor,
                                  std::clamp(m_fillAlpha, 0.0, 1.0));
    const double sx = m_shapeWidth / StampPictures::NATURAL_SIZE;
    const double sy = m_shapeHeight / StampPictures::NATURAL_SIZE;
    m_picture->setScale(m_flipHorizontal ? -sx : sx, m_flipVertical ? -sy : sy);
    // A negative scale mirrors about the origin and throws the picture out of the box, so it is
    // shifted back by a full side: at width 200, x 30 maps to -60 and then to 140.
    m_picture->move(m_flipHorizontal ? m_shapeWidth : 0, m_flipVertical ? m_shapeHeight : 0);
    // Index 0 puts the picture beneath the other children.
    addChildAt(m_picture, 0);
    move(m_x, m_y);
    resizeToolBorder();
    invalidate();
}

// Each call toggles, so flipping twice restores the picture; an unknown direction returns without
// rendering.
void StampTool::flipShape(const QString &direction)
{
    if (direction == QLatin1String("vertical"))
        m_flipVertical = !m_flipVertical;
    else if (direction == QLatin1String("horizontal"))
        m_flipHorizontal = !m_flipHorizontal;
    else
        return;
    render();
}

QVariant StampTool::getShapeProperty(const QString &name) const
{
    if (name == QLatin1String("x")) return m_x;
    if (name == QLatin1String("y")) return m_y;
    if (name == QLatin1String("width")) return m_shapeWidth;
    if (name == QLatin1String("height")) return m_shapeHeight;
    if (name == QLatin1String("fillColor")) return m_fillColor;
    // Turns the fraction back into a percentage. The field is clamped only for drawing, so 150
    // reads back as 150 though it is drawn opaque.
    if (name == QLatin1String("fillAlpha")) return m_fillAlpha * 100;
    if (name == QLatin1String("stampSet")) return m_set;
    if (name == QLatin1String("selectedStampID")) return m_pictureId;
    if (name == QLatin1String("flipVertical")) return m_flipVertical;
    if (name == QLatin1String("flipHorizontal")) return m_flipHorizontal;
    return QVariant();
}

QVariantMap StampTool::allShapeProperties() const
{
    return propertiesNamed(recordNames());
}

QVariantList StampTool::allShapePropertiesArray() const
{
    return recordNamed(recordNames());
}

} // namespace markup
