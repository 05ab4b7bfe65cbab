#pragma once
// The area-selection layer: shows the dashed band while the pointer drags
// over an empty spot, and at the end selects every shape whose box overlaps
// the band by more than an edge, announcing them in one "ShapeSelect".
#include "ShapeRegistry.h"
#include "display/DisplayObject.h"

namespace markup {

class DashedBorder;

class SelectTool : public DisplayObject {
public:
    static inline const QString CLASS_NAME = QStringLiteral("select");

    // Reads the canvas's own registry, never a copy.
    explicit SelectTool(const ShapeRegistry &shapes);

    QString className() const { return CLASS_NAME; }
    void beginSelection(int x = 0, int y = 0, int width = 1, int height = 1);
    void updateSelectionArea(int width = 0, int height = 0);
    void endSelection();

    bool isSelecting() const { return m_selecting; }
    DashedBorder *band() const { return m_band.get(); }
    int selectionX() const { return m_x; }
    int selectionY() const { return m_y; }
    int selectionWidth() const { return m_width; }
    int selectionHeight() const { return m_height; }
    QSizeF measuredSize() const override;

    // The ids whose boxes overlap the rectangle by an area above zero.
    static QStringList hits(const ShapeRegistry &shapes, const QRectF &area);

private:
    const ShapeRegistry &m_shapes;
    std::shared_ptr<DashedBorder> m_band;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_selecting = false;
};

} // namespace markup
