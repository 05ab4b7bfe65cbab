#pragma once
// The exhibit stamp ("exhibitStamp"): a rounded box holding four centred
// lines (exhibit name, heading, witness, date and "(initials)"). Its font
// size follows its width (the largest from 10 to 42 at which the longest
// line fits) and its height follows the font size. Lines are plain text.
#include "ToolBase.h"
#include "display/TextField.h"

#include <QStringList>
#include <array>

namespace markup {

class ExhibitStampTool : public ToolBase {
public:
    static inline const QString CLASS_NAME = QStringLiteral("exhibitStamp");
    static const QStringList FONT_FAMILY_DEFAULT_OPTIONS;
    static const QStringList EXHIBIT_HEADING_DEFAULT_OPTIONS;
    static constexpr int MIN_FONT_SIZE = 10;
    static constexpr int MAX_FONT_SIZE = 42;
    static constexpr int FONT_GUTTER = 2;
    static constexpr int PADDING = 10; // on each side
    static constexpr int VERTICAL_GAP = 6;
    static constexpr int BORDER_RADIUS = 8;
    // The longest line text kept (a hostile record is cut, not measured whole).
    static constexpr int MAX_LINE_LENGTH = 1024;

    static std::shared_ptr<ExhibitStampTool> create(const QVariantMap *props);

    QString className() const override { return CLASS_NAME; }
    void update(const QVariantMap &props) override;
    QVariant getShapeProperty(const QString &name) const override;
    QVariantMap allShapeProperties() const override;
    QVariantList allShapePropertiesArray() const override;
    QString svgTag() const override { return QString(); }
    QString canvasScript() const override;
    void flipShape(const QString & = QStringLiteral("vertical")) override {}
    QSizeF measuredSize() const override { return QSizeF(m_shapeWidth, m_shapeHeight); }

    // Fits the font to the width and answers the stamp height that goes with it.
    int calculateFontSizeByWidth(int width, bool store = true);
    int minWidth() const { return m_minWidth; }
    int minHeight() const { return m_minHeight; }
    int maxWidth() const { return m_maxWidth; }
    int maxHeight() const { return m_maxHeight; }
    int fontSize() const { return m_fontSize; }
    QString lineText(int index) const;
    TextField *line(int index) const { return m_lines[size_t(index)].get(); }
    int remeasureCount() const { return m_measures; }

    std::optional<QSizeF> minimumGestureSize() const override { return QSizeF(m_minWidth, m_minHeight); }
    std::optional<double> heightForWidth(double width) override;
    double maximumGestureWidth() const override { return m_maxWidth; }

    static QString getSvgTagFromProps(const QVariantMap &) { return QString(); }
    static QString getCanvasScriptFromProps(const QVariantMap &props, const QString &contextName = QStringLiteral("ctx"));

protected:
    ExhibitStampTool();
    void addToolBorder() override;

private:
    bool apply(const QVariantMap &props, bool all);
    void render();
    void measureLimits();
    int longestLine() const;
    QSizeF lineSize(int index, int size) const;
    void draw();

    std::array<std::shared_ptr<TextField>, 4> m_lines;
    int m_minWidth = 0, m_minHeight = 0, m_maxWidth = 0, m_maxHeight = 0;
    int m_x = 0, m_y = 0;
    int m_borderSize = 4;
    QString m_fontFamily = QStringLiteral("Verdana");
    int m_fontSize = 0;
    uint32_t m_fontColor = 0, m_borderColor = 0, m_fillColor = 0xAEDFEE;
    double m_borderAlpha = 1, m_fillAlpha = 1;
    QString m_name = QStringLiteral("Exhibit Name");
    QString m_heading = QStringLiteral("Defendant");
    QString m_witness = QStringLiteral("Witness Name");
    QString m_date = QStringLiteral("MM/DD/YYYY");
    QString m_initials;
    bool m_remeasure = true;
    int m_measures = 0;
};

} // namespace markup
