/*
 * Builds and tears down the canvas, switches tools, and carries changes from a tool's settings bar
 * into the stored settings and on to the selected shapes. The selection is a single string of
 * shape ids joined by commas: a comma means several shapes, and an empty string means none.
 * Settings reach the selection only when its registered shapes are all of the class named by the
 * tool. Listener ids are kept from the moment of registration, because the callbacks capture the
 * canvas and must come off before it goes.
 */
#include "Whiteboard.h"

#include "ResizeBorder.h"
#include "SelectTool.h"
#include "ShapeContextMenu.h"
#include "display/Stage.h"
#include "events/ShapeEvent.h"

#include <QAbstractButton>
#include <QMetaProperty>

namespace markup {

// The gatekeeper list: setTool and registerButton ignore a name that is not in it.
const QStringList &Whiteboard::tools()
{
    static const QStringList names{"no_tool", "select", "line", "rect",   "circle", "tri",
                                   "poly",    "wedge",  "pencil", "text", "stamp",  "exhibitStamp"};
    return names;
}

const QStringList &Whiteboard::shapes()
{
    return ShapeProps::shapeKinds();
}

// Copies the tool names and puts one more in front of "exhibitStamp": that name sits at index 11
// of 12, so the addition takes index 11 and "exhibitStamp" moves to 12. The addition is not in
// tools(), so setTool and registerButton refuse it.
const QStringList &Whiteboard::availableOptions()
{
    static const QStringList names = [] {
        QStringList n = tools();
        n.insert(n.indexOf(QStringLiteral("exhibitStamp")), QStringLiteral("bridestamp"));
        return n;
    }();
    return names;
}

// The active tool stays an empty string, which differs from NO_TOOL, until the first setTool call.
Whiteboard::Whiteboard(Stage *stage, std::shared_ptr<DisplayObject> drawingArea, bool fixedDrawArea)
    : m_stage(stage), m_area(std::move(drawingArea)), m_fixedDrawArea(fixedDrawArea)
{
    m_selectTool = std::make_shared<SelectTool>(m_shapes);
    m_selectListener = m_selectTool->addEventListener(ShapeEvent::SHAPE_SELECT, [this](MarkupEvent &e) {
        selectShapeByID(static_cast<ShapeEvent &>(e).shapeID());
    });
    listenToPointer();
}

Whiteboard::~Whiteboard()
{
    // The shapes and the multi-selection border may outlive the canvas in a
    // drawing area that someone else holds: none of them may call back.
    removeInternalListeners();
    // removeInternalListeners does not touch the multi-selection border, so its move listener is
    // taken off here.
    if (m_multiBorder)
        m_multiBorder->removeEventListener(ShapeEvent::SHAPE_MOVE, m_multiBorderListener);
}

EventDispatcher::ListenerId Whiteboard::addEventListener(const QString &type, EventDispatcher::Listener listener,
                                                         bool capture, int priority, const QObject *context)
{
    return m_dispatcher.addEventListener(type, std::move(listener), capture, priority, context);
}

void Whiteboard::removeEventListener(const QString &type, EventDispatcher::ListenerId id, bool capture)
{
    m_dispatcher.removeEventListener(type, id, capture);
}

bool Whiteboard::dispatchEvent(MarkupEvent &event)
{
    return m_dispatcher.dispatchEvent(event);
}

bool Whiteboard::hasEventListener(const QString &type) const
{
    return m_dispatcher.hasEventListener(type);
}

bool Whiteboard::willTrigger(const QString &type) const
{
    return m_dispatcher.willTrigger(type);
}

void Whiteboard::dispatchPlain(const QString &type)
{
    MarkupEvent event(type);
    m_dispatcher.dispatchEvent(event);
}

void Whiteboard::dispatchShapeEvent(const QString &type, const QString &ids)
{
    ShapeEvent event(type, true, false, ids);
    m_dispatcher.dispatchEvent(event);
}

// Sends a clone through the canvas's own dispatcher, so the event still being handled is left as
// it was for its first dispatcher.
void Whiteboard::relay(MarkupEvent &event)
{
    const auto copy = event.clone();
    m_dispatcher.dispatchEvent(*copy);
}

QVariantMap Whiteboard::selectedToolProperties()
{
    return getToolSettings(m_activeTool);
}

// Resolves ids in the order of the string and skips those no longer registered: "a,b,c" with b
// deleted gives a and c.
QList<ToolBase *> Whiteboard::registeredIn(const QString &ids) const
{
    QList<ToolBase *> out;
    // Splitting an empty string yields one empty entry, which would otherwise be looked up as an
    // id.
    if (ids.isEmpty())
        return out;
    for (const QString &id : ids.split(QLatin1Char(','))) {
        if (ToolBase *s = shape(id))
            out << s;
    }
    return out;
}

// An empty result stands for no registered shape as well as for mixed classes, so a comparison
// with a tool name succeeds only for a uniform selection.
QString Whiteboard::selectedShapeClass() const
{
    QString candidate;
    bool first = true;
    for (const ToolBase *s : registeredIn(m_selection)) {
        if (first) {
            candidate = s->className();
            first = false;
        } else if (s->className() != candidate) {
            return QString();
        }
    }
    return candidate;
}

// Gives null for a selection of several shapes; code that must handle those goes through
// registeredIn or the id string instead.
ToolBase *Whiteboard::selectedShape() const
{
    return multipleShapesSelected() ? nullptr : shape(m_selection);
}

std::optional<QVariantMap> Whiteboard::selectedShapeProperties() const
{
    return getShapePropertiesByID(m_selection);
}

QPointF Whiteboard::stageMouseLoc() const
{
    return m_stage ? m_stage->mouseLocation() : QPointF(0, 0);
}

// Converts the stage position into the area's own coordinates, which shape positions and gesture
// distances use. Without a stage it reports the origin.
QPointF Whiteboard::drawingAreaMouseLoc() const
{
    return m_stage ? m_area->globalToLocal(m_stage->mouseLocation()) : QPointF(0, 0);
}

void Whiteboard::setResizeNodeWidth(int px) { ResizeBorder::setResizeNodeWidth(px); }
void Whiteboard::setResizeNodeHeight(int px) { ResizeBorder::setResizeNodeHeight(px); }
void Whiteboard::setResizeNodeThickness(int px) { ResizeBorder::setResizeNodeThickness(px); }
void Whiteboard::setResizeNodeColor(uint32_t rgb) { ResizeBorder::setResizeNodeColor(rgb); }
void Whiteboard::setResizeNodeFillColor(uint32_t rgb) { ResizeBorder::setResizeNodeFillColor(rgb); }

namespace {
void setSelected(QObject *control, bool selected)
{
    if (!control)
        return;
    const QMetaObject *meta = control->metaObject();
    // Qt creates a dynamic property when an undeclared name is set, so the control is first asked
    // whether it has "selected", declared or dynamic. Only a control without it is treated as a
    // checkable button.
    if (meta->indexOfProperty("selected") >= 0 || control->dynamicPropertyNames().contains("selected")) {
        control->setProperty("selected", selected);
        return;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(control); button && button->isCheckable())
        button->setChecked(selected);
}
} // namespace

void Whiteboard::setTool(const QString &name)
{
    if (!tools().contains(name))
        return;
    // Any tool but the select tool drops the selection; choosing the select tool keeps it, which
    // lets a gesture switch tools while holding a shape.
    if (name != SELECT) {
        clearAllShapeBorders(true);
        m_selection.clear();
    }
    for (auto it = m_buttons.constBegin(); it != m_buttons.constEnd(); ++it)
        setSelected(it.value(), it.key() == name);
    // Editability changes only on entering or leaving NO_TOOL, so the previous tool has to be read
    // here, before the assignment below replaces it.
    if (name == NO_TOOL || m_activeTool == NO_TOOL) {
        for (const auto &[id, s] : m_shapes)
            s->setEditable(name != NO_TOOL);
    }
    m_activeTool = name;
    // The owner fills the tool's bar from the tool's settings.
    m_barShows.remove(name);
    // With no source shape recorded, no id matches in updateToolSettings, and selected exhibit
    // stamps keep their own name, witness and date.
    m_barSource.remove(name);
    // Announced last, so that a listener reading the active tool or sending settings back meets
    // the finished state.
    dispatchPlain(SELECTED_TOOL_READY);
}

void Whiteboard::registerButton(const QString &name, QObject *control)
{
    if (tools().contains(name))
        m_buttons.insert(name, control);
}

// The buttons are held through QPointer, so a control destroyed since its registration counts as
// not registered.
bool Whiteboard::hasRegisteredTool(const QString &name) const
{
    return m_buttons.contains(name) && m_buttons.value(name);
}

QVariantMap Whiteboard::getToolSettings(const QString &tool)
{
    return m_props.getShapeProperties(tool);
}

void Whiteboard::updateToolSettings(const QString &tool, const QVariantMap &settings)
{
    if (tool == NO_TOOL)
        return;
    // The bar hands over its whole record. What the user changed is what
    // differs from what the bar showed before: the record it sent last, or the
    // shape it was filled from when one shape of the tool's class was
    // selected. Only those keys reach the selected shapes, so a stale value in
    // the bar never overwrites a shape's own.
    QVariantMap changed;
    if (const QVariantMap *stored = m_props.settings(tool)) {
        QVariantMap &shown = m_barShows[tool];
        // First record since the tool change: the comparison starts from the stored settings. If
        // the bar showed width 2 and colour red and now sends width 3 and red, only width 3 ends
        // up in the changed keys.
        if (shown.isEmpty())
            shown = *stored;
        for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
            // A key the stored settings do not know is not passed on to the shapes.
            if (!stored->contains(it.key()))
                continue;
            if (shown.value(it.key()) != it.value())
                changed.insert(it.key(), it.value());
            shown.insert(it.key(), it.value());
        }
    }
    // Has to follow the comparison, which may take its starting values from the stored record that
    // this call updates.
    m_props.setShapeProperties(tool, settings);
    if (m_selection.isEmpty() || changed.isEmpty() || selectedShapeClass() != tool)
        return;
    static const QStringList ownTexts{QStringLiteral("exhibitName"), QStringLiteral("exhibitWitness"),
                                      QStringLiteral("exhibitDate")};
    for (const QString &id : m_selection.split(QLatin1Char(','))) {
        QVariantMap mine = changed;
        // The three texts belong to one stamp each. Every selected stamp but the one that filled
        // the bar loses them from its change, and a change left empty by that is not sent.
        if (tool == EXHIBIT_STAMP && id != m_barSource.value(tool))
            for (const QString &k : ownTexts)
                mine.remove(k);
        if (!mine.isEmpty())
            updateShapePropertiesByID(id, mine, true);
    }
}

// Writes one key to the settings and straight to each selected shape, without the comparison
// against the bar that updateToolSettings makes.
void Whiteboard::updateToolProperty(const QString &tool, const QString &key, const QVariant &value)
{
    if (tool == NO_TOOL)
        return;
    m_props.setShapeProperty(tool, key, value);
    if (m_selection.isEmpty() || selectedShapeClass() != tool)
        return;
    for (ToolBase *s : registeredIn(m_selection))
        s->update({{key, value}});
}

// The canvas owns the menu, and each call destroys the one before, so a pointer from an earlier
// call must not be used again.
ShapeContextMenu *Whiteboard::getContextMenu()
{
    m_contextMenu = std::make_unique<ShapeContextMenu>(this);
    return m_contextMenu.get();
}

// Shapes already gone are skipped. The maps are emptied because the destructor runs this again
// after an explicit call, and old ids must not be removed twice.
void Whiteboard::removeInternalListeners()
{
    m_listening = false;
    stopListeningToPointer();
    m_selectTool->removeEventListener(ShapeEvent::SHAPE_SELECT, m_selectListener);
    for (const auto &[id, ids] : m_shapeListeners) {
        if (ToolBase *s = shape(id)) {
            s->removeEventListener(ShapeEvent::SHAPE_MOVE, ids.first);
            s->removeEventListener(ShapeEvent::SHAPE_RESIZE, ids.second);
        }
    }
    m_shapeListeners.clear();
    for (const auto &[id, listener] : m_changeListeners) {
        if (ToolBase *s = shape(id))
            s->removeEventListener(QStringLiteral("change"), listener);
    }
    m_changeListeners.clear();
}

} // namespace markup
