// Writing what the canvas reports into the markup data object.
#include "SharedDataMgrBase.h"

#include "MarkupLog.h"
#include "ShapeRecords.h"
#include "Whiteboard.h"
#include "clock/Clock.h"
#include "rtmp/SharedObject.h"

namespace markup {

QVariantMap SharedDataMgrBase::getShapePropObjectFromArray(const QVariantList &record) const
{
    return ShapeRecords::propObjectFromArray(record);
}

// With no data object or no slot for the id, the shape counts as changed and so gets written.
// Otherwise both sides are turned into property objects first, so that the canvas's array and the
// stored value are compared in the same form.
bool SharedDataMgrBase::hasShapeChanged(const QString &id, const QVariantList &record) const
{
    if (!m_data || !m_data->data().contains(id))
        return true;
    return ShapeRecords::differs(getShapePropObjectFromArray(record),
                                 ShapeRecords::propObjectFromValue(m_data->property(id)));
}

void SharedDataMgrBase::shapePropsChangeEventHandler(const QString &ids)
{
    if (!m_canvas || !m_data || m_closed)
        return;
    // One log entry covers the whole batch, and an addition outranks a change: for "a,b" with a
    // new and b altered, the entry is a single ADDED.
    bool added = false;
    bool written = false;
    for (const QString &id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<QVariantList> record = m_canvas->getShapePropertiesArrayByID(id);
        if (!record)
            continue;
        // The shape's own slot is written before the page record that lists it. Joining
        // m_ownShapes is what keeps the id in its page's record later.
        if (!m_data->data().contains(id)) {
            m_data->setProperty(id, ShapeRecords::toValue(*record));
            m_ownShapes.insert(id);
            added = written = true;
            updateShapeIndices();
        } else if (hasShapeChanged(id, *record)) {
            m_data->setProperty(id, ShapeRecords::toValue(*record));
            written = true;
        }
    }
    // Only a write is worth an entry.
    if (written)
        logItem(added ? MarkupLog::ADDED : MarkupLog::MODIFIED);
}

void SharedDataMgrBase::shapeIndexChangeEventHandler()
{
    if (!m_canvas || !m_data || m_closed)
        return;
    updateShapeIndices();
    logItem(MarkupLog::MODIFIED);
}

void SharedDataMgrBase::updateShapeIndices()
{
    if (!m_canvas)
        return;
    // The canvas's stacking order replaces the whole list in this client's copy, so it has to be
    // in place before the commit.
    currentRecord().shapeIDs = m_canvas->getAllShapeIndices();
    commitCurrentPageData();
}

void SharedDataMgrBase::shapeDeletedEventHandler(const QString &ids)
{
    if (!m_data || m_closed)
        return;
    SharedPageData &r = currentRecord();
    for (const QString &id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Without this the id would still count as a shape to be kept in its page's record.
        m_ownShapes.remove(id);
        if (m_data->data().contains(id))
            m_data->removeProperty(id);
        r.removeShapeID(id);
    }
    // The canvas sends one event per id of a deletion: the page record and
    // the log entry go out once, at the end of this turn.
    if (m_removedLogQueued)
        return;
    m_removedLogQueued = true;
    clk::Clock::instance().defer(
        [this] {
            // Cleared ahead of the early return, so that a later deletion can queue again. The
            // object may have been closed since the deletion, hence the second check. Three ids
            // deleted in one turn give three events, but one commit and one REMOVED entry.
            m_removedLogQueued = false;
            if (!m_data || m_closed)
                return;
            commitCurrentPageData();
            logItem(MarkupLog::REMOVED);
        },
        m_context.get());
}

} // namespace markup
