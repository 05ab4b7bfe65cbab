#pragma once
// A pointer event of the display tree: the press position relative to the
// object pressed, the related object, the modifier keys, the button state and
// the wheel delta. Types are the constants below.
#include "events/MarkupEvent.h"

namespace markup {

class DisplayObject;

class PointerEvent : public MarkupEvent {
public:
    static inline const QString POINTER_DOWN = QStringLiteral("mouseDown");
    static inline const QString POINTER_UP = QStringLiteral("mouseUp");
    static inline const QString KEY_DOWN = QStringLiteral("keyDown");
    static inline const QString ENTER_FRAME = QStringLiteral("enterFrame");

    struct Fields {
        double localX = 0;
        double localY = 0;
        DisplayObject *relatedObject = nullptr;
        bool ctrlKey = false;
        bool altKey = false;
        bool shiftKey = false;
        bool buttonDown = false;
        int delta = 0;
    };

    PointerEvent(QString type, bool bubbles, bool cancelable, const Fields &fields)
        : MarkupEvent(std::move(type), bubbles, cancelable), m_fields(fields)
    {
    }

    const Fields &fields() const { return m_fields; }
    double localX() const { return m_fields.localX; }
    double localY() const { return m_fields.localY; }
    DisplayObject *relatedObject() const { return m_fields.relatedObject; }
    bool ctrlKey() const { return m_fields.ctrlKey; }
    bool altKey() const { return m_fields.altKey; }
    bool shiftKey() const { return m_fields.shiftKey; }
    bool buttonDown() const { return m_fields.buttonDown; }
    int delta() const { return m_fields.delta; }

    std::unique_ptr<MarkupEvent> clone() const override
    {
        return std::make_unique<PointerEvent>(type(), bubbles(), cancelable(), m_fields);
    }

private:
    Fields m_fields;
};

} // namespace markup
