/*
 * Holds plain text with a cursor and a focus flag, and paints it by breaking it into lines afresh
 * on each paint. The user's edits need the focus and end in edited(), which asks for a repaint
 * before it sends CHANGE, so listeners find the text and cursor already updated. setText() and the
 * setters for the look repaint without sending CHANGE.
 */
#include "TextField.h"

#include "display/Stage.h"
#include "events/PointerEvent.h"

#include <QPainter>
#include <QTextLayout>

namespace markup {

QFont TextField::fontOf(const TextFormat &format)
{
    QFont font(format.family);
    font.setPixelSize(std::clamp(format.size, 1, 1000));
    font.setBold(format.bold);
    font.setItalic(format.italic);
    font.setUnderline(format.underline);
    return font;
}

std::vector<TextField::Line> TextField::layoutLines(const QString &text, const TextFormat &format, double width)
{
    QString flowed = text;
    // The pair is replaced first, or "\r\n" would turn into two breaks. QTextLayout breaks at the
    // line separator character, not at a plain newline.
    flowed.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    flowed.replace(QLatin1Char('\r'), QChar::LineSeparator);
    flowed.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flowed, fontOf(format));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<Line> out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The gutter comes off both sides, so a width of 100 leaves 96 for the text. A box
        // narrower than its gutters still gets a line width of 1.
        line.setLineWidth(std::max(1.0, width - 2 * GUTTER));
        QString part = flowed.mid(line.textStart(), line.textLength());
        while (part.endsWith(QChar::LineSeparator))
            part.chop(1);
        // A blank line becomes a single space but keeps its height, so paintSelf() still moves
        // down past it.
        out.push_back({part.trimmed().isEmpty() ? QStringLiteral(" ") : part, line.height()});
    }
    layout.endLayout();
    if (out.empty())
        out.push_back({QStringLiteral(" "), QFontMetricsF(fontOf(format)).height()});
    return out;
}

TextField::TextField()
{
    // A press on an editable field gives it the keyboard.
    addEventListener(PointerEvent::POINTER_DOWN, [this](MarkupEvent &) { setFocus(true); });
}

void TextField::setSize(double width, double height)
{
    // Called before the assignment, while selfBounds() still reports the old box.
    invalidate();
    m_size = QSizeF(width, height);
}

void TextField::setText(const QString &text)
{
    m_text = text;
    m_cursor = std::min<int>(m_cursor, int(m_text.size()));
    invalidate();
}

void TextField::setTextColor(uint32_t rgb)
{
    m_color = rgb & 0xFFFFFF;
    invalidate();
}

void TextField::setFormat(const TextFormat &format)
{
    m_format = format;
    invalidate();
}

void TextField::setOutline(bool shown)
{
    m_outline = shown;
    invalidate();
}

void TextField::setEditable(bool editable)
{
    m_editable = editable;
    if (!editable)
        setFocus(false);
}

void TextField::setFocus(bool focus)
{
    // Only gaining the focus is refused on a field that is not editable; losing it goes through.
    // Since setEditable(false) drops the focus too, a focused field is an editable one, and the
    // edit methods need to test m_focus alone. m_focus is set before the stage and the listeners
    // hear of it, so a nested call with the same value ends here.
    if (focus == m_focus || (focus && !m_editable))
        return;
    m_focus = focus;
    if (focus)
        m_cursor = int(m_text.size());
    if (Stage *s = stage())
        s->focusChanged(this, focus);
    send(focus ? FOCUS_IN : FOCUS_OUT);
}

void TextField::setCursor(int position)
{
    m_cursor = std::clamp(position, 0, int(m_text.size()));
}

void TextField::insert(const QString &typed)
{
    if (!m_focus || typed.isEmpty())
        return;
    // With "abcd" and the cursor at 2, typing "xy" gives "abxycd" and moves the cursor to 4, just
    // after the new text.
    m_text.insert(m_cursor, typed);
    m_cursor += int(typed.size());
    edited();
}

void TextField::backspace()
{
    if (!m_focus || m_cursor == 0)
        return;
    m_text.remove(--m_cursor, 1);
    edited();
}

void TextField::deleteForward()
{
    if (!m_focus || m_cursor >= m_text.size())
        return;
    m_text.remove(m_cursor, 1);
    edited();
}

void TextField::edited()
{
    invalidate();
    send(CHANGE);
}

void TextField::send(const QString &type)
{
    MarkupEvent event(type, false, false);
    dispatchEvent(event);
}

void TextField::paintSelf(QPainter &painter) const
{
    if (m_outline) {
        painter.setPen(QPen(QColor(0, 0, 0), 1));
        painter.setBrush(Qt::NoBrush);
        // The half-unit inset keeps the one-unit pen inside the box: at a width of 100 the line's
        // centre runs from 0.5 to 99.5, so the stroke covers 0 to 100.
        painter.drawRect(QRectF(QPointF(0.5, 0.5), m_size - QSizeF(1, 1)));
    }
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), m_size));
    painter.setPen(QColor::fromRgb(QRgb(m_color)));
    painter.setFont(fontOf(m_format));
    double y = GUTTER;
    for (const Line &line : layoutLines(m_text, m_format, m_size.width())) {
        // Lines that would start below the box are skipped; the clip set above cuts one that fits
        // only in part.
        if (y > m_size.height())
            break;
        painter.drawText(QRectF(GUTTER, y, m_size.width() - 2 * GUTTER, line.height), Qt::TextSingleLine, line.text);
        y += line.height;
    }
    painter.restore();
}

} // namespace markup
