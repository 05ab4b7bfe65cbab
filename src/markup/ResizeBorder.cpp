/*
 * Draws a selection frame with up to nine handles and turns presses on them into shape events. The
 * constructor and update() store geometry and style, then render() redraws the frame and creates
 * or moves the handles, which are named child objects. A press on the frame is announced as a move
 * and a press on a handle as a resize, both carrying the id of the shape the frame belongs to. The
 * handles' look is static state shared by all frames, while the frame's own style belongs to the
 * instance.
 */
#include "ResizeBorder.h"

#include "ecma/EcmaNumber.h"
#include "events/ShapeEvent.h"

#include <cmath>

namespace markup {

namespace {
// Opacities are held as fractions, while the public getters and setters use percent: setting 50
// stores 0.5.
struct HandleLook {
    int width = 8;
    int height = 8;
    int thickness = 2;
    uint32_t color = 0x000000;
    uint32_t fillColor = 0xFFFFFF;
    double alpha = 1;
    double fillAlpha = 1;
};
HandleLook &look()
{
    // A function-local static is built on first use, so the setters work before any frame exists.
    static HandleLook l;
    return l;
}

bool toFlag(const QVariant &v)
{
    // Text is judged by its content, not as a number: empty text and "false" are off, while "0" is
    // on. Other values are off when they are zero or not a number.
    if (v.typeId() == QMetaType::QString)
        return !v.toString().isEmpty() && v.toString() != QLatin1String("false");
    const double d = ecma::toNumber(v);
    return !std::isnan(d) && d != 0;
}
} // namespace

const QStringList &ResizeBorder::handleNames()
{
    // The order is a contract with the positions in render(), which uses the same index for both.
    // The corners come first, so a count of 4 gives corners only and a count of 2 gives two
    // opposite corners, enough for a line.
    static const QStringList names{"top-left",     "bottom-right", "bottom-left",   "top-right", "top-middle",
                                   "left-middle",  "bottom-middle", "right-middle", "center"};
    return names;
}

int ResizeBorder::resizeNodeWidth() { return look().width; }
void ResizeBorder::setResizeNodeWidth(int px) { look().width = px; }
int ResizeBorder::resizeNodeHeight() { return look().height; }
void ResizeBorder::setResizeNodeHeight(int px) { look().height = px; }
int ResizeBorder::resizeNodeThickness() { return look().thickness; }
void ResizeBorder::setResizeNodeThickness(int px) { look().thickness = px; }
uint32_t ResizeBorder::resizeNodeColor() { return look().color; }
void ResizeBorder::setResizeNodeColor(uint32_t rgb) { look().color = rgb; }
uint32_t ResizeBorder::resizeNodeFillColor() { return look().fillColor; }
void ResizeBorder::setResizeNodeFillColor(uint32_t rgb) { look().fillColor = rgb; }
double ResizeBorder::resizeNodeAlpha() { return look().alpha * 100; }
void ResizeBorder::setResizeNodeAlpha(double percent) { look().alpha = percent / 100; }
double ResizeBorder::resizeNodeFillAlpha() { return look().fillAlpha * 100; }
void ResizeBorder::setResizeNodeFillAlpha(double percent) { look().fillAlpha = percent / 100; }
void ResizeBorder::resetHandleLook() { look() = HandleLook{}; }

ResizeBorder::ResizeBorder(QString shapeID, int x, int y, int width, int height, int resizePoints,
                           bool drawBorder, bool useBackgroundFill, int borderThickness, uint32_t borderColor,
                           double borderAlpha)
    : m_parentShapeID(std::move(shapeID)), m_x(x), m_y(y), m_width(width), m_height(height),
      m_resizePoints(resizePoints), m_drawBorder(drawBorder), m_useFill(useBackgroundFill),
      m_borderSize(borderThickness), m_borderColor(borderColor), m_borderAlpha(borderAlpha / 100)
{
    // Listens on the frame itself; each handle adds its own listener in addHandle().
    addEventListener(PointerEvent::POINTER_DOWN,
                     [this](MarkupEvent &e) { borderPressed(static_cast<PointerEvent &>(e)); });
    render();
}

void ResizeBorder::update(const QVariantList &changes)
{
    // An empty list returns before anything is cleared, so the drawing stays and no render is
    // counted.
    if (changes.isEmpty())
        return;
    graphics().clear();
    // Entries are applied in order, so the last one wins when a property appears twice. Unknown
    // names are ignored, and one render after the loop covers all the changes.
    for (const QVariant &c : changes) {
        const QVariantMap change = c.toMap();
        const QString prop = change.value(QStringLiteral("prop")).toString();
        const QVariant value = change.value(QStringLiteral("value"));
        const auto integer = [&value] { return ecma::toInt32(ecma::toNumber(value)); };
        if (prop == QLatin1String("x"))
            m_x = integer();
        else if (prop == QLatin1String("y"))
            m_y = integer();
        else if (prop == QLatin1String("width"))
            m_width = integer();
        else if (prop == QLatin1String("height"))
            m_height = integer();
        else if (prop == QLatin1String("resizePoints"))
            m_resizePoints = integer();
        else if (prop == QLatin1String("drawBorder"))
            m_drawBorder = toFlag(value);
        else if (prop == QLatin1String("useBackgroundFill"))
            m_useFill = toFlag(value);
        else if (prop == QLatin1String("borderThickness"))
            m_borderSize = integer();
        else if (prop == QLatin1String("borderColor"))
            m_borderColor = ecma::toUint32(ecma::toNumber(value));
        else if (prop == QLatin1String("borderAlpha"))
            m_borderAlpha = ecma::toNumber(value) / 100;
    }
    render();
}

void ResizeBorder::render()
{
    ++m_renders;
    graphics().clear();
    // Limits the count to the nine entries of the position table and the name list, so the loop
    // below cannot index past either.
    m_resizePoints = std::clamp(m_resizePoints, 0, 9);
    if (m_drawBorder) {
        graphics().lineStyle(m_borderSize, m_borderColor, m_borderAlpha);
        if (m_useFill)
            graphics().beginFill(0xFFFFFF, 0);
        graphics().drawRect(m_x, m_y, m_width, m_height);
        graphics().endFill();
    }
    // Widened to double so that halving keeps fractions: a width of 25 puts the middle handles at
    // 12.5.
    const double hw = look().width;
    const double hh = look().height;
    const double x = m_x, y = m_y, w = m_width, h = m_height;
    const QPointF at[9] = {{x, y},         {x + w, y + h},     {x, y + h},
                           {x + w, y},     {x + w / 2, y},     {x, y + h / 2},
                           {x + w / 2, y + h}, {x + w, y + h / 2}, {x + w / 2, y + h / 2}};
    for (int i = 0; i < m_resizePoints; ++i) {
        const QString &name = handleNames()[i];
        // Shifts by half the handle's size to centre it on its point. With x 10, width 100 and
        // handles 8 wide, the right-hand ones start at 106.
        const double hx = at[i].x() - hw / 2;
        const double hy = at[i].y() - hh / 2;
        // Handles are found by name and reused, so repeated renders add neither duplicates nor
        // further listeners.
        if (DisplayObject *existing = childByName(name))
            existing->move(hx, hy);
        else
            addHandle(name, hx, hy);
    }
}

void ResizeBorder::addHandle(const QString &name, double x, double y)
{
    auto handle = std::make_shared<DisplayObject>();
    handle->setName(name);
    const HandleLook &l = look();
    handle->graphics().lineStyle(l.thickness, l.color, l.alpha);
    handle->graphics().beginFill(l.fillColor, l.fillAlpha);
    if (name == QLatin1String("center"))
        handle->graphics().drawEllipse(0, 0, l.width, l.height);
    else
        handle->graphics().drawRect(0, 0, l.width, l.height);
    handle->graphics().endFill();
    handle->move(x, y);
    // The name is captured by value, since the listener outlives this call and has to report which
    // handle was pressed.
    handle->addEventListener(
        PointerEvent::POINTER_DOWN,
        [this, name](MarkupEvent &e) { handlePressed(static_cast<PointerEvent &>(e), name); }, false, 1);
    addChild(handle);
}

void ResizeBorder::borderPressed(PointerEvent &event)
{
    event.stopImmediatePropagation();
    announce(event, ShapeEvent::SHAPE_MOVE, QString());
}

void ResizeBorder::handlePressed(PointerEvent &event, const QString &handle)
{
    // Stops the press here so that it does not also reach the frame's listener and start a move
    // along with the resize.
    event.stopImmediatePropagation();
    announce(event, ShapeEvent::SHAPE_RESIZE, handle);
}

void ResizeBorder::announce(PointerEvent &event, const QString &type, const QString &handle)
{
    // The pointer event's fields are copied into the new event, so listeners get the press details
    // along with the shape id. The handle name is empty for a move.
    ShapeEvent out(type, true, event.cancelable(), m_parentShapeID, handle, event.fields());
    dispatchEvent(out);
}

QSizeF ResizeBorder::measuredSize() const
{
    // A frame drawn leftwards or upwards has a negative extent but still measures positive.
    // Converting before std::abs also covers the lowest int, which has no positive counterpart.
    return QSizeF(std::abs(double(m_width)), std::abs(double(m_height)));
}

} // namespace markup
