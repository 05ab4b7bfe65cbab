#pragma once
// The event record of the markup whiteboard: a pointer event that also names
// the shape or shapes concerned (one id, or several joined by ",") and, for a
// resize, the handle pressed. Sent by selection borders, the area selection
// and the canvas; the sync manager listens to it.
#include "events/PointerEvent.h"

namespace markup {

class ShapeEvent : public PointerEvent {
public:
    static inline const QString SHAPE_DELETED = QStringLiteral("ShapeDeleted");
    static inline const QString SHAPE_INDEX_CHANGED = QStringLiteral("ShapeIndexChanged");
    static inline const QString SHAPE_MOVE = QStringLiteral("ShapeMove");
    static inline const QString SHAPE_PROPS_CHANGED = QStringLiteral("ShapePropsChanged");
    static inline const QString SHAPE_RESIZE = QStringLiteral("ShapeResize");
    static inline const QString SHAPE_SELECT = QStringLiteral("ShapeSelect");

    explicit ShapeEvent(QString type, bool bubbles = true, bool cancelable = false, QString shapeID = {},
                        double localX = 0, double localY = 0, QString resizeType = {},
                        DisplayObject *relatedObject = nullptr, bool ctrlKey = false, bool altKey = false,
                        bool shiftKey = false, bool buttonDown = false, int delta = 0);
    ShapeEvent(QString type, bool bubbles, bool cancelable, QString shapeID, QString resizeType,
               const Fields &fields);

    const QString &shapeID() const { return m_shapeID; }
    const QString &resizeType() const { return m_resizeType; }

    std::unique_ptr<MarkupEvent> clone() const override;
    QString toString() const override;

private:
    QString m_shapeID;
    QString m_resizeType;
};

} // namespace markup
