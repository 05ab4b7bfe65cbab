// Applying what the markup data object reports to the canvas.
#include "SharedDataMgrBase.h"

#include "ShapeRecords.h"
#include "Whiteboard.h"
#include "rtmp/SharedObject.h"
#include "rtmp/SyncChange.h"

namespace markup {

using rtmp::SyncChange;

void SharedDataMgrBase::syncWhiteboardSharedObjectData(const QList<SyncChange> &changes)
{
    if (!m_data || m_closed)
        return;
    QList<std::pair<QString, QString>> apply;
    const bool first = !m_synchronised;
    if (first) {
        // The first sync ignores the single changes. With a current page in the object, that page
        // is loaded whole through handlePageChange(); without one, this client puts its own page
        // number there.
        if (m_data->data().contains(CURRENT_PAGE))
            apply.append({QStringLiteral("change"), CURRENT_PAGE});
        else
            updatePageNumber(m_currentPage);
    } else {
        // Page entries before shape entries: a shape's slot is judged by its
        // page's record as this sync left it.
        QList<std::pair<QString, QString>> shapes;
        for (const SyncChange &c : changes) {
            const std::pair<QString, QString> entry{SyncChange::codeText(c.code), c.name};
            if (c.name.contains(QLatin1Char('-')))
                shapes.append(entry);
            else
                apply.append(entry);
        }
        apply += shapes;
    }
    for (const auto &[code, name] : std::as_const(apply)) {
        // Handling an entry dispatches events, and a listener may close or replace the object, so
        // this is tested again before each entry.
        if (!m_data || m_closed)
            return;
        handleSharedObjectChanges(code, name);
    }
    if (first) {
        // Set before the event, so that listeners already find the object synchronised.
        m_synchronised = true;
        dispatchPlain(SHARED_OBJECT_CONNECTED);
    }
}

void SharedDataMgrBase::handleSharedObjectChanges(const QString &code, const QString &name)
{
    const bool shape = name.contains(QLatin1Char('-'));
    const bool page = !shape && isPageSlot(name);
    if (code == QLatin1String("clear")) {
        m_pages.clear();
        if (m_canvas) {
            m_canvas->deleteAllShapes(false);
            m_canvas->removeBackgroundImage(false);
        }
        return;
    }
    if (code == QLatin1String("reject")) {
        // Our write lost, and the object holds the winner's value now (the
        // client's copy reports it under "reject"): it is shown as a change
        // would be; a page record first keeps the shapes this client added.
        if (shape && m_data && !m_data->data().contains(name)) {
            // The slot is gone from the object, so there is no winning value to show, and the
            // shape leaves the canvas as it would on a delete.
            m_ownShapes.remove(name);
            if (m_canvas && m_canvas->doesShapeExist(name))
                m_canvas->deleteShapeByID(name, false);
            return;
        }
        if (!shape && !page && name != CURRENT_PAGE)
            return;
    }
    if (code == QLatin1String("delete")) {
        // Only the cached record is dropped; what the canvas shows of that page stays.
        if (page)
            m_pages.remove(name);
        if (shape) {
            m_ownShapes.remove(name);
            if (m_canvas && m_canvas->doesShapeExist(name))
                m_canvas->deleteShapeByID(name, false);
        }
        return;
    }
    const bool success = code == QLatin1String("success");
    if (!success && code != QLatin1String("change") && code != QLatin1String("reject"))
        return;
    if (shape) {
        // Our own write was accepted, so nothing is applied to the canvas again and only the event
        // goes out.
        if (success) {
            dispatchPlain(SHAPE_DATA_CHANGED);
            return;
        }
        // Only a shape of the page shown, or one that no page lists yet.
        const std::optional<SharedPageData> shown = pageRecord(m_currentPage);
        bool listedElsewhere = false;
        if (!(shown && shown->hasShapeID(name))) {
            // The other pages are searched only when the page shown doesn't list the shape. Their
            // records are read from the object itself, not from m_pages.
            for (const QString &k : m_data->data().keys()) {
                if (!isPageSlot(k))
                    continue;
                const auto other = SharedPageData::fromValue(m_data->property(k));
                if (other && other->hasShapeID(name)) {
                    listedElsewhere = true;
                    break;
                }
            }
        }
        if (!listedElsewhere)
            handleShapeChange(name);
    } else if (page) {
        if (!success) {
            // pageRecord() prefers the cache, so the old copy must go or the incoming record would
            // stay hidden behind it. After a success the cached record is what we wrote, and it is
            // kept.
            m_pages.remove(name);
            mergeOwnShapes(name);
        }
        // The slot's record supplies the page number, and that number is looked up again so that a
        // record just merged into the cache is used. The id test drops a record stored under a
        // slot that isn't its page's own.
        if (const auto record = pageRecord(SharedPageData::fromValue(m_data->property(name)).value_or(SharedPageData()).pageNumber);
            record && record->id() == name)
            handlePageDataChange(*record);
    } else if (name == CURRENT_PAGE) {
        const double n = m_data->property(CURRENT_PAGE).toDouble();
        // A NaN fails both comparisons and is ignored; 2.7 passes and turns to page 2.
        if (n >= 1 && n <= MAX_PAGE_NUMBER)
            handlePageChange(std::trunc(n));
    }
}

// Puts this client's shapes back into a page record that another writer replaced. An id is added
// only if it is still on the canvas, still has its slot in the object, and the record is for the
// page shown. Should the rewritten record be rejected as well, that reject leads here again.
void SharedDataMgrBase::mergeOwnShapes(const QString &slot)
{
    std::optional<SharedPageData> winner = SharedPageData::fromValue(m_data->property(slot));
    if (!winner || winner->id() != slot || !m_canvas)
        return;
    QStringList missing;
    for (const QString &id : std::as_const(m_ownShapes))
        if (!winner->hasShapeID(id) && m_canvas->doesShapeExist(id) && m_data->data().contains(id)
            && winner->pageNumber == m_currentPage)
            missing.append(id);
    if (missing.isEmpty())
        return;
    // In the canvas's stacking order.
    const QStringList order = m_canvas->getAllShapeIndices();
    // Added ids go after the winner's own, in canvas order: with A, B from the winner, D and C
    // missing, and the canvas holding A, C, B, D, the record becomes A, B, C, D.
    std::sort(missing.begin(), missing.end(),
              [&](const QString &a, const QString &b) { return order.indexOf(a) < order.indexOf(b); });
    winner->shapeIDs += missing;
    writePage(*winner);
}

// Rebuilds the canvas for another page. A page without a record is shown from a blank one, which
// is not written to the object here.
void SharedDataMgrBase::handlePageChange(double page)
{
    const SharedPageData record = pageRecord(page).value_or(SharedPageData(page));
    if (m_canvas) {
        m_canvas->deleteAllShapes(false);
        for (const QString &id : record.shapeIDs)
            handleShapeChange(id);
    }
    // Must come before handlePageDataChange(), which ignores a record whose number isn't the
    // current page.
    m_currentPage = page;
    handlePageDataChange(record);
    dispatchPlain(PAGE_NUMBER_CHANGED);
}

void SharedDataMgrBase::handleShapeChange(const QString &id)
{
    if (!m_data)
        return;
    const amf::Value &slot = m_data->data().get(id);
    QVariantMap props;
    // The size is measured before conversion. A record over the limit leaves props empty, so it
    // can't create a shape, having no id to match.
    if (ShapeRecords::approxBytes(slot, MAX_SHAPE_RECORD_BYTES) <= MAX_SHAPE_RECORD_BYTES)
        props = ShapeRecords::propObjectFromValue(slot);
    if (m_canvas) {
        // A new shape is made only if its record carries the slot's name as its id; otherwise one
        // slot could put a shape on the canvas under another slot's id.
        if (m_canvas->doesShapeExist(id)) {
            m_canvas->updateShapePropertiesByID(id, props, false);
        } else if (m_canvas->shapeCount() < MAX_SHAPE_SLOTS && props.value(QStringLiteral("id")).toString() == id) {
            m_canvas->createShape(props);
        }
    }
    dispatchPlain(SHAPE_DATA_CHANGED);
}

void SharedDataMgrBase::handlePageDataChange(const SharedPageData &record)
{
    if (record.pageNumber != m_currentPage || !m_canvas)
        return;
    // A background image takes index 0 and moves the shapes up by one: the third id (i = 2)
    // belongs at 3 with an image and at 2 without.
    const int offset = m_canvas->hasBackgroundImage() ? 1 : 0;
    for (int i = 0; i < record.shapeIDs.size(); ++i) {
        const QString &id = record.shapeIDs[i];
        // Places are filled from the bottom up and each index is read afresh, because an earlier
        // move may have shifted this shape.
        if (m_canvas->doesShapeExist(id) && m_canvas->getShapeIndex(id) != i + offset)
            m_canvas->updateShapeIndex(id, i + offset);
    }
    // With a different image address, rotation and event are left out here;
    // onBackgroundImageLoad() does both when the canvas reports the image added.
    if (m_canvas->backgroundImageURL() != record.backgroundURL) {
        handleBackgroundImageChange(record.backgroundURL);
        return;
    }
    if (m_canvas->backgroundRotation() != record.backgroundRotation)
        m_canvas->setBackgroundRotation(record.backgroundRotation);
    dispatchPlain(PAGE_DATA_CHANGED);
}

void SharedDataMgrBase::handleBackgroundImageChange(const QString &url)
{
    SharedPageData &r = currentRecord();
    // An unchanged address writes nothing, which keeps a record that has just arrived from being
    // sent straight back.
    if (r.backgroundURL != url) {
        r.backgroundURL = url;
        commitCurrentPageData();
    }
}

void SharedDataMgrBase::onBackgroundImageLoad()
{
    if (!m_canvas)
        return;
    // The reference points into m_pages, so the measured size changes the cached record at once
    // but reaches the object only when this page is next written.
    SharedPageData &r = currentRecord();
    if (r.backgroundWidth != m_canvas->backgroundImageWidth())
        r.backgroundWidth = m_canvas->backgroundImageWidth();
    if (r.backgroundHeight != m_canvas->backgroundImageHeight())
        r.backgroundHeight = m_canvas->backgroundImageHeight();
    if (m_canvas->backgroundRotation() != r.backgroundRotation)
        m_canvas->setBackgroundRotation(r.backgroundRotation);
    dispatchPlain(PAGE_DATA_CHANGED);
}

// Rotation is shared by the whole document: the canvas's value goes into each page record that
// differs, not just the current one. Pages that already have it are skipped, so a rotation taken
// over from the object isn't written back to them.
void SharedDataMgrBase::onBackgroundRotated()
{
    if (!m_canvas || !m_data || m_closed)
        return;
    const double rotation = m_canvas->backgroundRotation();
    for (const QString &k : m_data->data().keys()) {
        if (!isPageSlot(k))
            continue;
        std::optional<SharedPageData> r = pageRecord(SharedPageData::fromValue(m_data->property(k)).value_or(SharedPageData()).pageNumber);
        if (r && r->id() == k && r->backgroundRotation != rotation) {
            r->backgroundRotation = rotation;
            writePage(*r);
        }
    }
}

} // namespace markup
