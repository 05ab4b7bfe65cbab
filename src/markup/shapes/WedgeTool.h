#pragma once
// The wedge ("wedge"): a slice of the ellipse inscribed in the box, from the
// middle of the far vertical edge through `angle` whole degrees (1..360).
#include "shapes/GeometricShape.h"
#include "shapes/PathCommand.h"

namespace markup {

class WedgeTool : public GeometricKind<WedgeTool> {
public:
    static inline const QString CLASS_NAME = QStringLiteral("wedge");

    static int clampAngle(double angle);
    // The centre, the far edge's middle and one point per degree; relative
    // to the anchor, or in drawing-area units when `absolute`.
    static PathCommands getWedgePoints(int angle, double x, double y, double width, double height,
                                       bool absolute = false);

    int angle() const { return m_angle; }
    QSizeF measuredSize() const override;

    static QString getSvgTagFromProps(const QVariantMap &props);
    static QString getCanvasScriptFromProps(const QVariantMap &props, const QString &contextName = QStringLiteral("ctx"));

protected:
    void drawFigure(VectorDrawing &g) const override;
    QStringList extraNames() const override { return {QStringLiteral("angle")}; }
    void readExtra(const QString &key, const QVariant &value) override;
    QVariant extraValue(const QString &key) const override;

private:
    int m_angle = 180;
};

} // namespace markup
