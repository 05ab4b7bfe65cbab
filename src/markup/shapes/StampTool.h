/*
 * Declares a shape whose state is a set number, a picture number, a position, a colour, an alpha
 * and two flip flags, beside the box size it takes from ToolBase. The constructor is private, so
 * an instance comes from create and is held by shared pointer. The member and static export
 * functions return empty strings, so code that joins the exports of several shapes gets nothing
 * from this one.
 */
#pragma once
// The picture stamp ("stamp"): one picture of the standard or the wedding
// set, scaled to the box, drawn in the fill colour and alpha, and mirrored
// by its flip flags. It has no export form.
#include "ToolBase.h"

#include <QStringList>

namespace markup {

class StampTool : public ToolBase {
public:
    static inline const QString CLASS_NAME = QStringLiteral("stamp");
    static constexpr int USE_STANDARD_STAMP_SET = 0;
    static constexpr int USE_BRIDE_STAMP_SET = 1;
    static constexpr int MIN_SHAPE_WIDTH = 5;
    static constexpr int MIN_SHAPE_HEIGHT = 5;

    static const QStringList &getStampSetByID(int set);
    static const QStringList &getStampDescriptorsByID(int set);
    static std::shared_ptr<StampTool> create(const QVariantMap *props);

    QString className() const override { return CLASS_NAME; }
    void update(const QVariantMap &props) override;
    QVariant getShapeProperty(const QString &name) const override;
    QVariantMap allShapeProperties() const override;
    QVariantList allShapePropertiesArray() const override;
    QString svgTag() const override { return QString(); }
    QString canvasScript() const override { return QString(); }
    void flipShape(const QString &direction = QStringLiteral("vertical")) override;
    // The box size is reported, not the size of the picture object.
    QSizeF measuredSize() const override { return QSizeF(m_shapeWidth, m_shapeHeight); }
    std::optional<QSizeF> minimumGestureSize() const override { return QSizeF(MIN_SHAPE_WIDTH, MIN_SHAPE_HEIGHT); }

    // The pointer stays owned by the shape, so a caller must not delete it or keep it longer than
    // the shape holds the picture.
    DisplayObject *picture() const { return m_picture.get(); }
    bool drawsPicture() const { return m_drawn; }

    static QString getSvgTagFromProps(const QVariantMap &) { return QString(); }
    static QString getCanvasScriptFromProps(const QVariantMap &, const QString & = QStringLiteral("ctx")) { return QString(); }

private:
    StampTool() = default;
    void apply(const QVariantMap &props);
    void render();

    std::shared_ptr<DisplayObject> m_picture;
    int m_set = 0;
    int m_pictureId = 0;
    int m_x = 0, m_y = 0;
    uint32_t m_fillColor = 0;
    bool m_flipVertical = false, m_flipHorizontal = false;
    double m_fillAlpha = 1;
    bool m_drawn = false;
};

} // namespace markup
