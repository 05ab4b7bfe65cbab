/*
 * Collects the values of one shape in a property bag and sends the changed ones to the server.
 * Incoming values carry numeric ids that only the tool can turn into names, so they wait in
 * m_pending until setShapeType() replays them. save() sends directly and saveWithoutSync() goes
 * through m_delay, and both build their records with dirtyRecords().
 */
#include "ShapeRef.h"

#include "DisplayNode.h"
#include "IBoard.h"
#include "IBoardConnection.h"
#include "ISelectionManager.h"
#include "WhiteboardTool.h"

#include <cmath>

namespace meetingboard {

ShapeRef::ShapeRef(QString id) : sID(std::move(id)) {}

ShapeRef::~ShapeRef() = default;

void ShapeRef::setShapeType(int toolId, WhiteboardTool *tool)
{
    shapeType = toolId;
    m_tool = tool;
    // The list is moved out first because setProperty() appends to m_pending again if the tool is
    // null, which would disturb a loop over the member itself.
    const auto pending = std::exchange(m_pending, {});
    for (const auto &[id, v] : pending)
        setProperty(id, v);
}

QString ShapeRef::setProperty(double id, const Value &v)
{
    // Tested as a double before the cast: NaN, -1, 2.5 and 64 are dropped, 63 is the last id
    // accepted.
    if (!std::isfinite(id) || id < 0 || id > kMaxPropertyId || std::trunc(id) != id)
        return {};
    const int k = int(id);
    if (!m_tool) {
        // One waiting value per id: a later one replaces the earlier.
        for (auto &p : m_pending) {
            if (p.first == k) {
                p.second = v;
                return {};
            }
        }
        m_pending.append({k, v});
        return {};
    }
    const QList<PropertyEntry> &list = m_tool->getPropertyBagSource();
    if (k >= list.size())
        return {};
    const QString &name = list[k].name;
    // An existing node moves at once without a redraw. A coordinate that is not finite puts the
    // node at 0, while the bag keeps the value as received.
    if (sprite && (name == QLatin1String("x") || name == QLatin1String("y"))) {
        const double n = value::number(v);
        const double at = std::isfinite(n) ? n : 0;
        if (name == QLatin1String("x"))
            sprite->setX(at);
        else
            sprite->setY(at);
    }
    m_bag.setProperty(name, v);
    return name;
}

bool ShapeRef::canDraw() const
{
    if (!m_tool)
        return false;
    for (const PropertyEntry &e : m_tool->getPropertyBagSource()) {
        if (e.required && value::absent(m_bag.getProperty(e.name)))
            return false;
    }
    return true;
}

void ShapeRef::redraw()
{
    if (sprite && m_tool) {
        m_tool->drawShape(sprite, m_bag);
        sprite->graphicsChanged();
    }
    if (_owner && _owner->selection() && _owner->selection()->isSelected(this))
        _owner->selection()->refocus();
}

// Records and slot names are appended in the same pass, so index i means the same property in
// both, which realSave() relies on. Id "3" of shape "s7" gives the slot "s7.3".
QList<Value> ShapeRef::dirtyRecords(QStringList *slotNames) const
{
    QList<Value> records;
    const QStringList *dirty = m_bag.getDirty();
    if (!dirty || !m_tool)
        return records;
    for (const QString &name : *dirty) {
        const QString id = m_tool->nameToId(name);
        if (id.isEmpty())
            continue; // a name the tool does not register is not sent
        records << Value::record({{QStringLiteral("i"), id}, {QStringLiteral("v"), m_bag.getProperty(name)}});
        if (slotNames)
            *slotNames << sID + QLatin1Char('.') + id;
    }
    return records;
}

void ShapeRef::save(bool redrawFirst)
{
    if (sID.isEmpty() || !m_bag.isDirty())
        return;
    if (redrawFirst)
        redraw();
    if (!m_tool || !_owner || !_owner->connection())
        return;
    _owner->connection()->updateShape(sID, dirtyRecords(nullptr));
}

void ShapeRef::saveWithoutSync(bool redrawFirst)
{
    if (redrawFirst)
        redraw();
    m_delay.call([this, redrawFirst] { realSave(redrawFirst); });
}

void ShapeRef::realSave(bool redrawFirst)
{
    // Checked when the delay fires, because the bag, tool or connection may have changed since the
    // call.
    if (sID.isEmpty() || !m_bag.isDirty() || !m_tool || !_owner || !_owner->connection())
        return;
    QStringList slotNames;
    const QList<Value> records = dirtyRecords(&slotNames);
    // Registered before the update is sent, so that the echo cannot arrive ahead of its entry.
    for (int i = 0; i < records.size(); ++i)
        _owner->connection()->registerIgnorableSync(slotNames[i], records[i].get(u"v"), this);
    if (redrawFirst)
        redraw();
    _owner->connection()->updateShape(sID, records);
}

} // namespace meetingboard
