#pragma once
// The triangle ("tri"): type 0 is isosceles with its apex in the middle of
// the anchor's horizontal edge; any other type is a right triangle with the
// right angle on the anchor's vertical edge, away from the anchor.
#include "shapes/GeometricShape.h"

namespace markup {

class TriangleTool : public GeometricKind<TriangleTool> {
public:
    static inline const QString CLASS_NAME = QStringLiteral("tri");

    int triangleType() const { return m_type; }

    static QString getSvgTagFromProps(const QVariantMap &props);
    static QString getCanvasScriptFromProps(const QVariantMap &props, const QString &contextName = QStringLiteral("ctx"));

protected:
    void drawFigure(VectorDrawing &g) const override;
    QStringList extraNames() const override { return {QStringLiteral("type")}; }
    void readExtra(const QString &key, const QVariant &value) override;
    QVariant extraValue(const QString &key) const override;

private:
    int m_type = 0;
};

} // namespace markup
