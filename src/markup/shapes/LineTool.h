#pragma once
// The straight line ("line"): from the anchor to the anchor plus the signed
// extent, with an open arrow head at the start (one) or at both ends (two or
// more). It has no fill, is drawn at least 1 px thick, and its border has
// only the two end handles and no outline.
#include "shapes/GeometricShape.h"
#include "shapes/PathCommand.h"

namespace markup {

class LineTool : public GeometricKind<LineTool> {
public:
    static inline const QString CLASS_NAME = QStringLiteral("line");
    // The length of each barb of an arrow head.
    static constexpr double ARROW_RADIUS = 10;

    // The arrow heads as path commands, relative to the anchor, or in
    // drawing-area units from the anchor (x, y) when `absolute`.
    static PathCommands getArrowPoints(int arrows, double x, double y, double width, double height,
                                      bool absolute = false);

    int arrows() const { return m_arrows; }

    static QString getSvgTagFromProps(const QVariantMap &props);
    static QString getCanvasScriptFromProps(const QVariantMap &props, const QString &contextName = QStringLiteral("ctx"));

protected:
    void drawFigure(VectorDrawing &g) const override;
    bool filled() const override { return false; }
    QStringList propertyNames() const override;
    QStringList extraNames() const override { return {QStringLiteral("arrows")}; }
    void readExtra(const QString &key, const QVariant &value) override;
    QVariant extraValue(const QString &key) const override;
    void addToolBorder() override;

private:
    int m_arrows = 0;
};

} // namespace markup
