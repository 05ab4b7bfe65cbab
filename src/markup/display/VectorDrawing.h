#pragma once
// The vector drawing of one display object, in the drawing API's terms: a
// line style and a fill that apply to the figures drawn after them. It keeps
// the figures as painter paths so that it can paint them, measure them (the
// stroke included) and test whether a point falls on them.
#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <cstdint>
#include <vector>

class QPainter;

namespace markup {

class DisplayObject;

class VectorDrawing {
public:
    struct Item {
        QPainterPath path;
        bool stroked = false;
        QPen pen;
        double thickness = 0;
        bool filled = false;
        QBrush brush;
    };

    explicit VectorDrawing(DisplayObject *owner = nullptr) : m_owner(owner) {}

    void clear();
    // Thickness 0 is the thinnest line the surface draws; alpha is 0 to 1.
    void lineStyle(double thickness, uint32_t color, double alpha);
    void noLineStyle();
    void beginFill(uint32_t color, double alpha);
    void endFill();
    void drawRect(double x, double y, double w, double h);
    void drawEllipse(double x, double y, double w, double h);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void cubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y);

    bool isEmpty() const { return m_items.empty() && m_current.path.isEmpty(); }
    const std::vector<Item> &items() const;
    // The painted area, half the line thickness beyond the paths.
    QRectF bounds() const;
    bool contains(const QPointF &p) const;
    void paint(QPainter &painter) const;

    static QColor color(uint32_t rgb, double alpha);

private:
    void flush() const;
    void startPath();
    void addFigure(QPainterPath path);
    void changed();
    Item styled() const;

    DisplayObject *m_owner;
    mutable std::vector<Item> m_items;
    mutable Item m_current;
    bool m_hasLine = false;
    QPen m_pen;
    double m_thickness = 0;
    bool m_hasFill = false;
    QBrush m_brush;
    mutable QRectF m_bounds;
    mutable bool m_boundsValid = false;
};

} // namespace markup
