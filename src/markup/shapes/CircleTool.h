#pragma once
// The ellipse ("circle"): the ellipse inscribed in the box from the anchor
// to the opposite corner.
#include "shapes/GeometricShape.h"

namespace markup {

class CircleTool : public GeometricShape {
public:
    static inline const QString CLASS_NAME = QStringLiteral("circle");

    static std::shared_ptr<CircleTool> create(const QVariantMap *props);

    QString className() const override { return CLASS_NAME; }
    QString svgTag() const override { return getSvgTagFromProps(allShapeProperties()); }
    QString canvasScript() const override { return getCanvasScriptFromProps(allShapeProperties()); }

    static QString getSvgTagFromProps(const QVariantMap &props);
    static QString getCanvasScriptFromProps(const QVariantMap &props, const QString &contextName = QStringLiteral("ctx"));

protected:
    void drawFigure(VectorDrawing &g) const override;
};

} // namespace markup
