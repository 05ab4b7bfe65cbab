/*
 * Fakes the connection, the selection and the stage around the board's tools, shapes and editors,
 * so that a test can drive these and then read what they asked for. The fakes turn calls into
 * short text lines or plain fields. The fixture fills the scene first, then registers the tools
 * with an optional stamp bar, and last makes the shape manager and the editors, which work on the
 * scene's layers. syncAll() plays incoming values into the shapes.
 */
#include "BoardFixture.h"

#include "meetingboard/editors/BoardEditors.h"
#include "meetingboard/editors/IWhiteboardEditor.h"
#include "meetingboard/PropertyBag.h"
#include "meetingboard/RuntimeLayer.h"
#include "meetingboard/ShapeRef.h"
#include "meetingboard/WhiteboardTool.h"
#include "meetingboard/_menuBrideStamps.h"
#include "meetingboard/tools/BoardTools.h"

#include <QGraphicsRectItem>
#include <QHBoxLayout>
#include <cmath>

namespace meetingboard {

QString FakeConnection::Update::text() const
{
    QStringList parts;
    for (const Value &r : records)
        parts << r.get(u"i").toString() + QLatin1Char('=') + r.get(u"v").toString();
    return parts.join(QLatin1Char(','));
}

QString FakeSelection::idOf(const ShapePtr &shape)
{
    return shape ? shape->sID : QStringLiteral("none");
}

// Compares pointers, not ids, so another object with the same id does not count.
bool FakeSelection::isSelected(const ShapeRef *shape) const
{
    for (const ShapePtr &s : selected) {
        if (s.get() == shape)
            return true;
    }
    return false;
}

// An empty selection counts as the same type: the loop does not run, so first() is not called on
// an empty list.
bool FakeSelection::areShapesSameType() const
{
    for (const ShapePtr &s : selected) {
        if (s->shapeType != selected.first()->shapeType)
            return false;
    }
    return true;
}

void FakeSelection::focusSingleShape(const ShapePtr &shape)
{
    selected = {shape};
    log << QStringLiteral("focus ") + idOf(shape);
}

void FakeSelection::focusMultiple(const QList<ShapePtr> &shapes)
{
    selected = shapes;
    QStringList ids;
    for (const ShapePtr &s : shapes)
        ids << idOf(s);
    log << QStringLiteral("focus ") + ids.join(QLatin1Char(','));
}

void FakeSelection::addShapeToFocus(const ShapePtr &shape)
{
    selected.append(shape);
    log << QStringLiteral("add ") + idOf(shape);
}

void FakeSelection::disposeEditor()
{
    // Emptied before the tools are told, so onDisposeEditor() already finds no selection.
    selected.clear();
    log << QStringLiteral("dispose");
    if (tools)
        tools->onDisposeEditor();
}

QRectF FakeStage::drawingLayerBounds() const
{
    return runtime ? runtime->contentRect() : QRectF();
}

void FakeStage::resizeBase(double w, double h)
{
    ++resizeBaseCalls;
    // The recorded base does not go below the area: a request for 50 with an area of 400 records
    // 400.
    lastW = std::max(w, areaW);
    lastH = std::max(h, areaH);
}

BoardFixture::BoardFixture(bool withStampBar)
    : m_runtime(new RuntimeLayer), m_editor(new QGraphicsRectItem), m_tools(this), m_controller(&m_tools)
{
    m_scene.addItem(m_runtime);
    m_scene.addItem(m_editor);
    stageFake.runtime = m_runtime;
    selectionFake.tools = &m_tools;
    registerBoardTools(m_tools);
    if (withStampBar) {
        m_stack = std::make_unique<QStackedWidget>();
        auto *select = new QWidget;
        select->setObjectName(QStringLiteral("Select"));
        new QHBoxLayout(select);
        m_stack->addWidget(select);
        auto *stamp = new QWidget;
        stamp->setObjectName(QStringLiteral("Stamp"));
        auto *row = new QHBoxLayout(stamp);
        m_stampBar = new _menuBrideStamps(stamp);
        row->addWidget(m_stampBar);
        m_stack->addWidget(stamp);
        m_tools.setMenuStack(m_stack.get());
    }
    m_shapes = std::make_unique<ShapeManager>(this, m_runtime, m_editor);
    for (IWhiteboardEditor *e : makeBoardEditors(this, m_editor))
        m_editors.insert(e->getName(), e);
}

static QString ids(const QList<ShapePtr> &shapes)
{
    QStringList out;
    for (const ShapePtr &s : shapes)
        out << (s ? s->sID : QStringLiteral("null"));
    return out.join(QLatin1Char(','));
}

bool FakeConnection::createShape(const QString &toolId, const PropertyBag &bag)
{
    QStringList props;
    QStringList names = bag.getAllPropertys();
    // Sorted, so the logged text does not depend on the order in which the bag lists its names.
    names.sort();
    for (const QString &name : std::as_const(names))
        props << name + QLatin1Char('=') + bag.getProperty(name).toString();
    calls << QStringLiteral("p %1 %2").arg(toolId, props.join(QLatin1Char(',')));
    return connected;
}

void FakeConnection::deleteShape(const ShapePtr &shape) { calls << QStringLiteral("d ") + shape->sID; }
void FakeConnection::deleteShapes(const QList<ShapePtr> &shapes) { calls << QStringLiteral("bd ") + ids(shapes); }
void FakeConnection::bringToFront(const ShapePtr &shape) { calls << QStringLiteral("r ") + shape->sID; }

void FakeConnection::batchDrag(const QStringList &sIDs, double dx, double dy)
{
    calls << QStringLiteral("bm %1 %2 %3").arg(sIDs.join(QLatin1Char(','))).arg(dx).arg(dy);
}

bool FakeConnection::bringManyToFront(const QList<ShapePtr> &shapes)
{
    calls << QStringLiteral("br ") + ids(shapes);
    return true;
}

bool FakeConnection::paste(const QList<Value> &items)
{
    // Unlike createShape(), which logs the call even when it then returns false, a paste without a
    // connection leaves no trace.
    if (!connected)
        return false;
    calls << QStringLiteral("ps");
    pastes << items;
    return true;
}

BoardFixture::~BoardFixture()
{
    // The manager was given this fixture and both layers, so it goes before the members it could
    // still reach.
    m_shapes.reset();
}

// Gives the offset that brings v back into range: -12.7 is cut to -12 and gives 12; with fixedMode
// and size 100, 130 gives -30. Without fixedMode there is no upper limit. NaN and infinity count
// as 0, and the clamp comes before the cast because converting a double beyond int's range is
// undefined.
int BoardFixture::correction(double v, double size) const
{
    const int whole = std::isfinite(v) ? int(std::clamp(std::trunc(v), -1e9, 1e9)) : 0;
    if (whole < 0)
        return -whole;
    if (fixedMode && whole > size)
        return int(size) - whole;
    return 0;
}

void BoardFixture::syncAll(const QList<std::pair<QString, Value>> &slotValues)
{
    for (const auto &[slot, v] : slotValues)
        m_shapes->sync(slot, v);
    // Called once after the whole batch, so it runs with all the slots already set.
    m_shapes->updateAfterSync();
}

} // namespace meetingboard
