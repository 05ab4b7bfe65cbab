/*
 * Keeps prompt and typed text in one QLineEdit and tells them apart by comparing the display with
 * m_prompt. The show and focus handlers swap the prompt in and out through setText(), which sets
 * colour and slant along with the text.
 */
#include "TextInputMobile.h"

namespace mobile::uicomponents {

TextInputMobile::TextInputMobile(QWidget *parent) : QLineEdit(parent)
{
    setText(QString());
}

QString TextInputMobile::text() const
{
    const QString shown = QLineEdit::text();
    // Typed text identical to the prompt also reads as empty.
    return shown == m_prompt ? QString() : shown;
}

void TextInputMobile::setText(const QString &text)
{
    QLineEdit::setText(text);
    const bool prompt = !text.isEmpty() && text == m_prompt;
    QPalette p = palette();
    p.setColor(QPalette::Text, QColor(prompt ? kPromptColor : kTextColor));
    setPalette(p);
    QFont f = font();
    f.setItalic(prompt);
    setFont(f);
}

QColor TextInputMobile::textColor() const
{
    return palette().color(QPalette::Text);
}

void TextInputMobile::showEvent(QShowEvent *e)
{
    QLineEdit::showEvent(e);
    // Showing the field again after hiding it must not overwrite typed text.
    if (m_partsMade)
        return;
    m_partsMade = true;
    if (!m_prompt.isEmpty())
        setText(m_prompt);
}

void TextInputMobile::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    if (!m_prompt.isEmpty() && QLineEdit::text().isEmpty())
        setText(m_prompt);
}

void TextInputMobile::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    if (!m_prompt.isEmpty() && QLineEdit::text() == m_prompt)
        setText(QString());
}

} // namespace mobile::uicomponents
