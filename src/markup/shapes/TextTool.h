#pragma once
// The text box ("text"): plain text typed into a word-wrapping field, in one
// font, size, colour and style for the whole text, with a grey prompt while
// it is empty and has no focus. Every edit that changes the text sends
// "change" from the shape. Its border has all nine handles; it moves by the
// centre handle only.
#include "ToolBase.h"
#include "display/TextField.h"

#include <QStringList>

namespace markup {

class TextTool : public ToolBase {
public:
    static inline const QString CLASS_NAME = QStringLiteral("text");
    static inline const QString CHANGE = QStringLiteral("change");
    static const QStringList FONT_FAMILY_DEFAULT_OPTIONS;
    static const QStringList FONT_SIZE_DEFAULT_OPTIONS;
    static constexpr int DEFAULT_SHAPE_WIDTH = 200;
    static constexpr int DEFAULT_SHAPE_HEIGHT = 44;
    static constexpr int MIN_SHAPE_WIDTH = 100;
    static constexpr int MIN_SHAPE_HEIGHT = 22;
    static inline const QString PROMPT_TEXT = QStringLiteral("Enter Text Here");
    static constexpr uint32_t PROMPT_COLOR = 0x555555;
    static inline const TextFormat PROMPT_FORMAT{QStringLiteral("Verdana"), 12, false, true, false};
    // The longest text kept; a longer one (a broken or hostile record) is cut.
    static constexpr int MAX_TEXT_LENGTH = 65536;

    static std::shared_ptr<TextTool> create(const QVariantMap *props);
    ~TextTool() override;

    QString className() const override { return CLASS_NAME; }
    void update(const QVariantMap &props) override;
    QVariant getShapeProperty(const QString &name) const override;
    QVariantMap allShapeProperties() const override;
    QVariantList allShapePropertiesArray() const override;
    QString svgTag() const override;
    QString canvasScript() const override;
    void flipShape(const QString & = QStringLiteral("vertical")) override {}
    void setEditable(bool editable) override { m_field->setEditable(editable); }
    bool hasTextFocus() const override { return m_field->hasFocus(); }
    void releaseTextFocus() override { m_field->setFocus(false); }
    std::optional<QSizeF> minimumGestureSize() const override
    {
        return QSizeF(MIN_SHAPE_WIDTH, MIN_SHAPE_HEIGHT);
    }
    QSizeF measuredSize() const override { return m_field->measuredSize(); }

    TextField *textField() const { return m_field.get(); }
    bool promptShown() const { return m_text.isEmpty() && !m_field->hasFocus(); }

    static QString getSvgTagFromProps(const QVariantMap &props);
    static QString getCanvasScriptFromProps(const QVariantMap &props, const QString &contextName = QStringLiteral("ctx"));

protected:
    TextTool();
    void addToolBorder() override;

private:
    void apply(const QVariantMap &props);
    void render();
    void applyFormat();
    void fieldChanged();
    void focusIn();
    void focusOut();

    std::shared_ptr<TextField> m_field;
    int m_x = 0;
    int m_y = 0;
    QString m_fontFamily = QStringLiteral("Verdana");
    uint32_t m_color = 0;
    int m_fontSize = 12;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    TextFormat m_kept;
    QString m_text;
    std::vector<std::pair<QString, EventDispatcher::ListenerId>> m_fieldListeners;
};

} // namespace markup
