#pragma once
// The selection border: a rectangle around a selected shape (or a group of
// shapes) with up to nine named handles. A press on a handle announces
// "ShapeResize" with the handle's name; a press on the outline, or inside a
// filled border, announces "ShapeMove". Both leave the border as ShapeEvents
// that bubble to its parent, where the canvas listens.
#include "display/DisplayObject.h"

#include <QStringList>
#include <QVariant>

namespace markup {

class PointerEvent;

class ResizeBorder : public DisplayObject {
public:
    // Handle names in handle order; a border with n handles has the first n.
    static const QStringList &handleNames();

    // The handle look shared by every border, read when a handle is made.
    static int resizeNodeWidth();
    static void setResizeNodeWidth(int px);
    static int resizeNodeHeight();
    static void setResizeNodeHeight(int px);
    static int resizeNodeThickness();
    static void setResizeNodeThickness(int px);
    static uint32_t resizeNodeColor();
    static void setResizeNodeColor(uint32_t rgb);
    static uint32_t resizeNodeFillColor();
    static void setResizeNodeFillColor(uint32_t rgb);
    // Percent in and out; held as fractions.
    static double resizeNodeAlpha();
    static void setResizeNodeAlpha(double percent);
    static double resizeNodeFillAlpha();
    static void setResizeNodeFillAlpha(double percent);
    // Back to 8 x 8 px, 2 px black outline, white fill, both opaque.
    static void resetHandleLook();

    explicit ResizeBorder(QString shapeID, int x = 0, int y = 0, int width = 0, int height = 0,
                          int resizePoints = 8, bool drawBorder = true, bool useBackgroundFill = true,
                          int borderThickness = 2, uint32_t borderColor = 0x666666, double borderAlpha = 66);
    // Each record holds "prop" and "value"; known props are applied in order,
    // then the border is drawn again. An empty list does nothing.
    void update(const QVariantList &changes);

    const QString &parentShapeID() const { return m_parentShapeID; }
    int borderX() const { return m_x; }
    int borderY() const { return m_y; }
    int borderWidth() const { return m_width; }
    int borderHeight() const { return m_height; }
    int resizePoints() const { return m_resizePoints; }
    bool drawsBorder() const { return m_drawBorder; }
    bool usesBackgroundFill() const { return m_useFill; }
    int borderThickness() const { return m_borderSize; }
    uint32_t borderColor() const { return m_borderColor; }
    double borderAlphaFraction() const { return m_borderAlpha; }
    int renderCount() const { return m_renders; }

    QSizeF measuredSize() const override;

private:
    void render();
    void addHandle(const QString &name, double x, double y);
    void borderPressed(PointerEvent &event);
    void handlePressed(PointerEvent &event, const QString &handle);
    void announce(PointerEvent &event, const QString &type, const QString &handle);

    QString m_parentShapeID;
    int m_x, m_y, m_width, m_height;
    int m_resizePoints;
    bool m_drawBorder;
    bool m_useFill;
    int m_borderSize;
    uint32_t m_borderColor;
    double m_borderAlpha;
    int m_renders = 0;
};

} // namespace markup
