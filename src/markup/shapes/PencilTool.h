#pragma once
// The freehand stroke ("pencil"): a polyline through the points sampled
// while the pointer was held, relative to the origin where the stroke began.
// It has an outline border without handles (it moves, it is not resized).
#include "ToolBase.h"

#include <QPointF>
#include <vector>

namespace markup {

class PencilTool : public ToolBase {
public:
    static inline const QString CLASS_NAME = QStringLiteral("pencil");
    // The longest stroke kept: a record or a drawing beyond it is cut here
    // (about an hour of drawing at 60 frames a second).
    static constexpr int MAX_POINTS = 200000;

    static std::shared_ptr<PencilTool> create(const QVariantMap *props);

    QString className() const override { return CLASS_NAME; }
    void update(const QVariantMap &props) override;
    QVariant getShapeProperty(const QString &name) const override;
    QVariantMap allShapeProperties() const override;
    QVariantList allShapePropertiesArray() const override;
    QString svgTag() const override;
    QString canvasScript() const override;
    void flipShape(const QString &direction = QStringLiteral("vertical")) override;
    QSizeF measuredSize() const override;

    const std::vector<QPointF> &points() const { return m_points; }
    DisplayObject *stroke() const { return m_stroke.get(); }

    // The two record texts: every x (or y) cut toward zero, joined by ",".
    static QString encodePoints(const std::vector<QPointF> &points, bool ys);
    // Both texts together; lists of unequal length give no points.
    static std::vector<QPointF> decodePoints(const QString &xs, const QString &ys);
    // The points a property object describes: both lists, else "points".
    static std::vector<QPointF> pointsOf(const QVariantMap &props);

    static QString getSvgTagFromProps(const QVariantMap &props);
    static QString getCanvasScriptFromProps(const QVariantMap &props, const QString &contextName = QStringLiteral("ctx"));

protected:
    PencilTool();
    void addToolBorder() override;
    void resizeToolBorder() override {}

private:
    void apply(const QVariantMap &props);
    void render();

    // Segments per chunk node of the stroke.
    static constexpr size_t CHUNK_SEGMENTS = 64;
    struct Style {
        int size;
        uint32_t color;
        double alpha;
        bool operator==(const Style &) const = default;
    };
    struct Chunk {
        std::shared_ptr<DisplayObject> node;
        size_t drawnTo; // the last point index drawn
        Style style;
        quint64 generation;
    };

    std::shared_ptr<DisplayObject> m_stroke;
    std::vector<Chunk> m_chunks;
    // Bumped whenever the points are replaced or mirrored: every chunk redraws.
    quint64 m_generation = 0;
    int m_x = 0;
    int m_y = 0;
    int m_lineSize = 1;
    uint32_t m_lineColor = 0;
    double m_lineAlpha = 1;
    std::vector<QPointF> m_points;
    bool m_vertFlip = false;
    bool m_horzFlip = false;
};

} // namespace markup
