#pragma once
// The polygon ("poly"): a regular polygon of 5 to 14 corners, its first
// corner in the middle of the anchor's horizontal edge, stretched until it
// fills the box, stroke included.
#include "shapes/GeometricShape.h"
#include "shapes/PathCommand.h"

namespace markup {

class PolygonTool : public GeometricKind<PolygonTool> {
public:
    static inline const QString CLASS_NAME = QStringLiteral("poly");

    static int clampCorners(double points);
    // The corners, relative to the anchor, or in drawing-area units divided
    // by the stretch when `absolute` (the export scales them back).
    static PathCommands getPolyPoints(int points, double x, double y, double width, double height,
                                      bool absolute = false, double scaleX = 1, double scaleY = 1);

    int corners() const { return m_points; }
    double shapeScaleX() const { return m_scaleX; }
    double shapeScaleY() const { return m_scaleY; }
    QVariantMap allShapeProperties() const override;
    QVariantList allShapePropertiesArray() const override;
    QSizeF measuredSize() const override;

    static QString getSvgTagFromProps(const QVariantMap &props);
    static QString getCanvasScriptFromProps(const QVariantMap &props, const QString &contextName = QStringLiteral("ctx"));

protected:
    void drawFigure(VectorDrawing &g) const override;
    void figureDrawn() override;
    QStringList extraNames() const override { return {QStringLiteral("points")}; }
    void readExtra(const QString &key, const QVariant &value) override;
    QVariant extraValue(const QString &key) const override;

private:
    int m_points = 5;
    double m_scaleX = 1;
    double m_scaleY = 1;
};

} // namespace markup
