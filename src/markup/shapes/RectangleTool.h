#pragma once
// The rectangle ("rect"): the box from the anchor to the opposite corner.
#include "shapes/GeometricShape.h"

namespace markup {

class RectangleTool : public GeometricKind<RectangleTool> {
public:
    static inline const QString CLASS_NAME = QStringLiteral("rect");

    static QString getSvgTagFromProps(const QVariantMap &props);
    static QString getCanvasScriptFromProps(const QVariantMap &props, const QString &contextName = QStringLiteral("ctx"));

protected:
    void drawFigure(VectorDrawing &g) const override;
};

} // namespace markup
