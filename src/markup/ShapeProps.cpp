/*
 * Keeps one property map per shape kind and hands it out for reading or changing. The getters and
 * setters go through settings, which rejects unknown kinds and fills in the defaults on first use.
 * The keys of those defaults then act as the schema: the setters replace values under existing
 * keys and add no new ones, though a caller holding the pointer from settings can.
 */
#include "ShapeProps.h"

namespace markup {

const QStringList &ShapeProps::shapeKinds()
{
    static const QStringList kinds{"line", "rect", "circle", "tri", "poly", "wedge",
                                   "pencil", "text", "stamp", "exhibitStamp"};
    return kinds;
}

QVariantMap ShapeProps::defaults(const QString &tool)
{
    const QVariantMap stroke{{"lineThickness", 0}, {"lineColor", 0u}, {"lineAlpha", 100.0}};
    QVariantMap closed = stroke;
    closed.insert("fillColor", 0u);
    closed.insert("fillAlpha", 100.0);
    if (tool == QLatin1String("rect") || tool == QLatin1String("circle"))
        return closed;
    // insert returns an iterator, so the comma expression discards it and returns the map.
    if (tool == QLatin1String("tri"))
        return closed.insert("type", 0), closed;
    if (tool == QLatin1String("poly"))
        return closed.insert("points", 5), closed;
    if (tool == QLatin1String("wedge"))
        return closed.insert("angle", 180), closed;
    if (tool == QLatin1String("line")) {
        QVariantMap line = stroke;
        line.insert("arrows", 0);
        return line;
    }
    if (tool == QLatin1String("pencil"))
        return stroke;
    if (tool == QLatin1String("stamp"))
        return {{"fillColor", 0u}, {"fillAlpha", 100.0}, {"stampSet", 0}, {"selectedStampID", 0}};
    if (tool == QLatin1String("text"))
        return {{"fontFamily", "Verdana"}, {"fontColor", 0u}, {"fontSize", 12},
                {"bold", false},           {"italic", false}, {"underline", false}};
    if (tool == QLatin1String("exhibitStamp"))
        return {{"fontFamily", "Verdana"},
                {"fontColor", 0u},
                {"borderThickness", 4},
                {"borderColor", 0u},
                {"borderAlpha", 100.0},
                {"fillColor", 0xAEDFEEu},
                {"fillAlpha", 100.0},
                {"exhibitName", "Exhibit Name"},
                {"exhibitHeading", "Exhibit Heading"},
                {"exhibitWitness", "Witness"},
                {"exhibitDate", "MM/DD/YYYY"},
                {"exhibitInitials", ""}};
    return {};
}

QVariantMap *ShapeProps::settings(const QString &tool)
{
    // Tested first so that an unknown name adds no entry to the hash.
    if (!shapeKinds().contains(tool))
        return nullptr;
    auto it = m_props.find(tool);
    if (it == m_props.end())
        it = m_props.insert(tool, defaults(tool));
    // This points into the hash, so use it before another kind is first named: that insertion may
    // move the entries.
    return &*it;
}

bool ShapeProps::setShapeProperty(const QString &tool, const QString &key, const QVariant &value)
{
    QVariantMap *s = settings(tool);
    if (!s || !s->contains(key))
        return false;
    s->insert(key, value);
    return true;
}

// Keys the kind lacks are skipped without stopping the rest, and one stored key is enough for
// true: fillColor and arrows given for "rect" stores fillColor, ignores arrows and returns true.
bool ShapeProps::setShapeProperties(const QString &tool, const QVariantMap &values)
{
    QVariantMap *s = settings(tool);
    if (!s)
        return false;
    bool stored = false;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (s->contains(it.key())) {
            s->insert(it.key(), it.value());
            stored = true;
        }
    }
    return stored;
}

// Not const, because even a read may create the tool's settings. An unknown tool or key gives an
// invalid QVariant.
QVariant ShapeProps::getShapeProperty(const QString &tool, const QString &key)
{
    const QVariantMap *s = settings(tool);
    return s ? s->value(key) : QVariant();
}

QVariantMap ShapeProps::getShapeProperties(const QString &tool)
{
    const QVariantMap *s = settings(tool);
    return s ? *s : QVariantMap();
}

} // namespace markup
