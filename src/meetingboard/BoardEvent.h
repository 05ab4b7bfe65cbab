/*
 * Each event carries a type text set at construction and read through type(), and the derived
 * classes add their payload as public fields. The constructors take the type as given, so the
 * caller has to pair a class with one of its own constants.
 */
#pragma once
// The board's public notifications: plain events that neither bubble nor can
// be cancelled, each with its type text and payload.
#include <QString>
#include <memory>

namespace meetingboard {

// A forward declaration is enough here, because a shared_ptr can be held and copied while its type
// is incomplete.
class ShapeRef;
using ShapePtr = std::shared_ptr<ShapeRef>;

class BoardEvent {
public:
    explicit BoardEvent(QString type) : m_type(std::move(type)) {}
    // Virtual so that a derived event deleted through a BoardEvent pointer also releases its
    // payload.
    virtual ~BoardEvent() = default;
    const QString &type() const { return m_type; }

private:
    QString m_type;
};

class ToolEvent : public BoardEvent {
public:
    static inline const QString TOOL_CHANGE = QStringLiteral("toolChange");
    ToolEvent(const QString &type, QString selectedTool) : BoardEvent(type), selectedTool(std::move(selectedTool)) {}
    QString selectedTool;
};

class PageEvent : public BoardEvent {
public:
    // These two texts differ only in the final "d" and do not compare equal, so a listener for one
    // does not match the other.
    static inline const QString PAGE_CHANGED = QStringLiteral("pageChanged");
    static inline const QString PAGE_CHANGE = QStringLiteral("pageChange");
    static inline const QString PAGE_COUNT_CHANGE = QStringLiteral("pageCountChange");
    static inline const QString PAGE_SETTINGS = QStringLiteral("pageSettings");
    PageEvent(const QString &type, int selectedPage, int pageCount)
        : BoardEvent(type), selectedPage(selectedPage), pageCount(pageCount) {}
    int selectedPage;
    int pageCount;
};

class WhiteboardEvent : public BoardEvent {
public:
    // Neither type brings a payload: the class only inherits the base constructor.
    static inline const QString CLIPBOARD_CHANGE = QStringLiteral("clipboardChange");
    static inline const QString SELECTION_CHANGE = QStringLiteral("selectionChange");
    using BoardEvent::BoardEvent;
};

namespace events {
class ShapeEvent : public BoardEvent {
public:
    static inline const QString NEW_SHAPE = QStringLiteral("newShape");
    static inline const QString SHAPE_DELETED = QStringLiteral("shapeDeleted");
    ShapeEvent(const QString &type, ShapePtr shape) : BoardEvent(type), shape(std::move(shape)) {}
    // Shared ownership keeps the shape alive as long as the event or a copy of it exists, even if
    // other holders have let go.
    ShapePtr shape;
};
} // namespace events

} // namespace meetingboard
