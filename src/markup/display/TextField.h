#pragma once
// A box of plain text on the display tree: word-wrapped over several lines
// in one format, with an optional thin outline, input focus, and edits at a
// cursor. An edit that changes the text sends "change"; gaining and losing
// the focus send "focusIn" and "focusOut". The text is never read as markup.
#include "display/DisplayObject.h"

#include <QFont>
#include <vector>

namespace markup {

struct TextFormat {
    QString family;
    int size = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const TextFormat &) const = default;
};

class TextField : public DisplayObject {
public:
    static inline const QString CHANGE = QStringLiteral("change");
    static inline const QString FOCUS_IN = QStringLiteral("focusIn");
    static inline const QString FOCUS_OUT = QStringLiteral("focusOut");
    // The inset of the text from the box's edges.
    static constexpr double GUTTER = 2;

    struct Line {
        QString text;
        double height;
    };
    // The font a format names, sized in pixels.
    static QFont fontOf(const TextFormat &format);
    // The lines the text breaks into at the width (words wrap; line breaks
    // are kept); at least one line.
    static std::vector<Line> layoutLines(const QString &text, const TextFormat &format, double width);

    TextField();
    void setSize(double width, double height);
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    uint32_t textColor() const { return m_color; }
    void setTextColor(uint32_t rgb);
    const TextFormat &format() const { return m_format; }
    void setFormat(const TextFormat &format);
    bool outline() const { return m_outline; }
    void setOutline(bool shown);
    bool editable() const { return m_editable; }
    void setEditable(bool editable);

    bool hasFocus() const { return m_focus; }
    void setFocus(bool focus);
    // The user's edits, at the cursor; ignored without focus or while not editable.
    void insert(const QString &typed);
    void backspace();
    void deleteForward();
    int cursor() const { return m_cursor; }
    void setCursor(int position);

    QSizeF measuredSize() const override { return m_size; }
    bool hitTestLocal(const QPointF &p) const override { return QRectF(QPointF(0, 0), m_size).contains(p); }

protected:
    void paintSelf(QPainter &painter) const override;
    QRectF selfBounds() const override { return QRectF(QPointF(0, 0), m_size); }

private:
    void edited();
    void send(const QString &type);

    QSizeF m_size;
    QString m_text;
    uint32_t m_color = 0;
    TextFormat m_format;
    bool m_outline = false;
    bool m_editable = true;
    bool m_focus = false;
    int m_cursor = 0;
};

} // namespace markup
