#pragma once
// The ellipse ("circle"): the ellipse inscribed in the box from the anchor
// to the opposite corner.
#include "shapes/GeometricShape.h"

namespace markup {

class CircleTool : public GeometricKind<CircleTool> {
public:
    static inline const QString CLASS_NAME = QStringLiteral("circle");

    static QString getSvgTagFromProps(const QVariantMap &props);
    static QString getCanvasScriptFromProps(const QVariantMap &props, const QString &contextName = QStringLiteral("ctx"));

protected:
    void drawFigure(VectorDrawing &g) const override;
};

} // namespace markup
