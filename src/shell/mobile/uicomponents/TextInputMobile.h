#pragma once
// A one-line text field that shows its prompt inside itself, grey and
// italic, while it is empty and unfocused, and reads as empty while the
// prompt shows. The prompt is the displayed text itself (no separate layer):
//   - when the field is first shown, a non-empty prompt replaces the text;
//   - losing focus with an empty field shows the prompt again;
//   - gaining focus with the prompt showing clears it.
// Typing does not restyle the field; only those three steps and setText do.
// Use text()/setText() of this class: QLineEdit's own read the raw display.
#include <QLineEdit>

namespace mobile::uicomponents {

class TextInputMobile : public QLineEdit {
    Q_OBJECT
public:
    static constexpr QRgb kPromptColor = 0x666666;
    static constexpr QRgb kTextColor = 0x000000;

    explicit TextInputMobile(QWidget *parent = nullptr);

    QString promptMobile() const { return m_prompt; }
    void setPromptMobile(const QString &prompt) { m_prompt = prompt; }

    // "" while the displayed text equals the prompt or is empty.
    QString text() const;
    void setText(const QString &text);

    // The current look: colour and whether the font is italic.
    QColor textColor() const;
    bool isItalic() const { return font().italic(); }

protected:
    void showEvent(QShowEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    QString m_prompt;
    bool m_partsMade = false;
};

} // namespace mobile::uicomponents
