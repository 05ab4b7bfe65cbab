#pragma once
// The dashed outline of the area-selection band: dashes along the chosen
// sides of a rectangle drawn from a corner with a signed extent. Only
// horizontal and vertical sides get dashes.
#include "display/DisplayObject.h"

#include <QLineF>
#include <QVariantMap>
#include <vector>

namespace markup {

class DashedBorder : public DisplayObject {
public:
    explicit DashedBorder(int x = 0, int y = 0, int width = 0, int height = 0, int lineThickness = 1,
                          uint32_t lineColor = 0x000000, double dashLength = 6, double gapLength = 4,
                          QString sides = QStringLiteral("top right bottom left"), double alpha = 66);

    // Replaces the values the object holds ("x", "y", "width", "height",
    // "lineThickness", "lineColor", "dashLength", "gapLength", "borderSides",
    // "alpha" in percent) and draws again.
    void update(const QVariantMap &changes);

    // The pieces drawn, in drawing order.
    const std::vector<QLineF> &segments() const { return m_segments; }
    double alphaFraction() const { return m_alpha; }
    int borderWidth() const { return m_width; }
    int borderHeight() const { return m_height; }

    // Dashes of one side from a to b, as offsets along it.
    static std::vector<QLineF> dashes(const QPointF &a, const QPointF &b, double dash, double gap);

private:
    void draw();

    int m_x, m_y, m_width, m_height;
    int m_lineSize;
    uint32_t m_lineColor;
    double m_dash, m_gap;
    QString m_sides;
    double m_alpha;
    std::vector<QLineF> m_segments;
};

} // namespace markup
