#pragma once
// What the closed figures (rectangle, ellipse, triangle, wedge, polygon, and
// with no fill the line) share: the anchor, the signed extent, outline and fill,
// their record, the conversions on input, the placement of a figure with a
// negative extent, the flips, and the style parts of their export texts.
#include "ToolBase.h"

#include <QStringList>

namespace markup {

class GeometricShape : public ToolBase {
public:
    void update(const QVariantMap &props) override;
    QVariant getShapeProperty(const QString &name) const override;
    QVariantMap allShapeProperties() const override;
    QVariantList allShapePropertiesArray() const override;
    void flipShape(const QString &direction = QStringLiteral("vertical")) override;
    QSizeF measuredSize() const override;

    int anchorX() const { return m_x; }
    int anchorY() const { return m_y; }
    DisplayObject *figure() const { return m_figure.get(); }

    // Anchor and signed extent of a property object, each a finite number
    // (0 for what is missing or no number).
    struct Extent {
        double x, y, w, h;
    };
    static Extent extentOf(const QVariantMap &props);

    // The style attribute of the SVG element, from a property object.
    static QString svgStyle(const QVariantMap &props);
    // fillStyle, strokeStyle and lineWidth statements for the context `ctx`.
    static QString scriptStyle(const QVariantMap &props, const QString &ctx);
    // One statement: ctx.member(args joined by ","); and a blank.
    static QString call(const QString &ctx, const char *member, const QStringList &args = {});
    // A property's value in export text (fallback for what is no finite number).
    static QString num(double value) { return numText(value); }

protected:
    GeometricShape();
    // Reads every key with the construction fallbacks and draws; no object
    // leaves the shape empty and undrawn.
    void build(const QVariantMap *props);
    virtual void drawFigure(VectorDrawing &g) const = 0;
    // Keys a member adds after the shared ones (the triangle's "type").
    virtual QStringList extraNames() const { return {}; }
    virtual void readExtra(const QString &, const QVariant &) {}
    virtual QVariant extraValue(const QString &) const { return {}; }
    // Every property of the record after id and className, in order.
    virtual QStringList propertyNames() const;
    // Open figures (the line) are drawn without a fill, with at least 1 px.
    virtual bool filled() const { return true; }
    // After the figure is drawn: a member that stretches or places its
    // figure differently (the polygon) does it here.
    virtual void figureDrawn() {}
    void render();

    static QString numText(double value);

private:
    void apply(const QVariantMap &props);

    int m_x = 0;
    int m_y = 0;
    int m_lineSize = 1;
    uint32_t m_lineColor = 0;
    uint32_t m_fillColor = 0;
    double m_lineAlpha = 1;
    double m_fillAlpha = 1;
    std::shared_ptr<DisplayObject> m_figure;
};

// The parts of a member that only differ by its class: construction from a
// property object, its name, and its texts from its own static exports.
template <typename Shape>
class GeometricKind : public GeometricShape {
public:
    // Built from a property object; none leaves the shape empty and undrawn.
    static std::shared_ptr<Shape> create(const QVariantMap *props)
    {
        auto shape = std::make_shared<Shape>();
        shape->build(props);
        return shape;
    }
    QString className() const override { return Shape::CLASS_NAME; }
    QString svgTag() const override { return Shape::getSvgTagFromProps(allShapeProperties()); }
    QString canvasScript() const override { return Shape::getCanvasScriptFromProps(allShapeProperties()); }

protected:
    // The property object names this member's class.
    static bool isMine(const QVariantMap &props)
    {
        return props.value(QStringLiteral("className")).toString() == Shape::CLASS_NAME;
    }
};

} // namespace markup
