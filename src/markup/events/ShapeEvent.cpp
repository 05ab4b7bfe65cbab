/*
 * Carries a shape's id and resize handle on top of the pointer data, and gives the event its copy
 * and its printed form. The long constructor packs the pointer values into a Fields record and
 * delegates to the short one, which clone also uses. Printing reads the same members through the
 * inherited accessors.
 */
#include "ShapeEvent.h"

#include "display/DisplayObject.h"
#include "ecma/EcmaNumber.h"

namespace markup {

// The braces fill Fields by position, so the order must match its declaration; the four adjacent
// flags would swap silently if it did not.
ShapeEvent::ShapeEvent(QString type, bool bubbles, bool cancelable, QString shapeID, double localX,
                       double localY, QString resizeType, DisplayObject *relatedObject, bool ctrlKey,
                       bool altKey, bool shiftKey, bool buttonDown, int delta)
    : ShapeEvent(std::move(type), bubbles, cancelable, std::move(shapeID), std::move(resizeType),
                 Fields{localX, localY, relatedObject, ctrlKey, altKey, shiftKey, buttonDown, delta})
{
}

ShapeEvent::ShapeEvent(QString type, bool bubbles, bool cancelable, QString shapeID, QString resizeType,
                       const Fields &fields)
    : PointerEvent(std::move(type), bubbles, cancelable, fields), m_shapeID(std::move(shapeID)),
      m_resizeType(std::move(resizeType))
{
}

std::unique_ptr<MarkupEvent> ShapeEvent::clone() const
{
    // Must build a ShapeEvent: the inherited clone would return a PointerEvent without the id and
    // handle. The related object is shared by pointer, not copied.
    return std::make_unique<ShapeEvent>(type(), bubbles(), cancelable(), m_shapeID, m_resizeType, fields());
}

QString ShapeEvent::toString() const
{
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    const auto text = [](const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); };
    const DisplayObject *related = relatedObject();
    // The name is read through the pointer, so a related object must still exist when the event is
    // printed. None prints as a bare null, without the quotes a name gets.
    const QString relatedText = related ? text(related->name()) : QStringLiteral("null");
    QString out = QStringLiteral("[ShapeEvent");
    // Each pair brings its own leading space, so the output follows the order of the calls below.
    const auto pair = [&out](const char *name, const QString &value) {
        out += QLatin1Char(' ') + QLatin1String(name) + QLatin1Char('=') + value;
    };
    pair("type", text(type()));
    pair("bubbles", flag(bubbles()));
    pair("cancelable", flag(cancelable()));
    pair("shapeID", text(m_shapeID));
    pair("localX", ecma::numberToString(localX()));
    pair("localY", ecma::numberToString(localY()));
    pair("resizeType", text(m_resizeType));
    pair("relatedObject", relatedText);
    pair("ctrlKey", flag(ctrlKey()));
    pair("altKey", flag(altKey()));
    pair("shiftKey", flag(shiftKey()));
    pair("buttonDown", flag(buttonDown()));
    pair("delta", QString::number(delta()));
    return out + QLatin1Char(']');
}

} // namespace markup
