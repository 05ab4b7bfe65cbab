/*
 * Keeps a TextField on the node in step with the bag. initShape creates the field, stores it and
 * its font on the node and then draws; drawShape enforces the smallest size and refreshes the box,
 * text, colour and font. The font in node->__format lives on between redraws, so a family or size
 * that the bag doesn't usably give stays as it was.
 */
#include "Text.h"

#include "meetingboard/DisplayNode.h"
#include "meetingboard/PropertyBag.h"
#include "meetingboard/TextField.h"

#include <QTextCursor>
#include <QTextDocument>
#include <array>
#include <cmath>

namespace meetingboard {

namespace {
constexpr std::array<int, 16> kPoints = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
}

void Text::init(IBoard *board)
{
    setManager(board);
    canInstanciate = true;
    editor = QStringLiteral("textEditor");
    for (const char *name : {"x", "y", "depth", "width", "height", "color", "text", "font", "fontSize"})
        registerProperty(QString::fromLatin1(name));
    for (const char *name : {"bold", "italic", "underline"})
        registerProperty(QString::fromLatin1(name), false);
}

int Text::pointsOf(int index)
{
    return index >= 0 && index < int(kPoints.size()) ? kPoints[size_t(index)] : 0;
}

void Text::applyFormat(QFont &format, const PropertyBag &bag)
{
    const Value font = bag.getProperty(QStringLiteral("font"));
    if (font.isString() && !font.toString().isEmpty())
        format.setFamily(font.toString().left(200));
    const double size = value::number(bag.getProperty(QStringLiteral("fontSize")));
    if (std::isfinite(size) && std::trunc(size) == size) {
        // A result of 0 means there is no such index, and the size is left alone. The bag holds an
        // index, not points: 4 gives 12 points and 12 gives 28.
        if (const int points = pointsOf(int(size)))
            format.setPointSize(points);
    }
    format.setBold(value::truthy(bag.getProperty(QStringLiteral("bold"))));
    format.setItalic(value::truthy(bag.getProperty(QStringLiteral("italic"))));
    format.setUnderline(value::truthy(bag.getProperty(QStringLiteral("underline"))));
}

void Text::initShape(DisplayNode *node, PropertyBag &bag, bool preview)
{
    auto *field = new TextField(node);
    QFont format = field->font();
    applyFormat(format, bag);
    field->setFont(format);
    field->setBorder(preview);
    // Both must be set before drawShape, which returns early without a field and applies the bag
    // to __format.
    node->__txt = field;
    node->__format = format;
    drawShape(node, bag);
}

void Text::drawShape(DisplayNode *node, PropertyBag &bag)
{
    // The minimum box; a size that is no number (or infinite) takes it too.
    for (const auto &[name, least] : {std::pair{QStringLiteral("width"), kMinWidth}, std::pair{QStringLiteral("height"), kMinHeight}}) {
        // The minimum is written back to the bag, so the stored size matches the one that is
        // drawn.
        const double n = value::number(bag.getProperty(name));
        if (!std::isfinite(n) || n < least)
            bag.setProperty(name, least);
    }
    node->graphics().clear();
    const double w = value::number(bag.getProperty(QStringLiteral("width")));
    const double h = value::number(bag.getProperty(QStringLiteral("height")));
    node->setHitBox(QRectF(0, 0, w, h));
    TextField *field = node->__txt;
    if (!field)
        return;
    field->setBox(w, h);
    const Value text = bag.getProperty(QStringLiteral("text"));
    QString shown = text.isNullish() ? QString() : text.toString();
    if (shown.isEmpty())
        shown = QStringLiteral("Text");
    shown.truncate(kMaxTextChars);
    // Skipping equal text lets a redraw for a new size or colour leave the field's content
    // untouched.
    if (field->toPlainText() != shown)
        field->setShownText(shown);
    const double colour = value::number(bag.getProperty(QStringLiteral("color")));
    // Checked before the cast to quint32; a value outside 0..0xFFFFFF, or one that is no number,
    // is shown in black.
    const bool isColour = std::isfinite(colour) && colour >= 0 && colour <= 0xFFFFFF;
    field->setDefaultTextColor(isColour ? QColor::fromRgb(QRgb(quint32(colour))) : QColor(Qt::black));
    applyFormat(node->__format, bag);
    field->setFont(node->__format);
}

} // namespace meetingboard
