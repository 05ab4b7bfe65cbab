#pragma once
// The base of every markup shape: its signed extent from the anchor, its
// selection border, and the shape contract that the canvas, the sync, the
// export and the area selection use without knowing a shape's class. Each
// class also offers static export functions over a property object (see
// ShapeClasses).
#include "display/DisplayObject.h"

#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace markup {

class ResizeBorder;

class ToolBase : public DisplayObject {
public:
    // Control-point factor of the four cubic arcs that draw an ellipse.
    static constexpr double KAPPA = 0.5522848;

    // "a:b" reduced by the greatest common divisor, the larger first.
    static QString getRatioFromDimensions(double a, double b);
    // Euclid's rule, the remainder taking the sign of a; NaN for non-finite input.
    static double gcd(double a, double b);
    // The colour's channels in decimal joined by ","; channel "all", "red",
    // "green" or "blue" (any case); "" for another name.
    static QString getColorChannel(uint32_t color, const QString &channel = QStringLiteral("all"));
    // A new id: 36 characters, uppercase hexadecimal in groups 8-4-4-4-12.
    static QString newShapeId();

    ~ToolBase() override;

    virtual QString className() const = 0;
    // Applies the keys present and redraws.
    virtual void update(const QVariantMap &props) = 0;
    // The current value of one property (opacities in percent); invalid for
    // a name the class does not hold.
    virtual QVariant getShapeProperty(const QString &name) const = 0;
    // id, className and every property of the class.
    virtual QVariantMap allShapeProperties() const = 0;
    // The record: the comma-joined names, then one value per name.
    virtual QVariantList allShapePropertiesArray() const = 0;
    virtual QString svgTag() const = 0;
    virtual QString canvasScript() const = 0;
    // "vertical" or "horizontal" mirrors the shape; other texts do nothing.
    virtual void flipShape(const QString &direction = QStringLiteral("vertical")) = 0;

    // True only while a border exists and is a child of the shape.
    // Whether the shape takes edits of its own (the text box); the canvas
    // turns it off while no tool is active. Other shapes ignore it.
    virtual void setEditable(bool) {}
    // Whether the shape's own text field has the keyboard (the Delete key then
    // edits the text, not the canvas).
    virtual bool hasTextFocus() const { return false; }
    virtual void releaseTextFocus() {}
    // The smallest box a drawing or resizing gesture leaves the shape (text
    // boxes and stamps); none for the others.
    virtual std::optional<QSizeF> minimumGestureSize() const { return std::nullopt; }
    // For a shape whose height follows its width (the exhibit stamp): fits
    // itself to the width and answers the matching height, and its widest.
    virtual std::optional<double> heightForWidth(double) { return std::nullopt; }
    virtual double maximumGestureWidth() const { return 0; }

    bool shapeBorder() const;
    void setShapeBorder(bool shown);
    ResizeBorder *border() const { return m_border.get(); }

    int shapeWidth() const { return m_shapeWidth; }
    int shapeHeight() const { return m_shapeHeight; }

protected:
    ToolBase();
    virtual void addToolBorder();
    virtual void removeToolBorder();
    virtual void resizeToolBorder();
    // id, className and the named properties, as an object and as a record.
    QVariantMap propertiesNamed(const QStringList &names) const;
    QVariantList recordNamed(const QStringList &names) const;
    // The border's offset inside the shape: |W| when W < 0, likewise for H.
    void placeBorder();

    int m_shapeWidth = 0;
    int m_shapeHeight = 0;
    std::shared_ptr<ResizeBorder> m_border;
};

} // namespace markup
